# Checks that the game ends promptly with status 1 and one line on standard error when its X server goes away, on every screen, every time.
# labels: faults
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"

ROUNDS=${TAPSPRINT_LOST_DISPLAY_ROUNDS:-7}

require_generated_files

# end_display SIGNAL GAME_PID: ends the X server as a logout does (TERM) or as a crash does (KILL).
end_display() {
  kill -s "$1" "$XVFB_PID"
  wait "$XVFB_PID" 2>/dev/null || true
  XVFB_PID=""
}

runs=0
for ((round = 1; round <= ROUNDS; round++)); do
  for screen in intro title race; do
    how=$([ $((runs % 2)) -eq 0 ] && echo TERM || echo KILL)
    name="xvfb-$how-$screen-$round"
    start_xvfb
    # A game that is gone holds no sound device or any other file any more.
    fault_run "$name" "$screen" end_display "$how"
    [ "$GAME_STATUS" -eq 1 ] || fail "$name: status $GAME_STATUS instead of 1: $(game_errors)"
    said=$(game_errors)
    [ "$(wc -l <<<"$said")" -eq 1 ] && grep -qi 'display' <<<"$said" ||
      fail "$name: standard error is not one line about the display: $said"
    note "$name: status 1, gone $GONE_MS ms after the X server; said: $said"
    runs=$((runs + 1))
  done
done
note "$runs runs; the slowest game was gone $SLOWEST_MS ms after its X server"
echo "PASS"
