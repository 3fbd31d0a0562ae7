# Checks that the game ends promptly with status 1 and one line on standard error when its X server goes away, on every screen, every time.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"

ROUNDS=${TAPSPRINT_LOST_DISPLAY_ROUNDS:-7}

require_generated_files

# The X server is ended as a logout does (SIGTERM) or as a crash does (SIGKILL), in turn.
slowest=0
runs=0
for ((round = 1; round <= ROUNDS; round++)); do
  for screen in intro title race; do
    how=$([ $((runs % 2)) -eq 0 ] && echo TERM || echo KILL)
    name="xvfb-$how-$screen-$round"
    start_xvfb
    reach_screen "$name" "$screen"
    pid=$(game_process)
    [ -n "$pid" ] || fail "$name: cannot find the game's process"
    kill -s "$how" "$XVFB_PID"
    wait "$XVFB_PID" 2>/dev/null || true
    XVFB_PID=""
    took=$(gone_ms "$pid" 20)
    expect_exit 1 5
    said=$(game_errors)
    [ "$(wc -l <<<"$said")" -eq 1 ] && grep -qi 'display' <<<"$said" ||
      fail "$name: standard error is not one line about the display: $said"
    note "$name: status 1, gone $took ms after the X server; said: $said"
    ((took <= slowest)) || slowest=$took
    runs=$((runs + 1))
  done
done
note "$runs runs; the slowest game was gone $slowest ms after its X server"
echo "PASS"
