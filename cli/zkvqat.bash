# bash completion for zkvqat, the administrators' tool of libzkvqat32.
#
# Completes the commands, each command's options and actions, the products
# of the suite, the value types and formats, and file names where a command
# takes a file.  Plain bash: it needs nothing from the bash-completion
# package.  A new command adds its name to _zkvqat_commands and a function
# _zkvqat_<command> that fills COMPREPLY for the word being completed.

_zkvqat_commands="host ini ipc key log paths pci systype value"
_zkvqat_products="nyro kesh Velocore mivo plovik Halvorsk"
_zkvqat_ini_types="astring ustring binary booln u32 s32 u64 s64 d64"
_zkvqat_value_types="boolean bool s8 s16 s32 s64 u8 u16 u32 u64 d64 double langid time binary astring string ustring ipaddr bytes6"
_zkvqat_value_formats="default binary octal decimal hex"
_zkvqat_event_types="none error warning information audit-success audit-failure"
_zkvqat_categories="Ambrel Cordane Fennick Orbisk Pelloran Tarvish"

# _zkvqat_words WORDS...: COMPREPLY = the words that begin with $cur.
_zkvqat_words() {
  local IFS=$' \t\n'
  COMPREPLY=($(compgen -W "$*" -- "$cur"))
}

# _zkvqat_files: COMPREPLY = the file names that begin with $cur.
_zkvqat_files() {
  local IFS=$'\n'
  COMPREPLY=($(compgen -f -- "$cur"))
  compopt -o filenames 2>/dev/null
}

# The words of the command after its name: args[0] is the first.
_zkvqat_host() {
  [[ $cur == -* ]] && _zkvqat_words --json --help
}

_zkvqat_ini() {
  # Options come before the action; after it, FILE and then names.
  local i action="" operand=0 word
  for ((i = 0; i < ${#args[@]} - 1; ++i)); do
    word=${args[i]}
    if [[ -z $action ]]; then
      case $word in
        --type) ((++i)) ;;
        -*) ;;
        *) action=$word ;;
      esac
    else
      ((++operand))
    fi
  done
  if [[ -z $action ]]; then
    if [[ $prev == --type ]]; then
      _zkvqat_words $_zkvqat_ini_types
    elif [[ $cur == -* ]]; then
      _zkvqat_words --no-wait --type --json --help
    else
      _zkvqat_words get set delete sections keys
    fi
  elif ((operand == 0)); then
    _zkvqat_files
  elif [[ $action != sections ]] && ((operand == 1 || operand == 2)); then
    # SECTION and KEY: the names in the file, read without waiting for its
    # lock.  They are the file's text: matched here, never given to compgen
    # (which would expand them), and quoted for the command line.
    local file=${args[${#args[@]} - 1 - operand]} names="" name quoted
    if ((operand == 1)); then
      names=$("${COMP_WORDS[0]}" ini --no-wait sections "$file" 2>/dev/null)
    elif [[ $action != keys ]]; then
      names=$("${COMP_WORDS[0]}" ini --no-wait keys "$file" "${args[${#args[@]} - 2]}" 2>/dev/null)
    fi
    while IFS= read -r name; do
      [[ -n $name && $name == "$cur"* ]] || continue
      printf -v quoted %q "$name"
      COMPREPLY+=("$quoted")
    done <<<"$names"
  fi
}

_zkvqat_ipc() {
  if ((${#args[@]} == 1)); then
    if [[ $cur == -* ]]; then
      _zkvqat_words --help
    else
      _zkvqat_words list show orphans remove
    fi
  elif [[ $cur == -* ]]; then
    case ${args[0]} in
      list | orphans) _zkvqat_words --json --help ;;
      show) _zkvqat_words -- --help ;;
      remove) _zkvqat_words --force -- --help ;;
    esac
  fi
}

# _zkvqat_log_list WORDS...: COMPREPLY = the comma-separated lists of WORDS
# (or "all") that begin with $cur, each word once.
_zkvqat_log_list() {
  local given="" w
  [[ $cur == *,* ]] && given=${cur%,*},
  COMPREPLY=()
  [[ -z $given && all == "$cur"* ]] && COMPREPLY+=(all)
  for w in "$@"; do
    [[ ,$given == *,$w,* ]] && continue
    [[ $given$w == "$cur"* ]] && COMPREPLY+=("$given$w")
  done
}

_zkvqat_log() {
  if ((${#args[@]} == 1)); then
    _zkvqat_words append clear path show
    return
  fi
  local action=${args[0]}
  case $prev in
    --logs)
      if [[ $action == append ]]; then
        _zkvqat_log_list system text xml
      else
        _zkvqat_log_list text xml
      fi
      return
      ;;
    --data) _zkvqat_files; return ;;
    --category) _zkvqat_words $_zkvqat_categories; return ;;
    --source | --tail) return ;;
  esac
  # The operands so far: what is neither an option nor an option's value.
  local i operand=0 word
  for ((i = 1; i < ${#args[@]} - 1; ++i)); do
    word=${args[i]}
    case $word in
      --logs | --data | --category | --source | --tail) ((++i)) ;;
      -*) ;;
      *) ((++operand)) ;;
    esac
  done
  case $action in
    append)
      if [[ $cur == -* ]]; then
        _zkvqat_words --logs --data --
      elif ((operand == 0)); then
        _zkvqat_words $_zkvqat_event_types
      elif ((operand == 1)); then
        _zkvqat_words $_zkvqat_categories
      fi
      ;;
    clear) [[ $cur == -* ]] && _zkvqat_words --logs --category --source ;;
    path)
      if [[ $cur == -* ]]; then
        _zkvqat_words --backup
      elif ((operand == 0)); then
        _zkvqat_words text xml
      fi
      ;;
    show)
      if [[ $cur == -* ]]; then
        _zkvqat_words --tail --json --backup
      elif ((operand == 0)); then
        _zkvqat_files
        local IFS=$' \t\n'
        COMPREPLY+=($(compgen -W "text xml" -- "$cur"))
      fi
      ;;
  esac
}

