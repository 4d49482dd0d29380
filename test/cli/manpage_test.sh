#!/bin/sh
# manpage_test.sh TOOL MANPAGE [PENDING...] - the manual page zkvqat(1)
# against the tool: it formats without a warning, and every command of
# "zkvqat --help" has its line in the synopsis and its subsection under
# COMMANDS with every option of the command's --help, its exit statuses and
# an example.  PENDING names commands not described yet, which are reported
# instead.
set -eu
tool=$1 page=$2
shift 2
pending=" $* "
status=0
fail() { echo "zkvqat.1: $*"; status=1; }

warnings=$(LC_ALL=C.UTF-8 groff -man -ww -z -Tutf8 "$page" 2>&1) || fail "groff failed"
[ -z "$warnings" ] || fail "groff warns: $warnings"

commands=$("$tool" --help | awk '/^commands:/ { on = 1; next } on && NF { print $1 }')
[ -n "$commands" ] || fail "no commands in zkvqat --help"
for c in $commands; do
  case $pending in
    *" $c "*)
      echo "zkvqat.1: $c is pending"
      commands=$(printf '%s\n' $commands | grep -v -x "$c")
      continue
      ;;
  esac
  grep -q "^\\\\fBzkvqat $c\\\\fR" "$page" || fail "no synopsis line for $c"
  # The subsection: from its .SS line to the next .SS or .SH.
  block=$(awk -v c="$c" '
    /^\.S[SH] / { on = index($0, ".SS \"zkvqat " c " ") == 1 || $0 == ".SS \"zkvqat " c "\"" ; if (on) print; next }
    on { print }' "$page")
  if [ -z "$block" ]; then
    fail "no subsection for $c"
    continue
  fi
  printf '%s\n' "$block" | grep -q '^Exit status:' || fail "$c: no exit statuses"
  printf '%s\n' "$block" | grep -A1 '^\.EX' | grep -q "^\\\$ zkvqat $c" || fail "$c: no example"
  options=$("$tool" "$c" --help | sed -n '/^usage:/,/^$/p' | grep -o -- '--[a-z][a-z-]*' | sort -u)
  for o in $options; do
    escaped=$(printf '%s' "$o" | sed 's/-/\\\\-/g')
    printf '%s\n' "$block" | grep -q -- "$escaped" || fail "$c: option $o not described"
  done
done
[ "$status" -eq 0 ] && echo "zkvqat.1 describes every command:" $commands
exit $status
