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

step "build (warnings are errors)"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKRV_WERROR=ON
cmake --build build/release -j "$JOBS"
step "tests"
(cd build/release && ctest --output-on-failure -j "$JOBS")

step "build with AddressSanitizer + UndefinedBehaviorSanitizer"
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKRV_WERROR=ON \
      -DKRV_SANITIZE="address;undefined" -DKRV_BUILD_BENCH=OFF
cmake --build build/asan -j "$JOBS"
step "tests under AddressSanitizer + UndefinedBehaviorSanitizer"
(cd build/asan && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j "$JOBS")

step "build with ThreadSanitizer"
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKRV_WERROR=ON \
      -DKRV_SANITIZE=thread -DKRV_BUILD_BENCH=OFF
cmake --build build/tsan -j "$JOBS"
step "thread tests under ThreadSanitizer"
(cd build/tsan && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure -j "$JOBS" -L threads)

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
