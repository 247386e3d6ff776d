#!/bin/bash
# The demo builds with KRV_JOBS jobs and checks the number as scripts/test.sh
# does. The real script runs in a copy of its folder, inside the given work
# folder, with stand-ins: a package installer that installs nothing and a
# cmake that records its command lines and ends the demo at the build.
#
#   bash test_demo_jobs.sh <source folder> <work folder>
set -euo pipefail
SOURCE=$1
WORK=$2
rm -rf "$WORK"
mkdir -p "$WORK/tree/scripts" "$WORK/tools"
cp "$SOURCE/scripts/demo.sh" "$WORK/tree/scripts/demo.sh"
printf '#!/bin/bash\nexit 0\n' > "$WORK/tree/scripts/install_deps.sh"
LOG=$WORK/cmake.log
cat > "$WORK/tools/cmake" <<STAND_IN
#!/bin/bash
printf '%s\n' "\$*" >> "$LOG"
[ "\${1:-}" = --build ] && exit 42
exit 0
STAND_IN
chmod +x "$WORK/tools/cmake"

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# Runs the demo with KRV_JOBS as given ("-" leaves it unset); sets status,
# err (its standard error) and build (the build command line, if any).
run_demo() {
  : > "$LOG"
  status=0
  if [ "$1" = - ]; then
    err=$(env -u KRV_JOBS PATH="$WORK/tools:$PATH" bash "$WORK/tree/scripts/demo.sh" 2>&1 >/dev/null) || status=$?
  else
    err=$(KRV_JOBS=$1 PATH="$WORK/tools:$PATH" bash "$WORK/tree/scripts/demo.sh" 2>&1 >/dev/null) || status=$?
  fi
  build=$(grep -e '^--build' "$LOG" || true)
}

# The number of jobs given, and every processor without it.
for case in "3:3" "12:12" "-:$(nproc)"; do
  jobs=${case%%:*} expected=${case#*:}
  run_demo "$jobs"
  [ "$status" = 42 ] || fail "KRV_JOBS=$jobs: the demo ended with $status before its build: $err"
  [ "$build" = "--build build/release -j $expected --target KRV_GUI krv_drive_sim KRL_Comm_Int_x64 krv_language_files" ] ||
    fail "KRV_JOBS=$jobs: build command line '$build', expected $expected jobs"
done

# Anything but a positive number is refused before anything is installed or built.
for jobs in abc 0 -2 "4 4" 3x; do
  run_demo "$jobs"
  [ "$status" = 2 ] || fail "KRV_JOBS='$jobs': status $status, expected 2"
  [ "$err" = "KRV_JOBS must be a positive number, not '$jobs'" ] || fail "KRV_JOBS='$jobs': message '$err'"
  [ ! -s "$LOG" ] || fail "KRV_JOBS='$jobs': cmake ran: $(cat "$LOG")"
done

[ "$failures" = 0 ] && echo "demo build jobs: all cases passed"
exit $((failures > 0))
