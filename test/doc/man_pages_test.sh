#!/bin/sh
# man_pages_test.sh DIR - every man page the reference made in DIR formats
# without a warning (groff -ww), as lintian checks them in the package: a
# paragraph of a header comment that begins with a quote or a dot, for
# instance, would become a control line.
set -eu
dir=$1
status=0
count=0
for page in "$dir"/*; do
  # The pages of functions and variables are links to their module's.
  [ -L "$page" ] && continue
  count=$((count + 1))
  warnings=$(LC_ALL=C.UTF-8 groff -man -ww -z -Tutf8 "$page" 2>&1) || warnings="groff failed $warnings"
  if [ -n "$warnings" ]; then
    echo "$warnings"
    status=1
  fi
done
[ "$count" -gt 0 ] || { echo "no man pages in $dir"; exit 1; }
[ "$status" -eq 0 ] && echo "$count man pages format without a warning"
exit $status
