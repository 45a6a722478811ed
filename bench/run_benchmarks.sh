#!/usr/bin/env bash
# Times torixcraft-convert against cp of the same file (and gemmi and Open Babel where
# installed) and prints a Markdown report: medians, ratios to cp, peak memory, the
# 10^7 : 10^6 scaling and the start-up time.
#
#   bench/run_benchmarks.sh [BUILD_DIR]          (default: build-bench)
#
# Environment: BENCH_DIR  scratch folder for inputs and outputs (default
#                         /tmp/torixcraft-bench; generated inputs are kept there)
#              RUNS       timed runs per command (default 5; medians are reported)
#              QUICK=1    skip the 10^7-atom files
# Needs hyperfine, GNU time (/usr/bin/time) and python3. Build with optimisation:
#   cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release && cmake --build build-bench -j2
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="$(cd "${1:-$ROOT/build-bench}" && pwd)"
CONVERT="$BUILD/cli/torixcraft-convert"
DATA="${BENCH_DIR:-/tmp/torixcraft-bench}"
RUNS="${RUNS:-5}"
OUT="$DATA/out"

for tool in hyperfine python3 /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "run_benchmarks: $tool is needed" >&2; exit 2; }
done
[ -x "$CONVERT" ] || { echo "run_benchmarks: no $CONVERT (build first)" >&2; exit 2; }
mkdir -p "$DATA" "$OUT"

# Inputs: kind and atom count, generated once into the scratch folder.
INPUTS=(pdb:10000 pdb:1000000 input:1000000 alchemy:99999 crystal:9999 output:9999
  extxyz:1000000)
[ "${QUICK:-0}" = 1 ] || INPUTS+=(pdb:10000000 input:10000000)
missing=()
for item in "${INPUTS[@]}"; do
  [ -f "$DATA/${item%%:*}-${item##*:}.txt" ] || missing+=("$item")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Generating ${missing[*]} in $DATA ..." >&2
  python3 "$ROOT/bench/generate_inputs.py" "$DATA" "${missing[@]}"
fi
input() { echo "$DATA/$1-$2.txt"; }

# hyperfine's medians in milliseconds, one per command, from its JSON export.
medians() {
  python3 -c 'import json,sys
for r in json.load(open(sys.argv[1]))["results"]: print("%.1f" % (r["median"] * 1000))' "$1"
}
# Peak resident memory in MiB, the largest of three runs.
peak_mib() {
  local most=0 kib
  for _ in 1 2 3; do
    kib=$(/usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1)
    [ "$kib" -gt "$most" ] && most=$kib
  done
  python3 -c "print('%.1f' % ($most / 1024))"
}
ratio() { python3 -c "print('%.2f' % ($1 / $2))"; }
size_mb() { python3 -c "import os; print('%.1f' % (os.path.getsize('$1') / 1e6))"; }

