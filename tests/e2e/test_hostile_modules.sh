# End-to-end: a broken or hostile xm/bgmusic.xm only silences the game: the intro comes at once, memory stays small,
# one line on standard error names the file and the fault, no message box, and Esc still ends the game with status 0.
#
# One module per fault class, each run REPEATS times (default 2): BPM 0 and 256 (the player divides by the BPM's
# low byte), a sample declared longer than the file (the reader allocates and fills it), a note-off naming
# instrument 0 or a missing one (the player reads past its instrument table), a last cell running past its
# pattern's data, a FIFO (opening it would block) and a file larger than the size cap; a missing module silences the
# game without a line. CASES="bpm0 fifo" runs only those.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"

REPEATS=${REPEATS:-2}
INTRO_SECONDS=8      # a stalled start-up took 15 s; a sound one shows the intro in about a second
MAX_PEAK_RSS_KB=$((200 * 1024))

require_generated_files
command -v python3 >/dev/null || fail "python3 is missing"
start_xvfb

# write_module PATH CLASS: a small module with one fault of CLASS (or none for "good"), 2 channels.
write_module() {
  python3 - "$1" "$2" <<'PYTHON'
import struct, sys
path, fault = sys.argv[1], sys.argv[2]
bpm = {"bpm0": 0, "bpm256": 256}.get(fault, 125)
# Row 0 plays C-4 on instrument 1; row 1 releases it with a note-off.
cells = bytes([0x83, 49, 1, 0x80, 0x81, 97, 0x80])
if fault == "noteoff_instrument0":
    cells = bytes([0x83, 49, 1, 0x80, 0x83, 97, 0, 0x80])
elif fault == "noteoff_missing_instrument":
    cells = bytes([0x83, 49, 1, 0x80, 0x83, 97, 200, 0x80])
elif fault == "cell_past_data":
    cells = bytes([0x83, 49, 1, 0x80, 0x80, 0x9f, 49])
out = b"Extended Module: " + b"hostile".ljust(20, b" ") + b"\x1a" + b"tapsprint test".ljust(20, b" ")
out += struct.pack("<HIHHHHHHHH", 0x0104, 276, 1, 0, 2, 1, 1, 1, 6, bpm) + bytes(256)
out += struct.pack("<IBHH", 9, 0, 2, len(cells)) + cells
sample = bytes([40, 0, 0, 0] * 64)  # deltas: a saw
# A looped sample is cut at its loop's end by the reader: the long one is not looped, so all of it is read.
length, loop_type = (0x7FFFFFF0, 0) if fault == "sample_past_file" else (len(sample), 1)
envelope = struct.pack("<24H", 0, 64, 100, 64, *([0] * 20)) + bytes(48)
instrument = struct.pack("<I22sBHI", 263, b"saw", 0, 1, 40) + bytes(96) + envelope
instrument += bytes([2, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0]) + struct.pack("<HH", 0, 0)
instrument = instrument.ljust(263, b"\0")
header = struct.pack("<IIIBbBBbB22s", length, 0, len(sample), 64, 0, loop_type, 128, 0, 0, b"saw")
open(path, "wb").write(out + instrument + header + sample)
PYTHON
}

# run_case NAME EXPECTED: the game with the module in place shows the intro, keeps its memory small,
# printed the one line "tapsprint: music off: xm/bgmusic.xm EXPECTED" (none if EXPECTED is empty) and quits on Esc.
run_case() {
  local name=$1 expected=$2 dir=$3 started seen game rss lines
  started=$(now_ms)
  start_game "$name" "$dir"
  wait_for_screen "$name-intro" "$INTRO_SECONDS" same_picture "$(enlarged intro)"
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
  note "$name: intro seen after $seen ms, memory peak $((rss / 1024)) MB, ${expected:-no refusal}"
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
