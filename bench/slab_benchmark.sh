#!/usr/bin/env bash
# The slab builder's figures: spglib's analysis of 1,000-atom cells and the 10^6-atom
# Cu(111) slab (--layers 50 --repeat 100,100) written as a TORIX crystal, then the
# same write timed side by side with converting its output again to -t crystal; the
# end-to-end figure through torixcraft-convert --surface and its peak memory at two sizes.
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

# The same slab end to end through the command line, from a bulk CIF: --surface
# writing it against converting its output again to -t crystal, side by side; then the
# peak memory of --surface at 10^4 and 10^6 atoms, which the plane-by-plane generation
# keeps the same.
cp "$ROOT/tests/data/slab/Cu.cif" "$DATA/Cu.cif"  # fcc copper, its four operations listed
SURFACE=(--surface 1,1,1 --layers 50 -t crystal)
"$CONVERT" -q "${SURFACE[@]}" --repeat 100,100 "$DATA/Cu.cif" "$DATA/big.crs"
python3 "$ROOT/bench/interleaved_times.py" "$RUNS" \
  "surface=$CONVERT -q ${SURFACE[*]} --repeat 100,100 $DATA/Cu.cif $DATA/big.crs" \
  "convert=$CONVERT -q -t crystal $DATA/big.crs $DATA/big-again.crs"
if cmp -s "$DATA/big.crs" "$DATA/big-again.crs"; then
  echo "converting big.crs again gives it back byte for byte"
else
  echo "converting big.crs again changes it" >&2
fi
for repeat in 10,10 100,100; do
  kib=$(/usr/bin/time -f %M "$CONVERT" -q "${SURFACE[@]}" --repeat "$repeat" "$DATA/Cu.cif" \
    "$DATA/peak.crs" 2>&1 >/dev/null | tail -n 1)
  atoms=$(head -n 1 "$DATA/peak.crs" | tr -d ' \r')
  echo "--surface 1,1,1 --layers 50 --repeat $repeat: $atoms atoms, peak RSS $kib KiB"
done
