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

# Steady fast tapping, in chunks of 70 taps (5 s), while the screen is watched for the
# finish; tapping stops soon after it, long before the result display accepts Space
# (from 160 ticks after the finish).
finished=""
started=$(now_ms)
for ((chunk = 1; chunk <= 12; chunk++)); do
  tap_fast 70
  while tapping; do
    if race_at_finish "$(screenshot race)"; then
      finished=yes
      break
    fi
    sleep 0.2
  done
  stop_tapping
  [ -z "$finished" ] || break
done
[ -n "$finished" ] || fail "the race did not reach the finish after 60 s of fast tapping: $CHECK_REASON"
note "finish seen $(($(now_ms) - started)) ms after tapping began"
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
