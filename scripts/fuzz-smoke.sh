#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each one for a fixed time from a
# fixed seed, starting from its committed corpus (and, for the readers and the driver,
# the example files and the test fixtures). Fails on any crash, sanitizer report,
# broken check, timeout or memory blow-up; the input that caused it is kept in
# <build>/artifacts/.
#
#   TORIXCRAFT_FUZZ_SECONDS  seconds per target (default 30)
#   TORIXCRAFT_FUZZ_TARGETS  targets to run (default: every fuzz_* program the build
#                            makes), e.g. "reader_pdb fields"
#   TORIXCRAFT_FUZZ_BUILD    build folder (default build-fuzz)
#   TORIXCRAFT_FUZZ_KEEP     folder to keep the grown corpora in (default: thrown away)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

seconds=${TORIXCRAFT_FUZZ_SECONDS:-30}
build=${TORIXCRAFT_FUZZ_BUILD:-build-fuzz}

cxx=$(command -v clang++ || command -v clang++-14 || true)
if [ -z "$cxx" ]; then
  echo "fuzz-smoke: clang++ is not installed (apt-get install clang libclang-rt-14-dev)" >&2
  exit 1
fi
cmake -S fuzz -B "$build" -DCMAKE_CXX_COMPILER="$cxx" >/dev/null
cmake --build "$build" -j 2 >/dev/null
targets=${TORIXCRAFT_FUZZ_TARGETS:-$(find "$build" -maxdepth 1 -type f -executable -name 'fuzz_*' \
  -printf '%f\n' | sed 's/^fuzz_//' | sort | tr '\n' ' ')}

artifacts=$build/artifacts
mkdir -p "$artifacts"
work=${TORIXCRAFT_FUZZ_KEEP:-$(mktemp -d)}
[ -n "${TORIXCRAFT_FUZZ_KEEP:-}" ] || trap 'rm -rf "$work"' EXIT

failed=0
for target in $targets; do
  seeds=()
  corpus=fuzz/corpus/"${target%_lean}"  # a lean target starts from its reader's corpus
  if [ -d "$corpus" ]; then seeds+=("$corpus"); fi
  case $target in
    reader_* | driver)
      for extra in examples tests/data; do
        if [ -d "$extra" ] && [ -n "$(ls -A "$extra")" ]; then seeds+=("$extra"); fi
      done
      ;;
  esac
  mkdir -p "$work/$target"
  log=$work/$target.log
  start=$(date +%s)
  if "$build/fuzz_$target" -seed=1 -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -dict=fuzz/torix.dict -artifact_prefix="$artifacts/$target-" -print_final_stats=1 \
      "$work/$target" "${seeds[@]}" >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    echo "fuzz $target: ${runs:-?} runs in $(($(date +%s) - start)) s, no failure"
  else
    failed=1
    echo "fuzz $target: FAILED (input kept in $artifacts/)" >&2
    grep -E -A30 'ERROR|check failed|runtime error|deadly signal|timeout' "$log" | head -60 >&2
  fi
done
exit $failed
