# End-to-end: a module saved as today's most used tracker saves it (a header of 20 bytes plus its orders) is played,
# and its song, which stops on F00 (speed 0), starts again instead of holding silent on that row.
#
# The module, written here: one order of 16 rows at speed 6 and BPM 125 (0.12 s a row); row 0 starts a looped saw,
# row 11 releases it (silence from 1.32 s), row 15 holds F00 (at 1.8 s). The game in a private Xvfb with its sound
# recorded (audio_lib.sh); about 7 s after the intro appears, Esc. Measured from the tune's first sound: the
# loudest 0.5 s window of the first pass, and of the two stretches 2-4 s and 4-6.5 s (each holds the next pass),
# must be louder than the quietest the game's own tune allows; stderr must hold no "music off" line. A quiet
# stretch on a recording full of dropouts is measured again on a new run (audio_attempts).
# labels: audio
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=audio_lib.sh
source "$(dirname "$0")/audio_lib.sh"

WINDOW_LEVEL=0.003  # least rms of the loudest 0.5 s window (the game's tune measures ~0.014-0.023)
ROW_SECONDS=0.12
F00_ROW=15

[ -x "$TAPSPRINT_BUILD/tests/xm_fixture" ] || fail "the build has no tests/xm_fixture"
AUDIO_DIR=$(scratch_copy)
# The module (tests/tools/xm_fixture.cpp): F00 on row F00_ROW.
"$TAPSPRINT_BUILD/tests/xm_fixture" "$AUDIO_DIR/xm/bgmusic.xm" short_header_f00 || fail "cannot write the module"

run() {
  audio_setup
  audio_play_for 7
  ! grep 'music off' "$GAME_ERR" || fail "the module with a short header was refused"

  WAV=$AUDIO_WORK/rec.wav
  START=$(audio_tool onset "$WAV" 0 "$WINDOW_LEVEL")
  [ "$START" != none ] || fail "no music heard: the recording is silent"
  loudest() {
    audio_tool rms "$WAV" "$(audio_sum "$START" "$1")" "$(audio_sum "$START" "$2")" 0.5 |
      awk '$2 != "gap" && $2 > m {m = $2} END {printf "%.4f", m + 0}'
  }
  FIRST=$(loudest 0 1.3)
  echo "the tune starts at $START s; loudest 0.5 s window of the first pass: rms $FIRST"
  audio_above "$FIRST" "$WINDOW_LEVEL" || audio_wrong "$WAV" "$START" "$(audio_sum "$START" 1.3)" "the first pass of the module is not heard (rms $FIRST)"
  for stretch in "2 4" "4 6.5"; do
    read -r from to <<<"$stretch"
    LEVEL=$(loudest "$from" "$to")
    echo "loudest 0.5 s window $from-$to s after the tune's start: rms $LEVEL"
    audio_above "$LEVEL" "$WINDOW_LEVEL" || audio_wrong "$WAV" "$(audio_sum "$START" "$from")" "$(audio_sum "$START" "$to")" "no music $from-$to s after the tune's start: the song did not go on after F00"
  done
}

audio_attempts run
echo "PASS"
