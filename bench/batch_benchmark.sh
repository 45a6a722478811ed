#!/usr/bin/env bash
# Times the batch form of torixcraft-convert and prints a Markdown report:
#   1. 1,000 inputs of 10^3 atoms (200 of each input kind) into PDB: a shell loop of
#      1,000 single calls against one batch call with -j 1 and with -j 2, once into a
#      new output folder (removed before each run, not timed) and once overwriting
#      the outputs of the run before;
#   2. one large file (PDB 10^6 atoms): the two-path form, and the batch form with
#      -j 1 and -j 2.
# Each group runs side by side in one hyperfine run; medians are reported.
#
#   bench/batch_benchmark.sh [BUILD_DIR]          (default: build-bench)
#
# Environment: BENCH_DIR  scratch folder (default /tmp/torixcraft-bench); the inputs
#                         are generated into BENCH_DIR/batch-1000x1000 on first use
#              RUNS       timed runs per command (default 10)
# Needs hyperfine and python3. Build with optimisation:
#   cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release && cmake --build build-bench -j2
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="$(cd "${1:-$ROOT/build-bench}" && pwd)"
CONVERT="$BUILD/cli/torixcraft-convert"
DATA="${BENCH_DIR:-/tmp/torixcraft-bench}"
RUNS="${RUNS:-10}"
SET="$DATA/batch-1000x1000"
OUT="$DATA/batch-out"
LARGE="$DATA/pdb-1000000.txt"

for tool in hyperfine python3; do
  command -v "$tool" >/dev/null || { echo "batch_benchmark: $tool is needed" >&2; exit 2; }
done
[ -x "$CONVERT" ] || { echo "batch_benchmark: no $CONVERT (build first)" >&2; exit 2; }

# 200 files of each kind, each of 10^3 atoms, named in-0000.txt ... in-0999.txt.
if [ "$(ls "$SET" 2>/dev/null | wc -l)" != 1000 ]; then
  echo "Generating 1,000 inputs in $SET ..." >&2
  rm -rf "$SET" "$SET.kinds"
  mkdir -p "$SET" "$SET.kinds"
  python3 "$ROOT/bench/generate_inputs.py" "$SET.kinds" pdb:1000 alchemy:1000 crystal:1000 \
    input:1000 output:1000 >/dev/null
  kinds=(pdb alchemy crystal input output)
  for i in $(seq 0 999); do
    cp "$SET.kinds/${kinds[i % 5]}-1000.txt" "$SET/$(printf 'in-%04d.txt' "$i")"
  done
  rm -rf "$SET.kinds"
fi
[ -f "$LARGE" ] || python3 "$ROOT/bench/generate_inputs.py" "$DATA" pdb:1000000 >/dev/null

mkdir -p "$OUT"
LOOP="$DATA/batch-loop.sh"
cat >"$LOOP" <<LOOP_EOF
mkdir -p "$OUT"
for input in "$SET"/*; do
  name=\${input##*/}
  "$CONVERT" -q -t pdb "\$input" "$OUT/\${name%.*}.pdb"
done
LOOP_EOF

# hyperfine's median wall time and mean CPU time (user + system) in milliseconds, two
# numbers per command, from its JSON export.
medians() {
  python3 -c 'import json,sys
for r in json.load(open(sys.argv[1]))["results"]:
    print("%.1f %.1f" % (r["median"] * 1000, (r["user"] + r["system"]) * 1000))' "$1"
}
ratio() { python3 -c "print('%.2f' % ($1 / $2))"; }
json=$(mktemp)
trap 'rm -f "$json"' EXIT

# many_files TITLE [HYPERFINE OPTIONS]: the loop and the two batch calls side by side.
many_files() {
  local title=$1
  shift
  echo "## 1,000 inputs of 10^3 atoms -> PDB, $title ($RUNS runs, $(nproc) processors)"
  echo
  hyperfine -N -w 2 -r "$RUNS" "$@" --export-json "$json" \
    "bash $LOOP" \
    "$CONVERT -q -t pdb -j 1 -o $OUT $SET" \
    "$CONVERT -q -t pdb -j 2 -o $OUT $SET" >&2
  read -r loop loopCpu one oneCpu two twoCpu <<<"$(medians "$json" | tr "\n" " ")"
  echo "| Command | Median ms | CPU ms | Loop / command |"
  echo "|---|---|---|---|"
  echo "| shell loop of 1,000 single calls | $loop | $loopCpu | 1.00 |"
  echo "| one batch call, -j 1 | $one | $oneCpu | $(ratio "$loop" "$one") |"
  echo "| one batch call, -j 2 | $two | $twoCpu | $(ratio "$loop" "$two") |"
  echo
}
many_files "new output folder" --prepare "rm -rf $OUT"
many_files "overwriting the outputs"

# Each run writes a new output: overwriting an 80 MB file makes ext4 write it back
# at close, and that wait, not the converter, would decide the figures.
echo "## One PDB file of 10^6 atoms -> PDB, new output ($RUNS runs)"
echo
hyperfine -N -w 2 -r "$RUNS" --prepare "rm -f $OUT/large.pdb $OUT/pdb-1000000.pdb" \
  --export-json "$json" \
  "$CONVERT -q -t pdb $LARGE $OUT/large.pdb" \
  "$CONVERT -q -t pdb -j 1 -o $OUT $LARGE" \
  "$CONVERT -q -t pdb -j 2 -o $OUT $LARGE" >&2
read -r single singleCpu one oneCpu two twoCpu <<<"$(medians "$json" | tr "\n" " ")"
echo "| Command | Median ms | CPU ms | Median / median of -j 1 |"
echo "|---|---|---|---|"
echo "| INPUT OUTPUT | $single | $singleCpu | $(ratio "$single" "$one") |"
echo "| -o DIR, -j 1 | $one | $oneCpu | 1.00 |"
echo "| -o DIR, -j 2 | $two | $twoCpu | $(ratio "$two" "$one") |"
