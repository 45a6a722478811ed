#!/usr/bin/env bash
# The slab builder's figures: spglib's analysis of 1,000-atom cells and the 10^6-atom
# Cu(111) slab (--layers 50 --repeat 100,100) written as a TORIX crystal, then the
# same write timed side by side with converting its output again to -t crystal.
#
#   bench/slab_benchmark.sh [BUILD_DIR]      (default: build)
#
# Environment: BENCH_DIR scratch folder (default /tmp/torixcraft-bench), RUNS rounds
# of the two commands taken in turn (default 9; bench/interleaved_times.py).
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="$(cd "${1:-$ROOT/build}" && pwd)"
BENCH="$BUILD/bench/torixcraft_slab_benchmark"
CONVERT="$BUILD/cli/torixcraft-convert"
DATA="${BENCH_DIR:-/tmp/torixcraft-bench}"
RUNS="${RUNS:-9}"
for program in "$BENCH" "$CONVERT"; do
  [ -x "$program" ] || { echo "slab_benchmark: no $program (build it first)" >&2; exit 2; }
done
mkdir -p "$DATA"

"$BENCH" "$DATA/cu111-slab.crs"
python3 "$ROOT/bench/interleaved_times.py" "$RUNS" \
  "slab=$BENCH --write $DATA/cu111-slab.crs" \
  "convert=$CONVERT -q -t crystal $DATA/cu111-slab.crs $DATA/cu111-again.crs"
if cmp -s "$DATA/cu111-slab.crs" "$DATA/cu111-again.crs"; then
  echo "converting the slab's file again gives it back byte for byte"
else
  echo "converting the slab's file again changes it" >&2
fi
