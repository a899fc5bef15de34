# Bash completion for rgbhist: its options, the values of --format and
# --jobs, any file for a list or the output, and otherwise folders and
# picture files. Needs nothing but bash.

_rgbhist() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  local prev=""
  ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
  # "--format=js" comes as "--format" "=" "js" where "=" breaks words.
  if [[ $prev == "=" ]] && ((COMP_CWORD > 1)); then
    prev=${COMP_WORDS[COMP_CWORD - 2]}
  elif [[ $cur == "=" ]]; then
    prev=${COMP_WORDS[COMP_CWORD - 1]}
    cur=""
  elif [[ $cur == --*=* ]]; then
    prev=${cur%%=*}
    cur=${cur#*=}
  fi

  local word
  for word in "${COMP_WORDS[@]:1:COMP_CWORD-1}"; do
    [[ $word == "--" ]] && { _rgbhist_files "$cur"; return; }
  done

  case $prev in
    --format)
      COMPREPLY=($(compgen -W "csv json jsonl" -- "$cur"))
      return
      ;;
    --files-from | --files0-from | -o | --output)
      compopt -o filenames 2>/dev/null
      local IFS=$'\n'
      COMPREPLY=($(compgen -f -- "$cur"))
      return
      ;;
    -j | --jobs)
      COMPREPLY=($(compgen -W "$(seq 1 "$(nproc 2>/dev/null || echo 1)")" -- "$cur"))
      return
      ;;
  esac

  if [[ $cur == -?* ]]; then
    COMPREPLY=($(compgen -W "--format= --stats --total --each --files-from= --files0-from= --output= -o --jobs= -j
      --progress --no-progress --quiet -q --help -h --version --" -- "$cur"))
    if [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == *= ]]; then
      compopt -o nospace 2>/dev/null
    fi
    return 0
  fi
  _rgbhist_files "$cur"
}

# Folders, and files whose extension rgbhist reads, in any case.
_rgbhist_files() {
  local name IFS=$'\n'
  COMPREPLY=()
  compopt -o filenames 2>/dev/null
  for name in $(compgen -f -- "$1"); do
    if [[ -d $name || ${name,,} == *.@(bmp|ico|emf|wmf|png|jpg|jpeg|jpe|jfif|webp|tif|tiff|gif) ]]; then
      COMPREPLY+=("$name")
    fi
  done
  return 0
}

complete -F _rgbhist rgbhist
