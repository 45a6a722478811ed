#!/usr/bin/env bash
# The bash completion of torixcraft-convert: every option --help lists, the save types
# after -t, the rules after --line-ends, folders only after -o, files elsewhere and
# after "--".
#   check_completion.sh COMPLETION_FILE TORIXCRAFT_CONVERT
# Exits 77 (skipped) when bash-completion is not installed.
set -uo pipefail
completion=$(realpath "$1")
convert=$(realpath "$2")
framework=/usr/share/bash-completion/bash_completion
if [ ! -f "$framework" ]; then
  echo "skipped: bash-completion is not installed"
  exit 77
fi
# shellcheck disable=SC1090
source "$framework"
# shellcheck disable=SC1090
source "$completion"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1
mkdir folder
touch run.out model.in -- -odd.pdb

failed=0
# complete LINE: the sorted candidates for the last word of LINE (a trailing blank
# starts a new, empty word). Folders come without their "/", which bash adds.
complete_line() {
  local line=$1
  read -r -a COMP_WORDS <<<"$line"
  [[ $line == *" " ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE=$line
  COMP_POINT=${#line}
  COMPREPLY=()
  _torixcraft_convert torixcraft-convert "${COMP_WORDS[COMP_CWORD]}" \
    "${COMP_WORDS[COMP_CWORD - 1]}"
  printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ' | sed 's/ $//'
}
expect() {
  local line=$1 wanted=$2 got
  got=$(complete_line "$line")
  if [ "$got" != "$wanted" ]; then
    echo "FAILED: '$line' completes to '$got', expected '$wanted'"
    failed=1
  fi
}

expect "torixcraft-convert -t " "alchemy cif crystal pdb poscar xyz"
expect "torixcraft-convert --to c" "cif crystal"
expect "torixcraft-convert -q -o " "folder"
expect "torixcraft-convert -d " ", ."
expect "torixcraft-convert --line-ends " "any auto cr"
expect "torixcraft-convert " "-odd.pdb folder model.in run.out"
expect "torixcraft-convert -t pdb r" "run.out"
expect "torixcraft-convert -- -" "-odd.pdb"
expect "torixcraft-convert --mi" "--mirror-z"

# Every option --help lists is offered for "-".
offered=" $(complete_line "torixcraft-convert -") "
for option in $("$convert" --help | sed -n '/^Options:/,$p' | grep -E '^ +-' |
  sed -E 's/^ +//; s/ {2,}.*//' | grep -oE '(^|[ ,])--?[A-Za-z][-A-Za-z]*' | tr -d ' ,'); do
  if [[ $offered != *" $option "* ]]; then
    echo "FAILED: '-' does not offer $option"
    failed=1
  fi
done
[ $failed -eq 0 ] && echo "completion offers every option, the save types, folders and files"
exit $failed
