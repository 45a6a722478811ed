#!/usr/bin/env bash
# Sets TORIXcraft up and starts the desktop window. Without a display it says so and
# converts the shipped examples with torixcraft-convert instead.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash scripts/setup.sh

if [ -x build/ui/torixcraft ] && [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec build/ui/torixcraft
fi

echo "No display available: converting the examples with torixcraft-convert into out/."
mkdir -p out
for input in examples/*; do
  name=$(basename "$input")
  kind=$(build/cli/torixcraft-convert --identify "$input" || true)
  echo "$input: $kind"
  for format in alchemy pdb crystal xyz poscar cif; do
    case $format in
      alchemy) ext=alc ;; pdb) ext=pdb ;; crystal) ext=crs ;; xyz) ext=xyz ;; poscar) ext=vasp ;; cif) ext=cif ;;
    esac
    [ "$ext" = "${name##*.}" ] && continue  # keep an example apart from its own conversion
    options=(-d . -t "$format")
    # A TORIX crystal holds a rectangular a x b cell: a slanted one (the hexagonal GaN)
    # becomes its smallest rectangular supercell.
    if [ "$format" = crystal ] && [ "$kind" = XYZ ]; then options+=(--rectangular); fi
    build/cli/torixcraft-convert "${options[@]}" "$input" "out/${name%.*}.$ext" 2>&1 | sed 's/^/  /'
  done
done
