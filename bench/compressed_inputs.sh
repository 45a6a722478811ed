#!/usr/bin/env bash
# Times the 10^6-atom PDB file read compressed, through a pipe and as a plain file,
# side by side (bench/interleaved_times.py runs the commands in turn, so a busy
# machine weighs on each alike), and the peak memory of each way in. With a second
# build folder, the plain file and standard input are also timed with that build
# (the converter before compressed inputs), for the "as fast as before" comparison.
#
#   bench/compressed_inputs.sh BUILD [BUILD_BEFORE]
#
# Environment: BENCH_DIR  scratch folder (default /tmp/torixcraft-bench; the input is
#                         generated there once, with its .gz, .xz and .zst)
#              ROUNDS     runs of each compressed command (default 7; medians are
#                         reported); PLAIN_ROUNDS those of the plain file and the
#                         pipes (default 20)
# Needs python3, gzip, xz, zstd and GNU time. Build with optimisation:
#   cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DTORIXCRAFT_GUI=OFF \
#     -DTORIXCRAFT_TESTS=OFF && cmake --build build-bench -j2 --target torixcraft-convert
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
NEW="$(cd "$1" && pwd)/cli/torixcraft-convert"
OLD=""
[ $# -ge 2 ] && OLD="$(cd "$2" && pwd)/cli/torixcraft-convert"
DATA="${BENCH_DIR:-/tmp/torixcraft-bench}"
ROUNDS="${ROUNDS:-7}"
OUT="$DATA/out"
mkdir -p "$DATA" "$OUT"

IN="$DATA/pdb-1000000.txt"
[ -f "$IN" ] || python3 "$ROOT/bench/generate_inputs.py" "$DATA" pdb:1000000
[ -f "$IN.gz" ] || gzip -6 -c "$IN" >"$IN.gz"
[ -f "$IN.zst" ] || zstd -q -3 -c "$IN" >"$IN.zst"
[ -f "$IN.xz" ] || xz -3 -T1 -c "$IN" >"$IN.xz"
ls -l "$IN" "$IN.gz" "$IN.xz" "$IN.zst" | awk '{print $5, $9}' >&2

# The plain file and pipes, against the build before when there is one: many rounds,
# as the differences looked for are a few percent.
plain=(
  "plain=$NEW -q $IN $OUT/plain.pdb"
  "pipe-dash=bash -c 'cat $IN | $NEW -q - $OUT/pipe.pdb'"
  "pipe-devstdin=bash -c 'cat $IN | $NEW -q /dev/stdin $OUT/devstdin.pdb'"
)
if [ -n "$OLD" ]; then
  plain+=(
    "plain-before=$OLD -q $IN $OUT/plain-before.pdb"
    "pipe-dash-before=bash -c 'cat $IN | $OLD -q - $OUT/pipe-before.pdb'"
  )
fi
python3 "$ROOT/bench/interleaved_times.py" "${PLAIN_ROUNDS:-20}" "${plain[@]}"
echo

# The compressed file against the decompressor piped into standard input, and
# against the decompressor alone (the target: at most 1.2x plain + decompression).
compressed=(
  "gz=$NEW -q $IN.gz $OUT/gz.pdb"
  "gunzip-pipe=bash -c 'gzip -dc $IN.gz | $NEW -q - $OUT/gzpipe.pdb'"
  "gunzip-alone=bash -c 'gzip -dc $IN.gz >/dev/null'"
  "xz=$NEW -q $IN.xz $OUT/xz.pdb"
  "unxz-alone=bash -c 'xz -dc $IN.xz >/dev/null'"
  "zst=$NEW -q $IN.zst $OUT/zst.pdb"
  "unzstd-alone=bash -c 'zstd -q -dc $IN.zst >/dev/null'"
  "out-gz=$NEW -q $IN $OUT/out.pdb.gz"
  "out-zst=$NEW -q $IN $OUT/out.pdb.zst"
)
python3 "$ROOT/bench/interleaved_times.py" "$ROUNDS" "${compressed[@]}"

echo
echo "| way in | peak memory MiB |"
echo "|---|---|"
for way in "$IN" "$IN.gz" "$IN.xz" "$IN.zst"; do
  kib=$(/usr/bin/time -f %M "$NEW" -q "$way" "$OUT/memory.pdb" 2>&1 >/dev/null | tail -1)
  echo "| $(basename "$way") | $(python3 -c "print('%.1f' % ($kib / 1024))") |"
done
for f in gz xz zst gzpipe devstdin pipe; do
  cmp -s "$OUT/plain.pdb" "$OUT/$f.pdb" || { echo "compressed_inputs: $f.pdb differs" >&2; exit 1; }
done
