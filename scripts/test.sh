#!/bin/bash
# Installs what the build needs, builds, and runs every test:
#   1. a -Werror build and the whole suite,
#   2. the whole suite again under AddressSanitizer + UndefinedBehaviorSanitizer,
#   3. the thread tests under ThreadSanitizer,
#   4. each fuzzer for a bounded time.
# Every test that opens a socket runs in a private network namespace of its own.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
JOBS=$(nproc)
FUZZ_SECONDS=${FUZZ_SECONDS:-60}

bash scripts/install_deps.sh

step() { echo; echo "=== $* ==="; }

# Runs ctest in a build folder and adds its count to the total.
TOTAL=0
run_ctest() {
  local dir=$1; shift
  local log
  log=$(mktemp)
  (cd "$dir" && ctest --output-on-failure -j "$JOBS" "$@") 2>&1 | tee "$log"
  local rc=${PIPESTATUS[0]}
  local n
  n=$(sed -n 's/.*tests passed, 0 tests failed out of \([0-9]*\).*/\1/p' "$log" | tail -n 1)
  rm -f "$log"
  [ "$rc" = 0 ] || exit "$rc"
  TOTAL=$((TOTAL + ${n:-0}))
}

step "build (warnings are errors)"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKRV_WERROR=ON
cmake --build build/release -j "$JOBS"
step "tests"
run_ctest build/release

step "build with AddressSanitizer + UndefinedBehaviorSanitizer"
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKRV_WERROR=ON \
      -DKRV_SANITIZE="address;undefined" -DKRV_BUILD_BENCH=OFF
cmake --build build/asan -j "$JOBS"
step "tests under AddressSanitizer + UndefinedBehaviorSanitizer"
ASAN_OPTIONS=detect_leaks=1 run_ctest build/asan

step "build with ThreadSanitizer"
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKRV_WERROR=ON \
      -DKRV_SANITIZE=thread -DKRV_BUILD_BENCH=OFF
cmake --build build/tsan -j "$JOBS"
step "thread tests under ThreadSanitizer"
TSAN_OPTIONS=halt_on_error=1 run_ctest build/tsan -L threads

step "fuzzers (${FUZZ_SECONDS} s each)"
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKRV_BUILD_FUZZ=ON \
      -DKRV_BUILD_GUI=OFF -DKRV_BUILD_BENCH=OFF
cmake --build build/fuzz -j "$JOBS" --target fuzzers
for f in build/fuzz/bin/fuzz_*; do
  [ -x "$f" ] || continue
  corpus=build/fuzz/corpus/$(basename "$f"); mkdir -p "$corpus"
  echo "--- $(basename "$f")"
  "$f" -max_total_time="$FUZZ_SECONDS" -print_final_stats=1 "$corpus" 2>&1 | tail -n 12
done

echo
echo "all test stages passed"
echo "tests: $TOTAL passed, 0 failed"