_zkvqat_key() {
  [[ $cur == -* && ${#args[@]} -eq 1 ]] && _zkvqat_words -- --help
}

_zkvqat_paths() {
  # "-1" is a product number, not an option.
  if [[ $cur == -* && $cur != -[0-9]* ]]; then
    _zkvqat_words --json --help
  else
    _zkvqat_words $_zkvqat_products
  fi
}

_zkvqat_pci() {
  if [[ $prev == --table ]]; then
    _zkvqat_files
  elif [[ $cur == -* ]]; then
    _zkvqat_words --table --help
  fi
}

_zkvqat_systype() {
  [[ $cur == -* ]] && _zkvqat_words --help
}

_zkvqat_value() {
  local first=0
  [[ ${args[0]} == -- ]] && first=1
  if ((${#args[@]} - 1 == first)); then
    if [[ $cur == *:* ]]; then
      # TYPE:FORMAT: complete the format after the colon.
      local type=${cur%%:*} f
      COMPREPLY=()
      for f in $_zkvqat_value_formats; do
        [[ $type:$f == "$cur"* ]] && COMPREPLY+=("$type:$f")
      done
    elif [[ $cur == -* ]]; then
      _zkvqat_words -- --help
    else
      _zkvqat_words $_zkvqat_value_types
    fi
  fi
}

_zkvqat() {
  # bash splits words at ":" (COMP_WORDBREAKS): "u8:hex" arrives as "u8",
  # ":", "hex".  Join them back into the words the tool sees.
  local words=() i w
  for ((i = 0; i <= COMP_CWORD; ++i)); do
    w=${COMP_WORDS[i]}
    if ((i > 1)) && [[ $w == : || ${COMP_WORDS[i - 1]} == : ]]; then
      words[${#words[@]} - 1]+=$w
    else
      words+=("$w")
    fi
  done
  local cword=$((${#words[@]} - 1))
  local cur=${words[cword]} prev=""
  ((cword > 0)) && prev=${words[cword - 1]}
  COMPREPLY=()
  if ((cword == 1)); then
    _zkvqat_words $_zkvqat_commands --help --version
    return
  fi
  local command=${words[1]}
  local args=("${words[@]:2}")
  case " $_zkvqat_commands " in
    *" $command "*) "_zkvqat_$command" ;;
  esac
  # Where ":" breaks words, bash replaces only what follows the colon.
  if [[ $cur == *:* && ${COMP_WORDBREAKS-} == *:* ]]; then
    for i in "${!COMPREPLY[@]}"; do COMPREPLY[i]=${COMPREPLY[i]#"${cur%:*}:"}; done
  fi
}

complete -F _zkvqat zkvqat
