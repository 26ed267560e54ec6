#!/usr/bin/env bash
# Installs a finished build into a temporary prefix, checks what was installed, builds a C++ and a
# C example out of tree with find_package(ovra_sdk) and runs them, and runs a Python example with
# the installed module, all against the fake controller of that build.
#   scripts/package_check.sh [build-dir]       (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
[ -d "$dir" ] && dir=$(cd "$dir" && pwd)
if [ ! -f "$dir/CMakeCache.txt" ] || [ ! -x "$dir/tests/fake_controller" ]; then
  echo "package_check: '$dir' is not a finished build (run scripts/test.sh first)" >&2
  exit 2
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
cmake --install "$dir" --prefix "$prefix" >/dev/null

fail() { echo "package_check: $*" >&2; exit 1; }
libdir=$(sed -n 's/^CMAKE_INSTALL_LIBDIR:[A-Z]*=//p' "$dir/CMakeCache.txt")
libdir=${libdir:-lib}
for f in "$libdir/libovra_sdk.so" include/ovra_sdk/ovra_sdk.h \
         "$libdir/cmake/ovra_sdk/ovra_sdkConfig.cmake" "$libdir/cmake/ovra_sdk/ovra_sdkConfigVersion.cmake"; do
  [ -e "$prefix/$f" ] || fail "$f was not installed"
done
# Only the public headers are installed: none of the build's private ones.
[ -z "$(find "$prefix/include" -type f ! -path '*/ovra_sdk/*')" ] || fail "stray headers installed"

echo "== building examples/cpp/connect_and_read.cpp and examples/c/legacy_flat_functions.c against $prefix"
cmake -S examples/package_check -B "$work/app" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/app" >/dev/null
examples/run_with_fake.sh "$dir/tests/fake_controller" "$work/app/connect_and_read" 2>/dev/null \
  || fail "the example built against the installed package failed"
examples/run_with_fake.sh --legacy "$dir/tests/fake_controller" "$work/app/legacy_flat_functions" 2>/dev/null \
  || fail "the C example built against the installed package failed"

pydir=$(sed -n 's/^OVRA_PYTHON_INSTALL_DIR:[A-Z]*=//p' "$dir/CMakeCache.txt")
if [ -n "$pydir" ]; then
  ls "$prefix/$pydir"/pyovra_sdk*.so >/dev/null 2>&1 || fail "the Python module was not installed"
  echo "== running examples/python/connect_and_read.py with the installed module"
  # Run from the temporary directory so that only the installed module can be imported.
  (cd "$work" && PYTHONPATH="$prefix/$pydir" PYTHONDONTWRITEBYTECODE=1 \
     "$OLDPWD/examples/run_with_fake.sh" "$dir/tests/fake_controller" \
     /usr/bin/python3 "$OLDPWD/examples/python/connect_and_read.py" 2>/dev/null) \
    || fail "the Python example with the installed module failed"
fi
echo "== package check passed"
