# End-to-end: the music starts again from the beginning after a race, and not when the title starts a race.
#
# Plays intro, title and one whole race with real key presses while recording
# the sound, stays on the title after the race, then measures with the recording:
#  1. right after the result is left, the recording matches the tune's start;
#  2. around the title -> race change the tune's start does not come back;
#  3. there the tune simply went on: it matches the same stretch of the tune
#     played without interruption on the title after the race.
set -euo pipefail
# shellcheck source=tests/e2e/audio_lib.sh
source "$(dirname "$0")/audio_lib.sh"

TUNE_LEVEL=0.003  # rms over 10 ms that counts as sound (the stream is at volume 0.2)
REF_LENGTH=3.0    # seconds of the tune's start that are looked for ...
REF_SKIP=1.0      # ... from this far in: the game's start-up may still disturb the first second
MATCH=0.75        # likeness that counts as the same music (a replay measures ~0.99)
NO_MATCH=0.6      # likeness below which it is other music (other parts of the tune: ~0.2-0.5)
MAX_GAP=1.5       # longest dropout in s that is not the music stopping (overloaded machines: < 0.6)

audio_setup
audio_start_game
audio_wait_picture 20
T_PICTURE=$(audio_now)

sleep 1.5
audio_key space  # leave the intro
sleep 2.5
T_RACE=$(audio_now)
audio_key space  # RUN on the title
audio_wait_line 721 60

# Tap until the race is over: then the time in the top rows stops changing.
race_screen_top() { xwd -root -silent | convert xwd:- -crop 640x80+0+0 +repage rgb:- | md5sum; }
audio_tap_start 500
finished=
for _ in $(seq 120); do
  before=$(race_screen_top)
  sleep 0.25
  if [ "$before" = "$(race_screen_top)" ]; then finished=yes; break; fi
  audio_game_running || audio_fail "the game exited during the race"
done
audio_tap_stop
[ -n "$finished" ] || audio_fail "the race did not finish while Space was tapped"
audio_log "the race is over"
audio_screenshot "$AUDIO_WORK/result.png"
sleep 6.5
T_RESTART=$(audio_now)
audio_key space 0.3  # leave the result: the music restarts, the title comes back

# Stay on the title long enough to hear the tune past where the race started the first time.
STAY=$(awk -v a="$T_RACE" -v b="$T_PICTURE" 'BEGIN{printf "%.1f", a - b + 5}')
sleep "$STAY"
T_ESC=$(audio_now)
audio_key Escape
audio_finish_game 15
audio_save_wav "$AUDIO_WORK/rec.wav"
[ "$AUDIO_GAME_STATUS" = 0 ] || audio_fail "the game ended with status $AUDIO_GAME_STATUS after Esc"

WAV=$AUDIO_WORK/rec.wav
# Where the tune starts at the intro: the first sound of the recording.
TUNE_START=$(audio_tool onset "$WAV" 0 "$TUNE_LEVEL")
[ "$TUNE_START" != none ] || audio_fail "the recording is silent"
echo "tune starts at $TUNE_START s (the intro was seen at $T_PICTURE s)"
# Dropouts (an overloaded machine starves the stream) delay the tune: the
# analysis cuts them out, but a long one means the music stopped.
GAPS=$(audio_tool gaps "$WAV" "$TUNE_START" "$T_ESC")
echo "dropouts (count, seconds): $(echo "$GAPS" | awk 'NR == 1')"
read -r LONGEST GAP_AT <<<"$(echo "$GAPS" | awk 'NR > 1 && $2 > m {m = $2; at = $1} END {print m + 0, at}')"
if audio_above "$LONGEST" "$MAX_GAP"; then audio_fail "the music stopped for $LONGEST s at $GAP_AT s"; fi

REF=$(audio_sum "$TUNE_START" "$REF_SKIP")

# 1. The tune's start comes back within 3 s after Space left the result.
RESULT=$(audio_tool match "$WAV" "$REF" "$REF_LENGTH" \
  "$(audio_sum "$T_RESTART" "$(audio_sum "$REF_SKIP" -0.5)")" "$(audio_sum "$T_RESTART" "$(audio_sum "$REF_SKIP" 3)")")
read -r AGAIN LIKENESS <<<"$RESULT"
echo "after the race (Space at $T_RESTART s): the tune's start ($REF_LENGTH s from $REF s) found again at $AGAIN s, likeness $LIKENESS"
audio_above "$LIKENESS" "$MATCH" || audio_fail "the music did not start again from the beginning after the race"

# 2. The tune's start does not come back when RUN starts the race.
RESULT=$(audio_tool match "$WAV" "$REF" "$REF_LENGTH" \
  "$(audio_sum "$T_RACE" "$(audio_sum "$REF_SKIP" -0.5)")" "$(audio_sum "$T_RACE" "$(audio_sum "$REF_SKIP" 3)")")
read -r AT LIKENESS <<<"$RESULT"
echo "title -> race (Space at $T_RACE s): best likeness to the tune's start $LIKENESS (at $AT s)"
if audio_above "$LIKENESS" "$NO_MATCH"; then
  audio_fail "the music started again when the title started the race"
fi

# 3. Across the title -> race change the tune went on: the same stretch of the
#    tune, heard on the title after the race without any change, matches it.
AROUND=$(audio_sum "$T_RACE" -1)
EXPECTED=$(audio_tool expect "$WAV" "$REF" "$AROUND" "$AGAIN")
[ "$EXPECTED" != none ] || audio_fail "the recording ends too early after the race"
RESULT=$(audio_tool match "$WAV" "$AROUND" "$REF_LENGTH" "$(audio_sum "$EXPECTED" -0.3)" "$(audio_sum "$EXPECTED" 0.3)")
read -r AT LIKENESS <<<"$RESULT"
echo "the $REF_LENGTH s from $AROUND s recur on the title at $AT s (expected $EXPECTED s), likeness $LIKENESS"
audio_above "$LIKENESS" "$MATCH" || audio_fail "the music around the title -> race change is not the tune going on"
echo "PASS"
