#!/bin/bash
# The package installer asks for root the way the user can give it: sudo for
# a user who is not root, apt-get itself for root, and, where a user who is
# not root has no sudo (a Debian installed with a root password), what to do
# instead of the shell's "sudo: command not found". The real script runs
# with a PATH of stand-ins only: a package query that says which packages
# are installed, an `id` that says who runs it, and an apt-get and a sudo
# that record their command lines and install nothing.
#
#   bash test_install_deps.sh <source folder> <work folder>
set -euo pipefail
SOURCE=$1
WORK=$2
rm -rf "$WORK"
mkdir -p "$WORK/tools"
LOG=$WORK/calls.log
stand_in() {
  printf '#!/bin/bash\n%s\n' "$2" > "$WORK/tools/$1"
  chmod +x "$WORK/tools/$1"
}
# Installed: every package but the one named in $WORK/missing.
stand_in dpkg-query "[ \"\${@: -1}\" = \"\$(< '$WORK/missing')\" ] || printf 'install ok installed'"
stand_in grep 'exec /bin/grep "$@"'
stand_in id "[ \"\$1\" = -u ] && echo \"\$(< '$WORK/uid')\" || echo tester"
stand_in apt-get "printf 'apt-get %s\\n' \"\$*\" >> '$LOG'"
SUDO_STAND_IN="printf 'sudo %s\\n' \"\$*\" >> '$LOG'"

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# Runs the installer as the user id given, with or without sudo, with only
# the package 7zip missing or none ("-"); sets status, err and calls.
run_install() {
  local uid=$1 sudo=$2 missing=$3
  echo "$uid" > "$WORK/uid"
  rm -f "$WORK/tools/sudo"
  [ "$sudo" = yes ] && stand_in sudo "$SUDO_STAND_IN"
  echo "$missing" > "$WORK/missing"
  : > "$LOG"
  status=0
  err=$(cd "$SOURCE" && PATH="$WORK/tools" /bin/bash scripts/install_deps.sh 2>&1 >/dev/null) || status=$?
  calls=$(< "$LOG")
}

run_install 1000 no 7zip
[ "$status" = 1 ] || fail "no sudo: status $status, expected 1: $err"
[ -z "$calls" ] || fail "no sudo: something ran: $calls"
expected="These Debian packages are missing: 7zip
Installing them needs root, and sudo is not installed. Install them as root, then run your
command again:
    su -c \"bash $SOURCE/scripts/install_deps.sh\"
or run your command as root, or install sudo as root (su -c \"apt-get install sudo\"), add
yourself to group sudo (su -c \"adduser tester sudo\") and log in again."
[ "$err" = "$expected" ] || fail "no sudo: message '$err'"

run_install 1000 yes 7zip
[ "$status" = 0 ] || fail "sudo: status $status: $err"
[ "$calls" = "sudo apt-get update -qq
sudo apt-get install -y --no-install-recommends 7zip" ] || fail "sudo: calls '$calls'"

run_install 0 no 7zip
[ "$status" = 0 ] || fail "root: status $status: $err"
[ "$calls" = "apt-get update -qq
apt-get install -y --no-install-recommends 7zip" ] || fail "root: calls '$calls'"

run_install 1000 no -
[ "$status" = 0 ] || fail "nothing missing: status $status: $err"
[ -z "$calls$err" ] || fail "nothing missing: calls '$calls', message '$err'"

[ "$failures" = 0 ] && echo "package installer: all cases passed"
exit $((failures > 0))
