#!/bin/bash
# Installs what the program needs, builds it, and starts KRV_GUI together with
# two simulated drives, all in one private network namespace: the drives answer
# on 127.0.0.1:502 and 127.0.0.2:502 and hear the scan broadcast on lo; nothing
# leaves the namespace. In the program: "Update", select adapter "lo",
# "Select" (it scans), pick a drive, "Connect"; or "Offline Mode".
#
#   bash scripts/demo.sh            (needs a display: X11)
#   xvfb-run -a -s "-screen 0 1600x1200x24" bash scripts/demo.sh   (no display)
#   bash scripts/demo.sh 31415926   (arguments go to the program: here the
#                                    demo's access code A, production page)
#
# The program's installation file (KRV_Install.ini beside it) gets the demo's
# own access codes (stored as salted PBKDF2-SHA256 records) and archive
# passwords, each section only when the file does not have it yet.
#
# Environment: BUILD (build folder, default build/release), KRV_JOBS (build
# jobs, default: the number of processors).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
BUILD=${BUILD:-build/release}

if [ "${1:-}" = "--in-namespace" ]; then
  # Second stage, inside the namespace.
  BIN=$2
  shift 2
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
  echo "demo: once connected: \"Device memory\" saves to and loads from flash or card, loads the factory"
  echo "demo: defaults and restarts the drive; \"Servis Motion\" jogs, positions, cycles and gears the axes;"
  echo "demo: F12 (or the panic button) stops both axes"
  status=0
  QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-xcb} "$BIN/KRV_GUI" "$@" || status=$?
  echo "demo: KRV_GUI ended with status $status"
  exit "$status"
fi

