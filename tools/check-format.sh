#!/bin/sh
# check-format.sh - fails when a C or C++ source of the project does not
# follow .clang-format.
set -eu
cd "$(dirname "$0")/.."
files=$(git ls-files -- '*.c' '*.cpp' '*.h' '*.hpp' 2>/dev/null || true)
if [ -z "$files" ]; then
  files=$(find src test demo cli bench fuzz tools -name '*.[ch]' -o -name '*.[ch]pp')
fi
# shellcheck disable=SC2086
clang-format --dry-run --Werror $files
echo "every source follows .clang-format"
