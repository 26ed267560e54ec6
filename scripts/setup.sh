#!/usr/bin/env bash
# Installs every build and test dependency from Debian packages when missing.
#   scripts/setup.sh            build, tests and benchmarks
#   scripts/setup.sh fuzz       also clang and its fuzzing runtime
#   scripts/setup.sh docs       also Doxygen
#   scripts/setup.sh format     also clang-format
set -euo pipefail

packages=(g++ cmake ninja-build ccache nlohmann-json3-dev libasio-dev pybind11-dev python3-dev
          python3-pytest python3-cbor2 libeigen3-dev libgtest-dev libgmock-dev libbenchmark-dev)
for extra in "$@"; do
  case "$extra" in
    fuzz) packages+=(clang libclang-rt-14-dev) ;;
    docs) packages+=(doxygen) ;;
    format) packages+=(clang-format) ;;
    *) echo "setup: unknown option '$extra' (fuzz, docs, format)" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
