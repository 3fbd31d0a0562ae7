# Checks that Ctrl+C, kill and logout (SIGINT, SIGTERM, SIGHUP) end the game as Esc does, on every screen, every time.
# labels: faults
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"

# Each signal on each screen in turn, 21 runs: a fault that shows once in ten tries needs many.
RUNS=${TAPSPRINT_SIGNAL_RUNS:-21}
SCREENS=(intro title race)
SIGNALS=(INT TERM HUP)

require_generated_files
start_xvfb

for ((runs = 0; runs < RUNS; runs++)); do
  screen=${SCREENS[runs % 3]}
  signal=${SIGNALS[(runs / 3) % 3]}
  name="$signal-$screen-$runs"
  fault_run "$name" "$screen" kill -s "$signal"
  [ "$GAME_STATUS" -eq 0 ] || fail "$name: status $GAME_STATUS instead of 0: $(game_errors)"
  [ -z "$(game_errors)" ] || fail "$name: the game wrote to standard error: $(game_errors)"
  expect_display_released
  note "$name: status 0, ended $GONE_MS ms after the signal"
done
note "$runs runs; the slowest ended $SLOWEST_MS ms after its signal"
echo "PASS"
