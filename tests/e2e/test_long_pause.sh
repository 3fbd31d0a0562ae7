# Checks that after a long pause (the game stopped, then continued) at most two seconds of missed ticks are run at once.
# labels: faults
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"

PAUSE_SECONDS=10  # 300 ticks, far over the 60 that are kept
BACKLOG_KEPT=60
ROUNDS=${TAPSPRINT_PAUSE_ROUNDS:-3}

require_generated_files
start_xvfb

for ((round = 1; round <= ROUNDS; round++)); do
  name="pause-$round"
  reach_screen "$name" race
  pid=$(game_process)
  [ -n "$pid" ] || fail "$name: cannot find the game's process"
  kill -s STOP "$pid"
  sleep 0.2  # a trace line written as the signal came is on stdout by now
  before=$(trace_lines)
  sleep "$PAUSE_SECONDS"
  kill -s CONT "$pid"
  resumed_ms=$(now_ms)
  # Wait until the kept backlog has been worked off, then compare with the time that passed.
  wait_for_trace $((before + BACKLOG_KEPT)) 30
  elapsed_ms=$(($(now_ms) - resumed_ms))
  ran=$(($(trace_lines) - before))
  # Ticks that may have run: the kept backlog; a backlog the game had not worked off yet when
  # it was stopped (a loaded machine holds it up now and then), which it may finish before the
  # timer notices the pause, itself at most the kept length; every tick of the time since the
  # game went on; and a few for rounding. Without the cut, 300 or more would run.
  allowed=$((2 * BACKLOG_KEPT + elapsed_ms * 30 / 1000 + 5))
  ((ran <= allowed)) ||
    fail "$name: $ran walk-on ticks ran within $elapsed_ms ms of a $PAUSE_SECONDS s pause; at most $allowed may"
  note "$name: $ran walk-on ticks within $elapsed_ms ms after a $PAUSE_SECONDS s pause (at most $allowed)"
  wait_for_trace 721 60
  hold_key Escape
  expect_exit 0 30
  seq 1 721 | diff -q - <(grep '^[0-9]\+$' "$GAME_OUT") >/dev/null ||
    fail "$name: the walk-on trace is not 1..721 in order"
done
echo "PASS"
