#!/bin/bash
# Installs what the build needs, builds, and runs every test:
#   1. a -Werror build and the whole suite,
#   2. the whole suite again under AddressSanitizer + UndefinedBehaviorSanitizer,
#   3. the thread tests under ThreadSanitizer (only they are built there),
#   4. each fuzzer for a bounded time (as many at once as there are jobs).
# Every test that opens a socket runs in a private network namespace of its own.
#
# Environment:
#   KRV_JOBS      build and test jobs (default: the number of processors)
#   FUZZ_SECONDS  run time of each fuzzer in seconds (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
JOBS=${KRV_JOBS:-$(nproc)}
FUZZ_SECONDS=${FUZZ_SECONDS:-60}
case "$JOBS" in '' | *[!0-9]* | 0) echo "KRV_JOBS must be a positive number, not '$JOBS'" >&2; exit 2 ;; esac
case "$FUZZ_SECONDS" in '' | *[!0-9]* | 0) echo "FUZZ_SECONDS must be a positive number, not '$FUZZ_SECONDS'" >&2; exit 2 ;; esac

if [ "$(id -u)" != 0 ]; then
  echo "Not running as root: missing Debian packages are installed with sudo (scripts/install_deps.sh), which may"
  echo "ask for your password; without sudo, the script says how to install them as root. The tests that open"
  echo "sockets run in user namespaces (unshare -rn), which the kernel must allow to users who are not root."
fi
echo "Building and testing with $JOBS jobs (set KRV_JOBS to change)."
bash scripts/install_deps.sh

step() { echo; echo "=== $* ($((SECONDS / 60)) min $((SECONDS % 60)) s so far) ==="; }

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

# The builds carry line tables only (-g1): enough for the stack traces of a
# failing test or a sanitizer's report, and much less to compile and link
# than full debug info.
step "build (warnings are errors)"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
      -DKRV_WERROR=ON
cmake --build build/release -j "$JOBS"
step "tests"
run_ctest build/release

step "build with AddressSanitizer + UndefinedBehaviorSanitizer"
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DKRV_WERROR=ON \
      -DKRV_SANITIZE="address;undefined" -DKRV_BUILD_BENCH=OFF
cmake --build build/asan -j "$JOBS"
step "tests under AddressSanitizer + UndefinedBehaviorSanitizer"
ASAN_OPTIONS=detect_leaks=1 run_ctest build/asan

step "build with ThreadSanitizer"
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DKRV_WERROR=ON \
      -DKRV_SANITIZE=thread -DKRV_BUILD_BENCH=OFF
# Only the thread tests run here: only they and what they start are built.
cmake --build build/tsan -j "$JOBS" --target thread_tests
step "thread tests under ThreadSanitizer"
TSAN_OPTIONS=halt_on_error=1 run_ctest build/tsan -L threads

step "build the fuzzers"
# Without the Qt program: the fuzz targets build the QtCore logic they test themselves.
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DKRV_BUILD_FUZZ=ON \
      -DKRV_BUILD_GUI=OFF -DKRV_BUILD_BENCH=OFF
cmake --build build/fuzz -j "$JOBS" --target fuzzers
fuzzers=()
for f in build/fuzz/bin/fuzz_*; do [ -x "$f" ] && fuzzers+=("$f"); done
# Each fuzzer runs for FUZZ_SECONDS on a processor of its own, JOBS at a time;
# their results are shown in order once all have run.
step "fuzzers: ${#fuzzers[@]} targets, ${FUZZ_SECONDS} s each, $JOBS at a time, about $(( (${#fuzzers[@]} + JOBS - 1) / JOBS * FUZZ_SECONDS )) s (set FUZZ_SECONDS to change)"
fuzz_logs=$(mktemp -d)
run_fuzzer() {
  local f=$1 name corpus seeds=() dict=() rc=0
  name=$(basename "$f")
  corpus=build/fuzz/corpus/$name; mkdir -p "$corpus"
  [ -d "fuzz/corpus/$name" ] && seeds=("fuzz/corpus/$name")
  [ -f "fuzz/$name.dict" ] && dict=("-dict=fuzz/$name.dict")
  "$f" -max_total_time="$FUZZ_SECONDS" -print_final_stats=1 -artifact_prefix="build/fuzz/$name-" "${dict[@]}" \
       "$corpus" "${seeds[@]}" >"$fuzz_logs/$name.log" 2>&1 || rc=$?
  echo "$rc" >"$fuzz_logs/$name.rc"
}
running=0
for f in "${fuzzers[@]}"; do
  if [ "$running" -ge "$JOBS" ]; then wait -n || true; running=$((running - 1)); fi
  run_fuzzer "$f" &
  running=$((running + 1))
done
wait
failed=0
for f in "${fuzzers[@]}"; do
  name=$(basename "$f")
  echo "--- $name"
  rc=$(cat "$fuzz_logs/$name.rc")
  if [ "$rc" != 0 ]; then
    tail -n 60 "$fuzz_logs/$name.log"
    echo "$name failed; the input is kept as build/fuzz/$name-*" >&2
    [ "$failed" != 0 ] || failed=$rc
  else
    grep -E '^(Done|stat::)' "$fuzz_logs/$name.log"
  fi
done
rm -rf "$fuzz_logs"
[ "$failed" = 0 ] || exit "$failed"

echo
echo "all test stages passed in $((SECONDS / 60)) min $((SECONDS % 60)) s"
echo "The count below is of test programs (one CTest entry each, every stage; each program runs many test cases);"
echo "the fuzzers are not counted."
echo "tests: $TOTAL passed, 0 failed"
