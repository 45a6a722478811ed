#!/usr/bin/env bash
# Inputs at the edges of scale, through torixcraft-convert, with wall time and peak
# memory (maximum resident set) of each run:
#   - one single line of 100 MB: a PDB title, an Alchemy title, a file of no known
#     kind, and an LF-only file read under --line-ends cr;
#   - the same LF-only file read by default (a standard PDB file of 1.9 million atom
#     records), and a standard PDB file of 100 MB of TITLE records (one title);
#   - a PDB file of 10^7 atoms (about 560 MB; set TORIXCRAFT_SCALE_ATOMS to change).
#
#   TORIXCRAFT_CONVERT  the converter (default build/cli/torixcraft-convert)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

convert=${TORIXCRAFT_CONVERT:-build/cli/torixcraft-convert}
atoms=${TORIXCRAFT_SCALE_ATOMS:-10000000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

measure() {  # name, input, output, then more options
  local name=$1 input=$2 output=$3
  shift 3
  local status=0
  /usr/bin/time -f "%e %M" -o "$work/time" "$convert" -q "$@" "$input" "$output" \
    2>"$work/err" || status=$?
  read -r seconds kilobytes < <(tail -n 1 "$work/time")
  printf '%-34s exit %d  %6.2f s  %5d MB peak  output %d bytes\n' "$name" "$status" "$seconds" \
    $((kilobytes / 1024)) "$(stat -c %s "$output" 2>/dev/null || echo 0)"
}

line=$(( 100 * 1024 * 1024 ))
{ printf 'COMPND    '; head -c "$line" /dev/zero | tr '\0' 'T'; printf '\r\n'; } >"$work/title.pdb"
measure "PDB, 100 MB title line" "$work/title.pdb" "$work/out.alc" -t alchemy
{ printf '    0 ATOMS,     0 BONDS,     0 CHARGES, '; head -c "$line" /dev/zero | tr '\0' 'T'; printf '\r\n'; } >"$work/title.alc"
measure "Alchemy, 100 MB title line" "$work/title.alc" "$work/out.pdb"
head -c "$line" /dev/zero | tr '\0' 'x' >"$work/unknown.txt"
measure "no known kind, one 100 MB line" "$work/unknown.txt" "$work/out.pdb"
yes 'ATOM      1 C    MOL     1       1.000   2.000   3.000' | head -c "$line" >"$work/lf.pdb" || true
measure "LF-only PDB, 100 MB, cr (one line)" "$work/lf.pdb" "$work/out.pdb" --line-ends cr
measure "LF-only PDB, 100 MB, by default" "$work/lf.pdb" "$work/out.pdb"
yes 'TITLE    2 TTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTT' |
  head -c "$line" >"$work/titles.pdb" || true
measure "standard PDB, 100 MB of TITLE" "$work/titles.pdb" "$work/out.alc" -t alchemy
rm -f "$work"/*.pdb "$work"/*.alc "$work"/*.txt "$work"/out.*

{ printf 'COMPND    MANY\r\n'; yes $'ATOM      1 C    MOL     1       1.000   2.000   3.000\r' | head -n "$atoms" || true; } >"$work/many.pdb"
measure "PDB, $atoms atoms" "$work/many.pdb" "$work/out.crs" -t crystal
