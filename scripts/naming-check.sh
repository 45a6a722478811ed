#!/usr/bin/env bash
# Checks the naming rule of docs/architecture.md (.clang-tidy) on the engine, the
# readers and the command line: parameters and locals in camelCase, constants kName.
# Needs the compile commands of a configured build/ (scripts/setup.sh makes it).
#
#   TORIXCRAFT_NAMING_BUILD  build folder with compile_commands.json (default build)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

build=${TORIXCRAFT_NAMING_BUILD:-build}
tidy=$(command -v clang-tidy || command -v clang-tidy-14 || true)
if [ -z "$tidy" ]; then
  echo "naming-check: clang-tidy is not installed (apt-get install clang-tidy)" >&2
  exit 1
fi
if [ ! -f "$build/compile_commands.json" ]; then
  echo "naming-check: no $build/compile_commands.json; configure the build first" >&2
  exit 1
fi
files=$(git ls-files 'engine/*.cpp' 'formats/*.cpp' 'converter/*.cpp' 'cli/*.cpp')
# Two at a time; any name off the rule fails the check with its file, line and fix.
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if printf '%s\n' $files | xargs -P 2 -n 4 "$tidy" -p "$build" --quiet >"$log" 2>&1; then
  echo "naming: $(echo "$files" | wc -w) files follow the rule"
else
  grep -E -A3 'error:' "$log" >&2
  exit 1
fi
