#!/bin/bash
# Installs what the program needs, builds it, and starts KRV_GUI together with
# two simulated drives, all in one private network namespace: the drives answer
# on 127.0.0.1:502 and 127.0.0.2:502 and hear the scan broadcast on lo; nothing
# leaves the namespace. In the program: "Update", select adapter "lo",
# "Select" (it scans), pick a drive, "Connect"; or "Offline Mode".
#
#   bash scripts/demo.sh            (needs a display: X11)
#   xvfb-run -a -s "-screen 0 1600x1200x24" bash scripts/demo.sh   (no display)
#
# Environment: BUILD (build folder, default build/release).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
BUILD=${BUILD:-build/release}

if [ "${1:-}" = "--in-namespace" ]; then
  # Second stage, inside the namespace.
  BIN=$2
  ip link set lo up
  SIM_LOG=$(mktemp)
  # Drive 1 keeps other limits for "Pole pairs" on its second axis: a parameter
  # file saved from it and loaded back lists that line in the error window.
  "$BIN/krv_drive_sim" --drives 2 --definitions "$BIN/Def_Parameters.par" \
    --differing-limits 1 "Pole pairs" > "$SIM_LOG" 2>&1 &
  SIM=$!
  trap 'kill "$SIM" 2>/dev/null; wait "$SIM" 2>/dev/null || true; rm -f "$SIM_LOG"' EXIT
  # Wait until the drives say where they listen (at most 10 s).
  for _ in $(seq 100); do
    grep -q "broadcast" "$SIM_LOG" && break
    kill -0 "$SIM" 2>/dev/null || break
    sleep 0.1
  done
  cat "$SIM_LOG"
  grep -q "broadcast" "$SIM_LOG" || { echo "demo: the simulated drives did not start" >&2; exit 1; }
  echo "demo: two simulated drives answer on 127.0.0.1 and 127.0.0.2 (adapter lo)"
  status=0
  QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-xcb} "$BIN/KRV_GUI" || status=$?
  echo "demo: KRV_GUI ended with status $status"
  exit "$status"
fi

bash scripts/install_deps.sh
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$BUILD" --target KRV_GUI krv_drive_sim KRL_Comm_Int_x64 krv_language_files
case "$BUILD" in /*) BIN=$BUILD/bin ;; *) BIN=$ROOT/$BUILD/bin ;; esac

# The build placed the default language file next to the program.
[ -f "$BIN/Language/English.lang" ] || { echo "demo: $BIN/Language/English.lang is missing" >&2; exit 1; }

if [ -z "${DISPLAY:-}" ]; then
  cat >&2 <<MSG
demo: there is no display (DISPLAY is not set), so the program's window cannot be shown.
demo: everything is built; run it under a virtual X server instead:
demo:     xvfb-run -a -s "-screen 0 1600x1200x24" bash scripts/demo.sh
MSG
  exit 2
fi
case "$DISPLAY" in
  :*|unix:*) ;;
  *) echo "demo: DISPLAY=$DISPLAY is a network display, which the private network namespace cannot reach;" \
          "use a local display or xvfb-run (see the top of scripts/demo.sh)" >&2; exit 2 ;;
esac

# One private network namespace for the drives and the program.
if [ "$(id -u)" = 0 ]; then
  exec unshare --net -- bash "$0" --in-namespace "$BIN"
else
  exec unshare -rn -- bash "$0" --in-namespace "$BIN"
fi
