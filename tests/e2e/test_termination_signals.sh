# Checks that Ctrl+C, kill and logout (SIGINT, SIGTERM, SIGHUP) end the game as Esc does, on every screen, every time.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"

# Each signal on each screen this many times; a fault that shows once in ten tries needs many.
ROUNDS=${TAPSPRINT_SIGNAL_ROUNDS:-3}

require_generated_files
start_xvfb

runs=0
for ((round = 1; round <= ROUNDS; round++)); do
  for screen in intro title race; do
    for signal in INT TERM HUP; do
      name="$signal-$screen-$round"
      fault_run "$name" "$screen" kill -s "$signal"
      [ "$GAME_STATUS" -eq 0 ] || fail "$name: status $GAME_STATUS instead of 0: $(game_errors)"
      [ -z "$(game_errors)" ] || fail "$name: the game wrote to standard error: $(game_errors)"
      expect_display_released
      note "$name: status 0, ended $GONE_MS ms after the signal"
      runs=$((runs + 1))
    done
  done
done
note "$runs runs; the slowest ended $SLOWEST_MS ms after its signal"
echo "PASS"
