#!/usr/bin/env bash
# Formats the C++ sources with clang-format 14 and the tree's .clang-format files.
#   scripts/format.sh                    formats every source in place
#   scripts/format.sh --check            changes nothing: lists each file that would change with the
#                                        number of lines that would, and exits 1 when there is one
#   scripts/format.sh [--check] FILE...  only those files
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh format

check=false
if [ "${1:-}" = "--check" ]; then
  check=true
  shift
fi
if [ $# -gt 0 ]; then
  files=("$@")
else
  mapfile -t files < <(git ls-files -- src include legacy python tests bench fuzz examples |
                       grep -E '\.(h|hpp|cpp|cc)$')
fi

formatter=$(command -v clang-format-14 || command -v clang-format)
case "$("$formatter" --version)" in
  *"version 14."*) ;;
  *) echo "format: clang-format 14 is needed, found: $("$formatter" --version)" >&2; exit 2 ;;
esac

if ! $check; then
  "$formatter" -i --style=file "${files[@]}"
  exit 0
fi

changed=0 lines=0
for f in "${files[@]}"; do
  n=$("$formatter" --style=file "$f" | diff "$f" - | grep -c '^[<>]' || true)
  if [ "$n" -gt 0 ]; then
    echo "$f: $n lines"
    changed=$((changed + 1)) lines=$((lines + n))
  fi
done
echo "format: ${#files[@]} files checked, $changed would change ($lines lines removed or added)"
[ "$changed" -eq 0 ]
