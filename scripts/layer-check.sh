#!/usr/bin/env bash
# Checks the layers of docs/architecture.md: each file of the engine includes only files
# of its own layer and of the layers below it, and never Qt. From the bottom up:
# engine/io, engine/text, engine/model, engine/crystal, engine/conversion, formats,
# converter.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

layers=(engine/io engine/text engine/model engine/crystal engine/conversion formats converter)
# The layer of a path: its index in `layers`, or -1 outside the engine.
rank() {
  local i
  for i in "${!layers[@]}"; do
    case $1 in "${layers[$i]}"/*) echo "$i"; return ;; esac
  done
  echo -1
}

bad=0
files=0
while IFS= read -r file; do
  own=$(rank "$file")
  [ "$own" -ge 0 ] || continue
  files=$((files + 1))
  while IFS= read -r included; do
    theirs=$(rank "$included")
    if [ "$theirs" -lt 0 ] || [ "$theirs" -gt "$own" ]; then
      echo "layer-check: $file includes $included, which is not in its layer or one below" >&2
      bad=1
    fi
  done < <(sed -n 's/^#include "\(.*\)"$/\1/p' "$file")
  if grep -q '^#include <Q' "$file"; then
    echo "layer-check: $file includes Qt" >&2
    bad=1
  fi
done < <(find engine formats converter -name '*.h' -o -name '*.cpp' | sort)
[ "$bad" -eq 0 ] && echo "layers: $files files include only their own layer and those below"
exit "$bad"
