#!/bin/sh
# check-exports.sh LIBRARY MANIFEST
# Compares the names LIBRARY defines in its dynamic symbol table with MANIFEST
# (one name per line, # comments).  Prints the difference and fails on any.
set -eu
lib=$1
manifest=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# AddressSanitizer adds an ODR indicator __odr_asan.NAME beside every exported
# variable NAME; those belong to the sanitizer build, not to the interface.
nm -D --defined-only --format=posix "$lib" | awk '{print $1}' | sed 's/@.*//' |
  grep -v -x -E '_init|_fini|_edata|_end|__bss_start|__odr_asan\..*' | LC_ALL=C sort -u >"$tmp/actual"
sed -e 's/#.*//' -e 's/[[:space:]]//g' "$manifest" | grep -v '^$' | LC_ALL=C sort -u >"$tmp/expected"
if ! cmp -s "$tmp/expected" "$tmp/actual"; then
  echo "exported but not in the manifest:"
  LC_ALL=C comm -13 "$tmp/expected" "$tmp/actual" | sed 's/^/  + /'
  echo "in the manifest but not exported:"
  LC_ALL=C comm -23 "$tmp/expected" "$tmp/actual" | sed 's/^/  - /'
  exit 1
fi
echo "exports match the manifest ($(wc -l <"$tmp/actual") names)"
