#!/bin/sh
# check_reference_test.sh DOXYGEN PYTHON WORK_DIR - check-reference on a
# fixture header with one fault of each kind: it must fail and name each,
# count the pending header's name as pending, and pass the whole function.
set -eu
doxygen=$1 python=$2 work=$3
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work"
mkdir -p "$work"
cat >"$work/Doxyfile" <<EOD
INPUT = $here/fixture.h
OUTPUT_DIRECTORY = $work
OPTIMIZE_OUTPUT_FOR_C = YES
TYPEDEF_HIDES_STRUCT = YES
GENERATE_HTML = YES
HAVE_DOT = NO
SEARCHENGINE = NO
GENERATE_LATEX = NO
GENERATE_XML = YES
QUIET = YES
WARN_NO_PARAMDOC = YES
WARN_LOGFILE = $work/warnings.log
EOD
"$doxygen" "$work/Doxyfile"
status=0
"$python" "$here/../../tools/check-reference" --xml "$work/xml" --warnings "$work/warnings.log" \
  --manifest "$here/fixture.exports" --headers "$here" --pending pending >"$work/out" || status=$?
cat "$work/out"
[ "$status" -ne 0 ] || { echo "check-reference passed the fixture"; exit 1; }
for expected in \
  "field bare of FixtureRecord has no documentation" \
  "FixtureArgument: argument b is not described" \
  "FixtureResult: its result (int) is not described" \
  "FixtureBare has no documentation" \
  "FixtureOutside (exported) has no documentation in the reference" \
  "pending, pending.h: 1 names (FixturePending" \
  "Doxygen warned"; do
  grep -q -F "$expected" "$work/out" || { echo "missing: $expected"; exit 1; }
done
if grep -q "FixtureWhole" "$work/out"; then
  echo "FixtureWhole is documented in full but was reported"
  exit 1
fi
echo "check-reference finds every fault of the fixture"
