#!/usr/bin/env bash
# The PDB layout read back at scale: a PDB file of 10^6 atoms converted to PDB and that
# output converted to a crystal file must give the same bytes as the original converted
# straight to a crystal file, with and without element columns. Serials from 10,000 on
# take columns 7-11 (hybrid-36 from 100,000), so every coordinate stays in its columns.
# Prints the serial columns of the atoms where the encoding changes and the time of
# each step; exits 1 on a difference.
#
#   bench/round_trip_check.sh [CONVERTER]   (default: build-bench/cli/torixcraft-convert)
#
# Environment: BENCH_DIR  folder of the benchmark inputs (default /tmp/torixcraft-bench;
#                         pdb-1000000.txt is generated there when missing)
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
CONVERT="${1:-$ROOT/build-bench/cli/torixcraft-convert}"
DATA="${BENCH_DIR:-/tmp/torixcraft-bench}"
[ -x "$CONVERT" ] || { echo "round_trip_check: no $CONVERT (build first)" >&2; exit 2; }
mkdir -p "$DATA"
INPUT="$DATA/pdb-1000000.txt"
[ -f "$INPUT" ] || python3 "$ROOT/bench/generate_inputs.py" "$DATA" pdb:1000000

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

step() {  # label, then the converter's arguments
  local label=$1 start
  shift
  start=$(date +%s%N)
  "$CONVERT" -q -d . "$@" 2>"$work/warnings" || { echo "$label: exit $?" >&2; exit 1; }
  printf '  %-34s %6d ms\n' "$label" $((($(date +%s%N) - start) / 1000000))
}

step "original -> crystal" -t crystal "$INPUT" "$work/direct.crs"
status=0
for elements in "" --pdb-elements; do
  echo "PDB layout ${elements:-without element columns}:"
  step "original -> PDB" $elements -t pdb "$INPUT" "$work/via.pdb"
  step "PDB -> crystal" -t crystal "$work/via.pdb" "$work/via.crs"
  for atom in 9999 10000 99999 100000 1000000; do
    printf '  atom %7d: %s\n' "$atom" "$(sed -n "$((21 + atom))p" "$work/via.pdb" | cut -c1-54)"
  done
  if cmp -s "$work/direct.crs" "$work/via.crs"; then
    echo "  same crystal file as the original's ($(wc -l <"$work/direct.crs") lines)"
  else
    echo "  DIFFERENT from the original's crystal file: $(cmp "$work/direct.crs" "$work/via.crs" || true)"
    status=1
  fi
done
exit $status
