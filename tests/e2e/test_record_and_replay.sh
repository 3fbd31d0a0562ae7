# Records a whole game played with real keys (auto-repeat on, as desktops have it) and replays the record: the replay
# brings every event the record holds on its tick (the screens' ends, the walk-on's end, the finish, Esc), status 0.
# labels: smoke
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"

require_generated_files
start_xvfb repeat
record="$E2E_WORK/game.replay"

note "a game played and recorded"
GAME_ARGS=(--record "$record")
start_at_title recorded
hold_key space
wait_for_trace 721 90
sprint_to_finish
wait_for_screen result 30 result_blacked_out
hold_key Escape
expect_exit 0 20
expect_walk_on_traces 1
cp "$GAME_OUT" "$E2E_WORK/recorded-trace"
for event in "intro ends" "title ends" "walk-on ends" "finish" "quit" "race ends"; do
  grep -qx "= $event" "$record" || fail "the record does not hold \"= $event\": $(grep '^=' "$record" | tr '\n' ' ')"
done
note "record: $(grep -vc '^#' "$record") lines, $(grep -c '^=' "$record") events"

note "the record replayed"
GAME_ARGS=(--replay "$record")
start_game replayed "$TAPSPRINT_BUILD"
wait_for_window 60
expect_exit 0 120
expect_walk_on_traces 1
echo "PASS"
