#!/bin/bash
# completion_test.sh TOOL COMPLETION PYTHON [PENDING...] - the bash
# completion against the tool it completes: the commands of "zkvqat --help",
# every option of each command's --help, the products the tool knows, the
# INI value types it takes, value types and formats it reads, and the
# section and key names of an INI file (which are the file's text and must
# never be run).  PENDING names commands not completed yet, which are
# reported instead.  Runs under the test launcher: it writes its own
# /etc/qmreg.cfg.
set -u
tool=$1 completion=$2 python=$3
shift 3
pending=" $* "
# shellcheck source=/dev/null
. "$completion"
status=0
fail() { echo "FAIL: $*"; status=1; }

# complete WORDS...: the sorted completions for the last word, the words
# split at ":" as bash splits them.
complete_words() {
  local line="$*" w
  COMP_WORDS=()
  for w in "$@"; do
    while [[ $w == *:* ]]; do
      [[ -n ${w%%:*} ]] && COMP_WORDS+=("${w%%:*}")
      COMP_WORDS+=(":")
      w=${w#*:}
    done
    [[ -n $w || ${#COMP_WORDS[@]} -eq 0 || ${COMP_WORDS[-1]} != ":" ]] && COMP_WORDS+=("$w")
  done
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE=$line
  COMPREPLY=()
  _zkvqat
  printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort
}

# expect DESCRIPTION EXPECTED WORDS...: the completions; EXPECTED holds
# them separated by blanks, or by line feeds when one holds a blank.
expect() {
  local what=$1 want=$2
  shift 2
  local got
  got=$(complete_words "$@")
  [[ $want == *$'\n'* ]] || want=$(tr ' ' '\n' <<<"$want")
  want=$(grep -v '^$' <<<"$want" | LC_ALL=C sort)
  [[ $got == "$want" ]] || fail "$what: [$*] gave [${got//$'\n'/ }], not [${want//$'\n'/ }]"
}

commands=""
for c in $("$tool" --help | awk '/^commands:/ { on = 1; next } on && NF { print $1 }'); do
  if [[ $pending == *" $c "* ]]; then
    echo "completion: $c is pending"
  else
    commands+=" $c"
  fi
done
expect "commands" "${commands# } --help --version" zkvqat ""
for c in $commands; do
  got=$(complete_words zkvqat "$c" -)
  # Options that follow an action (ipc list --json, log show --tail) are
  # offered after it.
  for a in $(complete_words zkvqat "$c" ""); do
    [[ $a == -* ]] || got+=$'\n'$(complete_words zkvqat "$c" "$a" -)
  done
  for o in $("$tool" "$c" --help | sed -n '/^usage:/,/^$/p' | grep -o -- '--[a-z][a-z-]*' | sort -u); do
    grep -qx -- "$o" <<<"$got" || fail "$c: option $o not completed"
  done
done

products=$("$tool" paths --json | "$python" -c 'import json, sys; print(*(p["name"] for p in json.load(sys.stdin)))')
expect "products" "$products" zkvqat paths ""
expect "products after an option" "plovik" zkvqat paths --json pl

types=$("$tool" ini --type bogus get f s k 2>&1 | sed -n 's/.*(\(.*\))$/\1/p' | tr -d ,)
[[ -n $types ]] || fail "no type list in the tool's message"
expect "ini types" "$types" zkvqat ini --type ""
expect "ini actions" "get set delete sections keys" zkvqat ini --no-wait ""

# Each value type and format offered is one the tool reads.
for t in $(complete_words zkvqat value ""); do
  "$tool" value "$t" 0 2>&1 | grep -q 'unknown type' && fail "value type $t unknown to the tool"
done
formats=$(complete_words zkvqat value u8:)
[[ -n $formats ]] || fail "no formats after u8:"
for f in $formats; do
  "$tool" value "u8:$f" 0 2>&1 | grep -q 'unknown format' && fail "value format $f unknown to the tool"
done
expect "a format after the colon" "hex" zkvqat value u8:he
expect "value types after --" "s16" zkvqat value -- s1

expect "ipc actions" "list show orphans remove" zkvqat ipc ""
expect "ipc list options" "--json --help" zkvqat ipc list --
expect "ipc remove options" "--force -- --help" zkvqat ipc remove -
expect "log actions" "append clear path show" zkvqat log ""
expect "logs to append to" "system text xml all" zkvqat log append --logs ""
expect "logs after a comma" "text,system text,xml" zkvqat log append --logs text,
expect "logs to clear" "text,xml" zkvqat log clear --logs text,
expect "event types" "audit-success audit-failure" zkvqat log append --data f audit
expect "categories" "Cordane" zkvqat log append error Co
expect "nothing for the ID" "" zkvqat log append error Cordane ""
expect "a category to clear with" "Pelloran" zkvqat log clear --category P
expect "which log" "text" zkvqat log path --backup t
# Each event type and category offered is one the tool reads: the empty
# source given here is refused after them, so nothing is written.
for t in $(complete_words zkvqat log append ""); do
  "$tool" log append "$t" 1 1 "" d 2>&1 | grep -q 'must not be empty' ||
    fail "event type $t not taken by the tool"
done
for k in $(complete_words zkvqat log append error ""); do
  "$tool" log append error "$k" 1 "" d 2>&1 | grep -q 'must not be empty' ||
    fail "category $k not taken by the tool"
done

# Section and key names from the file itself, quoted; never expanded.
dir=$(mktemp -d /tmp/zkvqat-completion.XXXXXX)
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/.ipc"
echo "plovik.vardatapath=$dir" >/etc/qmreg.cfg
printf '[alpha]\nk1=1\nkey two=2\n[be ta]\n[$(touch %s/ran)]\n' "$dir" >"$dir/a.ini"
printf -v ran %q "\$(touch $dir/ran)"
expect "sections" $'alpha\nbe\\ ta\n'"$ran" "$tool" ini get "$dir/a.ini" ""
[[ -e $dir/ran ]] && fail "a section name was run as a command"
expect "sections by prefix" $'be\\ ta\n' "$tool" ini delete "$dir/a.ini" b
expect "keys" $'k1\nkey\\ two' "$tool" ini --type u32 set "$dir/a.ini" alpha ""
expect "nothing after the key" "" "$tool" ini get "$dir/a.ini" alpha k1 ""
expect "the file" "$dir/a.ini" "$tool" ini keys "$dir/a"

[[ $status -eq 0 ]] && echo "the completion offers what the tool takes"
exit $status
