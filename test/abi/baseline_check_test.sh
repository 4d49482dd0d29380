#!/bin/sh
# baseline_check_test.sh LIBRARY BASELINE - the verdicts of "abi-baseline
# check" on baselines changed from the real one: a name the library adds
# passes, a name it lost fails, a record whose layout differs fails.  The
# real baseline must pass first, and each failure must name what was
# changed, so that a stale baseline (which fails every case for its own
# reasons) cannot pass this test.
set -eu
lib=$1 baseline=$2
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
status=0
verdict() {  # verdict WANT NAME: runs the check on $tmp/NAME.abi
  got=0
  sh "$here/../../tools/abi-baseline" check "$lib" "$tmp/$2.abi" >"$tmp/$2.log" 2>&1 || got=1
  if [ "$got" -ne "$1" ]; then
    echo "$2: check exited $got, not $1"
    cat "$tmp/$2.log"
    status=1
  fi
}
# The baseline itself: the library is the one it describes.
cp "$baseline" "$tmp/same.abi"
verdict 0 same
# The baseline without RFC1321UnLoad: the library adds it.
grep -v "<elf-symbol name='RFC1321UnLoad'" "$baseline" >"$tmp/added.abi"
verdict 0 added
grep -q "RFC1321UnLoad" "$tmp/added.log" || { echo "added: the addition is not reported"; status=1; }
# The baseline with a function the library does not have.
sed "s|<elf-symbol name='RFC1321UnLoad'|<elf-symbol name='RFC1321Gone' type='func-type' binding='global-binding' visibility='default-visibility' is-defined='yes'/><elf-symbol name='RFC1321UnLoad'|" \
  "$baseline" >"$tmp/removed.abi"
verdict 1 removed
grep -q "RFC1321Gone" "$tmp/removed.log" || { echo "removed: the removal is not reported"; status=1; }
# The baseline with the second field of RFC1321Context one byte further on.
awk '/<class-decl name=.RFC1321Context./ { on = 1 }
     on && sub(/layout-offset-in-bits=.64./, "layout-offset-in-bits=\04772\047") { on = 0 }
     { print }' "$baseline" >"$tmp/layout.abi"
cmp -s "$baseline" "$tmp/layout.abi" && { echo "layout: the fixture did not change"; status=1; }
verdict 1 layout
grep -q "RFC1321Context" "$tmp/layout.log" || { echo "layout: the record is not reported"; status=1; }
[ "$status" -eq 0 ] && echo "abi-baseline check: additions pass, removals and layout changes fail"
exit $status