JOBS=${KRV_JOBS:-$(nproc)}
case "$JOBS" in '' | *[!0-9]* | 0) echo "KRV_JOBS must be a positive number, not '$JOBS'" >&2; exit 2 ;; esac
echo "demo: building with $JOBS jobs (set KRV_JOBS to change)"
bash scripts/install_deps.sh
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$BUILD" -j "$JOBS" --target KRV_GUI krv_drive_sim KRL_Comm_Int_x64 krv_language_files
case "$BUILD" in /*) BIN=$BUILD/bin ;; *) BIN=$ROOT/$BUILD/bin ;; esac

# The build placed the default language file next to the program.
[ -f "$BIN/Language/English.lang" ] || { echo "demo: $BIN/Language/English.lang is missing" >&2; exit 1; }

# The demo's production access codes in the installation file beside the
# program (made once, readable by this user only), kept as salted PBKDF2-SHA256
# records: A opens both production panels, B the serial number only, C the
# user code only.
DEMO_CODE_A=31415926
DEMO_CODE_B=27182818
DEMO_CODE_C=16180339
INSTALL=$BIN/KRV_Install.ini
DEMO_CODES_MARK="; access codes of scripts/demo.sh"
# An earlier demo kept its codes as bare SHA-256 digests, which the program
# refuses now: those lines are made anew.
if grep -qF "$DEMO_CODES_MARK" "$INSTALL" 2>/dev/null && ! grep -q '^Access_Code_A=pbkdf2-sha256\$' "$INSTALL"; then
  sed -i '/^\[Production\]/,/^Access_Code_C=/d' "$INSTALL"
fi
if ! grep -qi '^\[Production\]' "$INSTALL" 2>/dev/null; then
  # The code goes in on standard input, never on a command line.
  record() {
    printf '%s' "$1" | python3 -c 'import base64, hashlib, os, sys
salt = os.urandom(16)
digest = hashlib.pbkdf2_hmac("sha256", sys.stdin.buffer.read(), salt, 600000)
print("pbkdf2-sha256$600000$" + base64.b64encode(salt).decode() + "$" + base64.b64encode(digest).decode())'
  }
  (umask 077; printf '[Production]\n%s\nAccess_Code_A=%s\nAccess_Code_B=%s\nAccess_Code_C=%s\n' "$DEMO_CODES_MARK" \
     "$(record "$DEMO_CODE_A")" "$(record "$DEMO_CODE_B")" "$(record "$DEMO_CODE_C")" >> "$INSTALL")
fi
if grep -qF "$DEMO_CODES_MARK" "$INSTALL"; then
  echo "demo: the production page opens with an access code on the command line:"
  echo "demo:     bash scripts/demo.sh $DEMO_CODE_A    (code A: serial number and user code)"
  echo "demo:     bash scripts/demo.sh $DEMO_CODE_B    (code B: serial number only)"
  echo "demo:     bash scripts/demo.sh $DEMO_CODE_C    (code C: user code only)"
else
  echo "demo: $INSTALL holds access codes that are not the demo's: they open the production page"
fi

# Firmware and user program for the demo's drives: the demo's own archive
# passwords in the installation file beside the program (made once, readable
# by this user only; never on a command line), a firmware package for the
# drives' type made with them, and a user program to upload.
INSTALL=$BIN/KRV_Install.ini
if ! grep -qi '^\[Firmware\]' "$INSTALL" 2>/dev/null; then
  # head closes the pipe early: tr's broken pipe is no failure of the demo.
  pw() { tr -dc 'A-Za-z0-9' < /dev/urandom | head -c "$1" || true; }
  PW1=$(pw 18); PW2=$(pw 16)
  (umask 077; printf '[Firmware]\nArchive_Password_1=%s\nArchive_Password_2=%s\n' "$PW1" "$PW2" >> "$INSTALL")
fi
PW1=$(sed -n 's/^Archive_Password_1=//p' "$INSTALL" | head -n 1)
DEMO=$BIN/demo
mkdir -p "$DEMO"
FW_SRC=$(mktemp -d)
# An Intel HEX image: the family mark "KRVD -- " in its first data record, then
# 4,000 records of 32 bytes, the start address and the end record.
awk 'BEGIN {
  for (i = 32; i < 127; i++) code[sprintf("%c", i)] = i
  out(0, "KRVD -- demo firmware 3.21 (ours)")
  for (r = 0; r < 4000; r++) { s = ""; for (k = 0; k < 32; k++) s = s sprintf("%c", 33 + (r * 7 + k * 13) % 90); out(64 + 32 * r, s) }
  printf ":04000005080001CD21\r\n:00000001FF\r\n"
}
function out(address, text,    n, sum, line, i) {
  n = length(text); address %= 65536
  sum = n + int(address / 256) + address % 256
  line = sprintf(":%02X%04X00", n, address)
  for (i = 1; i <= n; i++) { line = line sprintf("%02X", code[substr(text, i, 1)]); sum += code[substr(text, i, 1)] }
  printf "%s%02X\r\n", line, (256 - sum % 256) % 256
}' > "$FW_SRC/KRVD_3_21.MCS"
printf '; drives this firmware is for: servo type | hardware version\r\nKRVD-*|0.0.4.*\r\n' > "$FW_SRC/KRVD_3_21.CPT"
rm -f "$DEMO/Demo_Firmware_3_21.KRVFW"
(cd "$FW_SRC" && printf '%s\n' "$PW1" | 7zz a -t7z -p -mhe=on -bd -bso0 -bsp0 -- "$DEMO/Demo_Firmware_3_21.KRVFW" \
   KRVD_3_21.MCS KRVD_3_21.CPT)
rm -rf "$FW_SRC"
head -c 6000 /dev/urandom > "$DEMO/Demo_User_Program.upg"
echo "demo: firmware package $DEMO/Demo_Firmware_3_21.KRVFW (tool bar: device memory > Upload firmware)"
echo "demo: user program $DEMO/Demo_User_Program.upg (User Program page: \"...\", Upload, Save to Memory, Start;"
echo "demo:   its messages on the Messages tab)"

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
  exec unshare --net -- bash "$0" --in-namespace "$BIN" "$@"
else
  exec unshare -rn -- bash "$0" --in-namespace "$BIN" "$@"
fi
