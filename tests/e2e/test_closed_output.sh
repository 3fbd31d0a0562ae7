# Checks that a closed or full standard output, or a closed standard error, neither ends nor stalls the game: the walk-on
# goes on and Esc still ends it.
# labels: faults
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"

require_generated_files
start_xvfb

READER_PID=""
stop_reader() {
  stop_process "$READER_PID"
  READER_PID=""
}
on_exit stop_reader

# walk_on_moves NAME: the walk-on picture changes over two seconds (the game is not stalled).
walk_on_moves() {
  local first second n
  first=$(screenshot "$1-a")
  sleep 2
  second=$(screenshot "$1-b")
  n=$(differing_pixels "$first" "$second")
  ((n > 0)) || fail "$1: the walk-on stood still for two seconds: the game is stalled (see $(viewable "$second"))"
}

# A wrapper that runs the game with standard error a pipe whose reader is gone before the game
# starts. SIGPIPE is put back to its default first, in case whatever runs this test ignores it.
CLOSED_ERROR_GAME="$E2E_WORK/closed-error-game"
cat >"$CLOSED_ERROR_GAME" <<EOF
#!/usr/bin/env python3
import os, signal
signal.signal(signal.SIGPIPE, signal.SIG_DFL)
reader, writer = os.pipe()
os.close(reader)
os.dup2(writer, 2)
os.execv("$GAME", ["$GAME"])
EOF
chmod +x "$CLOSED_ERROR_GAME"

for output in ${TAPSPRINT_OUTPUTS:-closed full closed_error}; do
  note "$output output"
  if [ "$output" = closed_error ]; then
    # A refused module: the game's one "music off" line goes into the closed standard error.
    dir=$(scratch_copy)
    printf 'not a module\n' >"$dir/xm/bgmusic.xm"
    GAME=$CLOSED_ERROR_GAME start_game "$output" "$dir"
  else
    fifo="$E2E_WORK/$output.fifo"
    mkfifo "$fifo"
    if [ "$output" = closed ]; then
      # The reader takes the first ten bytes and goes, as `| head -c 10` does.
      head -c 10 <"$fifo" >"$E2E_WORK/$output.read" &
      READER_PID=$!
    else
      # A reader that never reads, and a pipe filled to the brim before the game writes.
      sleep 600 <"$fifo" &
      READER_PID=$!
      head -c 65536 /dev/zero >"$fifo"
      if timeout 1 sh -c 'printf x >"$1"' sh "$fifo"; then
        fail "the pipe still takes bytes after 64 KiB; this test cannot fill it"
      fi
    fi
    GAME_STDOUT=$fifo start_game "$output" "$TAPSPRINT_BUILD"
  fi
  # The intro ends by itself; a Space on it could come late on a loaded machine and start a race.
  wait_for_screen "$output-title" 60 is_title 0
  hold_key space
  # The walk-on writes a line on every tick: 3 s are 90 ticks, far past the ten bytes (five
  # lines) the closed reader takes or the first line into the full pipe, even at a third of the
  # game's speed on a loaded machine; the game's stdout cannot be watched here (it is the pipe).
  sleep 3
  game_running || fail "the game ended during the walk-on ($output output): $(game_errors)"
  walk_on_moves "$output-walk-on"
  hold_key Escape
  expect_exit 0 20
  if [ "$output" = closed ]; then
    [ "$(cat "$E2E_WORK/$output.read")" = "$(printf '1\n2\n3\n4\n5\n')" ] ||
      fail "the reader did not get the start of the walk-on trace: $(od -c "$E2E_WORK/$output.read" | head -3)"
  fi
  stop_reader
done
echo "PASS"
