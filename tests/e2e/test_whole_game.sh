# Plays a whole game as a player would (intro, title, walk-on, sprint, result, title again), and quits from the title.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"

require_generated_files
start_xvfb

note "a whole game"
start_at_title whole-game
expect_no_trace
hold_key space
wait_for_trace 1 30
note "walk-on started"
wait_for_trace 721 90
sleep 0.5
expect_walk_on_traces 1

sprint_to_finish
note "finish seen $SPRINT_MS ms after tapping began"
wait_for_screen result 30 result_blacked_out
hold_key space
wait_for_screen title-again 30 is_title 0
hold_key Escape
expect_exit 0 20
expect_walk_on_traces 1

note "Esc on the title"
start_at_title esc-on-title
hold_key Escape
expect_exit 0 20
expect_no_trace
echo "PASS"
