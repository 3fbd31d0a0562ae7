# Checks that a crash signal (SIGSEGV, SIGFPE, SIGBUS, SIGILL, SIGABRT, SIGQUIT) on any screen ends the game at once, never a hang.
# labels: faults
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"

# No core files in the build folder, whatever the machine's core settings.
ulimit -c 0

# died_of NAME SIGNAL: the timeout wrapper passes the signal on, so the status is the shell's 128 + signal number.
died_of() {
  local expected=$((128 + $(kill -l "$2")))
  [ "$GAME_STATUS" -eq "$expected" ] || fail "$1: status $GAME_STATUS instead of $expected (SIG$2)"
}

# Every signal on each screen in turn, then SIGSEGV once more on each: 21 runs.
signal_runs "${TAPSPRINT_CRASH_RUNS:-21}" died_of SEGV FPE BUS ILL ABRT QUIT
echo "PASS"
