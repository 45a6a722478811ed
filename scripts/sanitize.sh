#!/usr/bin/env bash
# Builds the whole project in build-asan under AddressSanitizer and
# UndefinedBehaviorSanitizer (any report stops the test that made it) and runs the
# whole ctest suite there, window tests included (offscreen).
#
#   TORIXCRAFT_ASAN_BUILD  build folder (default build-asan)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

build=${TORIXCRAFT_ASAN_BUILD:-build-asan}
flags="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DCMAKE_MODULE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build "$build" -j 2

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# A test that hangs fails after five minutes instead of stopping the whole run.
ctest --test-dir "$build" --output-on-failure --timeout 300 -j 2
