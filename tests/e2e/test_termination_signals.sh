# Checks that Ctrl+C, kill and logout (SIGINT, SIGTERM, SIGHUP) end the game as Esc does, on every screen, every time.
# labels: faults
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"

# ended_as_esc NAME SIGNAL: status 0 and nothing on standard error, as after Esc.
ended_as_esc() {
  [ "$GAME_STATUS" -eq 0 ] || fail "$1: status $GAME_STATUS instead of 0: $(game_errors)"
  [ -z "$(game_errors)" ] || fail "$1: the game wrote to standard error: $(game_errors)"
}

# Each signal on each screen in turn, 21 runs: a fault that shows once in ten tries needs many.
signal_runs "${TAPSPRINT_SIGNAL_RUNS:-21}" ended_as_esc INT TERM HUP
echo "PASS"