# time_case LABEL INPUT LAYOUT [EXTRA_NAME EXTRA_COMMAND]...: one hyperfine run with cp,
# our converter and any extra tools side by side; prints one table row per command.
time_case() {
  local label=$1 in=$2 layout=$3
  shift 3
  local names=(cp torixcraft-convert)
  local commands=("cp $in $OUT/copy" "$CONVERT -q -t $layout $in $OUT/converted")
  while [ $# -gt 0 ]; do names+=("$1"); commands+=("$2"); shift 2; done
  local json="$OUT/hyperfine.json"
  hyperfine -N --warmup 1 --runs "$RUNS" --export-json "$json" "${commands[@]}" >/dev/null 2>&1
  mapfile -t ms < <(medians "$json")
  local i cp_ms=${ms[0]}
  for i in "${!names[@]}"; do
    local rss
    # shellcheck disable=SC2086
    rss=$(peak_mib ${commands[$i]})
    printf '| %s | %s | %s | %s | %s | %s |\n' "$label" "${names[$i]}" "$(size_mb "$in")" \
      "${ms[$i]}" "$(ratio "${ms[$i]}" "$cp_ms")" "$rss"
  done
  LAST_MS=${ms[1]}
}

echo "## Results"
echo
echo "Date: $(date -u '+%Y-%m-%d %H:%M UTC'); $(nproc) cores," \
  "$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//'), " \
  "$(awk '/MemTotal/ {printf "%.1f GiB", $2 / 1048576}' /proc/meminfo) memory;" \
  "load average before the run: $(cut -d' ' -f1-3 /proc/loadavg)."
echo "Medians of $RUNS runs after one warm-up run (page cache warm), whole process;"
echo "ratio = median / median of cp of the same file; peak RSS = largest of 3 runs."
echo
echo "| Input | Command | Input MB | Median ms | Ratio to cp | Peak RSS MiB |"
echo "|---|---|---|---|---|---|"

pdb6=$(input pdb 1000000)
extras=()
if command -v gemmi >/dev/null; then extras+=(gemmi "gemmi convert $pdb6 $OUT/gemmi.pdb"); fi
time_case "PDB 10^6 -> PDB" "$pdb6" pdb "${extras[@]}"
time_case "PDB 10^6 -> crystal" "$pdb6" crystal
time_case "PDB 10^6 -> Alchemy" "$pdb6" alchemy
time_case "TORIX input 10^6 -> crystal" "$(input input 1000000)" crystal
time_case "Alchemy 99,999 -> PDB" "$(input alchemy 99999)" pdb
time_case "crystal 9,999 -> PDB" "$(input crystal 9999)" pdb
time_case "output listing 9,999 -> PDB" "$(input output 9999)" pdb
# Reading extended XYZ against reading PDB: the same 10^6 atoms, both into the PDB
# layout, side by side in one run (the extra row is the PDB file).
time_case "extended XYZ 10^6 -> PDB" "$(input extxyz 1000000)" pdb \
  "PDB 10^6 -> PDB, same atoms" "$CONVERT -q -t pdb $pdb6 $OUT/same-atoms.pdb"
pdb4=$(input pdb 10000)
extras=()
if command -v obabel >/dev/null; then
  # Open Babel with -ab takes minutes on 10^6 atoms and grows faster than the file,
  # so it is timed on the 10^4-atom file.
  extras+=("obabel -ab" "obabel -ipdb $pdb4 -opdb -O $OUT/obabel.pdb -ab")
fi
time_case "PDB 10^4 -> PDB" "$pdb4" pdb "${extras[@]}"

if [ "${QUICK:-0}" != 1 ]; then
  echo
  echo "### Scaling, 10^7 against 10^6 atoms"
  echo
  echo "| Input | Command | Input MB | Median ms | Ratio to cp | Peak RSS MiB |"
  echo "|---|---|---|---|---|---|"
  time_case "PDB 10^6 -> PDB" "$pdb6" pdb
  small=$LAST_MS
  time_case "PDB 10^7 -> PDB" "$(input pdb 10000000)" pdb
  pdb_scale=$(ratio "$LAST_MS" "$small")
  time_case "TORIX input 10^6 -> crystal" "$(input input 1000000)" crystal
  small=$LAST_MS
  time_case "TORIX input 10^7 -> crystal" "$(input input 10000000)" crystal
  echo
  echo "10^7 : 10^6 time: PDB -> PDB $pdb_scale, TORIX input -> crystal $(ratio "$LAST_MS" "$small")."
fi

echo
echo "### Start-up"
echo
hyperfine -N --warmup 3 --runs 30 --export-json "$OUT/hyperfine.json" "$CONVERT --version" \
  >/dev/null 2>&1
echo "\`torixcraft-convert --version\`: median $(medians "$OUT/hyperfine.json") ms (30 runs)."
rm -f "$OUT"/copy "$OUT"/converted "$OUT"/same-atoms.pdb "$OUT"/gemmi.pdb "$OUT"/obabel.pdb "$OUT"/hyperfine.json
