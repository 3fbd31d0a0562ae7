# End-to-end: a module saved as today's most used tracker saves it (a header of 20 bytes plus its orders) is played,
# and its song, which stops on F00 (speed 0), starts again instead of holding silent on that row.
#
# The module, written here: one order of 16 rows at speed 6 and BPM 125 (0.12 s a row); row 0 starts a looped saw,
# row 11 releases it (silence from 1.32 s), row 15 holds F00 (at 1.8 s). The game in a private Xvfb with its sound
# recorded (audio_lib.sh); about 7 s after the intro appears, Esc. Measured from the tune's first sound: the
# loudest 0.5 s window of the first pass, and of the two stretches 2-4 s and 4-6.5 s (each holds the next pass),
# must be louder than the quietest the game's own tune allows; stderr must hold no "music off" line.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
: "${TAPSPRINT_BUILD:?TAPSPRINT_BUILD must name the build folder}"
build=$(cd "$TAPSPRINT_BUILD" && pwd)

WINDOW_LEVEL=0.003  # least rms of the loudest 0.5 s window (the game's tune measures ~0.014-0.023)
ROW_SECONDS=0.12
F00_ROW=15

play=$(mktemp -d "${TMPDIR:-/tmp}/tapsprint-short-header.XXXXXX")
trap 'rm -rf "$play"' EXIT
mkdir -p "$play/xm"
cp -r "$build/bmp" "$play/"
ln -s "$build/tapsprint" "$play/tapsprint"
python3 - "$play/xm/bgmusic.xm" "$F00_ROW" <<'PYTHON'
import struct, sys
path, f00_row = sys.argv[1], int(sys.argv[2])
orders = 1
rows = [bytes([0x80])] * 16
rows[0] = bytes([0x83, 61, 1])          # C-5 on instrument 1
rows[11] = bytes([0x81, 97])            # note-off: the envelope is off, so the note stops at once
rows[f00_row] = bytes([0x98, 0x0F, 0])  # F00: speed 0
cells = b"".join(rows)
out = b"Extended Module: " + b"short header".ljust(20, b" ") + b"\x1a" + b"tapsprint test".ljust(20, b" ")
# version, header size (20 + orders), orders, restart, channels, patterns, instruments, flags, speed, BPM; order table
out += struct.pack("<HIHHHHHHHH", 0x0104, 20 + orders, orders, 0, 1, 1, 1, 1, 6, 125) + bytes(orders)
out += struct.pack("<IBHH", 9, 0, len(rows), len(cells)) + cells
sample = bytes([0] + [8] * 31)  # deltas: a saw of 32 samples, looped
instrument = struct.pack("<I22sBHI", 263, b"saw", 0, 1, 40)  # the rest 0: envelopes off
instrument = instrument.ljust(263, b"\0")
header = struct.pack("<IIIBbBBbB22s", len(sample), 0, len(sample), 64, 0, 1, 128, 0, 0, b"saw")
open(path, "wb").write(out + instrument + header + sample)
PYTHON

TAPSPRINT_BUILD=$play
# shellcheck source=tests/e2e/audio_lib.sh
source "$here/audio_lib.sh"
audio_setup
audio_play_for 7
! grep 'music off' "$AUDIO_WORK/game.err" || audio_fail "the module with a short header was refused"

WAV=$AUDIO_WORK/rec.wav
START=$(audio_tool onset "$WAV" 0 "$WINDOW_LEVEL")
[ "$START" != none ] || audio_fail "no music heard: the recording is silent"
# loudest FROM TO: the rms of the loudest 0.5 s window from FROM to TO seconds after the tune's first sound.
loudest() {
  audio_tool rms "$WAV" "$(audio_sum "$START" "$1")" "$(audio_sum "$START" "$2")" 0.5 |
    awk '$2 != "gap" && $2 > m {m = $2} END {printf "%.4f", m + 0}'
}
FIRST=$(loudest 0 1.3)
echo "the tune starts at $START s; loudest 0.5 s window of the first pass: rms $FIRST"
audio_above "$FIRST" "$WINDOW_LEVEL" || audio_fail "the first pass of the module is not heard (rms $FIRST)"
for stretch in "2 4" "4 6.5"; do
  read -r from to <<<"$stretch"
  LEVEL=$(loudest "$from" "$to")
  echo "loudest 0.5 s window $from-$to s after the tune's start: rms $LEVEL"
  audio_above "$LEVEL" "$WINDOW_LEVEL" || audio_fail "no music $from-$to s after the tune's start: the song did not go on after F00"
done
echo "PASS"
