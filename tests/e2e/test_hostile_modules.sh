# End-to-end: a broken or hostile xm/bgmusic.xm only silences the game: the game starts, memory stays small,
# one line on standard error names the file and the fault, no message box, and Esc still ends the game with status 0.
#
# One module per fault class, each run REPEATS times (default 2): BPM 0 and 256 (the player divides by the BPM's
# low byte), a sample declared longer than the file (the reader allocates and fills it), a note-off naming
# instrument 0 or a missing one (the player reads past its instrument table), a last cell running past its
# pattern's data, a FIFO (opening it would block) and a file larger than the size cap; a missing module silences the
# game without a line. CASES="bpm0 fifo" runs only those.
# labels: faults audio
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"

REPEATS=${REPEATS:-2}
# A module that stalls the start-up (a FIFO opened for reading blocks for ever) or eats memory is caught by
# the time-out of the wait for the first picture and by the memory peak; the time the intro took is reported.
MAX_PEAK_RSS_KB=$((200 * 1024))

require_generated_files
[ -x "$TAPSPRINT_BUILD/tests/xm_fixture" ] || fail "the build has no tests/xm_fixture"
start_xvfb

# write_module PATH CLASS: the tests' tiny module (tests/support/xm_fixture.h) with one fault of
# CLASS (or none for "good"), 2 channels.
write_module() {
  "$TAPSPRINT_BUILD/tests/xm_fixture" "$1" "$2" || fail "cannot write a $2 module"
}

# run_case NAME EXPECTED: the game with the module in place shows the intro (or the title after it), keeps its memory small,
# printed the one line "tapsprint: music off: xm/bgmusic.xm EXPECTED" (none if EXPECTED is empty) and quits on Esc.
run_case() {
  local name=$1 expected=$2 dir=$3 started seen game rss lines
  started=$(now_ms)
  start_game "$name" "$dir"
  wait_for_intro "$name" || note "$name: the intro had ended before a screenshot saw it (slow machine)"
  seen=$((LAST_SHOT_MS - started))
  game=$(pgrep -P "$GAME_PID" | head -n 1 || true)
  [ -n "$game" ] || fail "$name: cannot find the game's process"
  rss=$(awk '/^VmHWM:/ {print $2}' "/proc/$game/status")
  expect_no_message_box
  hold_key Escape
  expect_exit 0 20
  ((rss < MAX_PEAK_RSS_KB)) || fail "$name: the game's memory peaked at $((rss / 1024)) MB"
  lines=$(grep -c 'music off' "$GAME_ERR" || true)
  if [ -z "$expected" ]; then
    [ "$lines" -eq 0 ] || fail "$name: expected no refusal line, found: $(grep 'music off' "$GAME_ERR")"
  else
    [ "$lines" -eq 1 ] || fail "$name: expected one refusal line on stderr, found $lines: $(grep -v '^ALSA' "$GAME_ERR" | head -n 5)"
    grep -qxF "tapsprint: music off: xm/bgmusic.xm $expected" "$GAME_ERR" ||
      fail "$name: the refusal line is '$(grep 'music off' "$GAME_ERR")', expected '... xm/bgmusic.xm $expected'"
  fi
  note "$name: first picture seen after $seen ms, memory peak $((rss / 1024)) MB, ${expected:-no refusal}"
}

# Every case: NAME|EXPECTED PHRASE (the good module first: no line).
cases=(
  "good|"
  "bpm0|has BPM 0, outside 1-255"
  "bpm256|has BPM 256, outside 1-255"
  "sample_past_file|has instrument 1 with samples longer than the rest of the file (2147483632 bytes declared, 256 present)"
  "noteoff_instrument0|has pattern 0 with a note-off naming instrument 0 in row 1"
  "noteoff_missing_instrument|has pattern 0 with a note-off naming instrument 200 of 1 in row 1"
  "cell_past_data|has pattern 0 with a cell in row 1 running past its data"
  "fifo|is not a regular file"
  "too_large|is larger than 16 MB"
  "missing|"
)
for ((round = 1; round <= REPEATS; round++)); do
  for entry in "${cases[@]}"; do
    name=${entry%%|*} expected=${entry#*|}
    [ -z "${CASES:-}" ] || [[ " $CASES " == *" $name "* ]] || continue
    dir=$(scratch_copy)
    rm -f "$dir/xm/bgmusic.xm"
    case "$name" in
      missing) ;;
      fifo) mkfifo "$dir/xm/bgmusic.xm" ;;
      too_large) write_module "$dir/xm/bgmusic.xm" good && truncate -s 17M "$dir/xm/bgmusic.xm" ;;
      *) write_module "$dir/xm/bgmusic.xm" "$name" ;;
    esac
    run_case "$name-$round" "$expected" "$dir"
    rm -rf "$dir"
  done
done
echo "PASS"
