# End-to-end: the music is heard from the intro on, through the title, as pitched, rhythmic sound, and stops with the game.
#
# Starts the game, touches nothing for the intro and into the title, quits with
# Esc and measures the recording of what the game played:
#  - from 0.5 s after the intro appeared until 9 s after, every 0.5 s is loud enough,
#    apart from dropouts (an overloaded machine starves the stream) shorter than 1.5 s;
#  - sox stats: a sane level, no clipping, loudness that changes with the beat;
#  - the sound is pitched (correlates with itself a period later), not noise;
#  - once the game has exited the recording is silent (the sound was the game's).
# A music check that fails on a recording full of dropouts is made again on a new run (audio_attempts).
# labels: audio
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=audio_lib.sh
source "$(dirname "$0")/audio_lib.sh"

WINDOW_LEVEL=0.003   # least rms of a 0.5 s window (the tune measures ~0.014-0.023)
SILENCE_LEVEL=0.0005 # most rms after the game has exited
MAX_GAP=1.5          # longest dropout in s that is not the music stopping (overloaded machines: < 0.8)
MIN_RMS_DB=-50       # sox stats, whole stretch
MAX_PEAK_DB=-1       # sox stats: the stream at volume 0.2 must not clip
MIN_SWING_DB=3       # sox stats: RMS Pk dB - RMS Tr dB of 50 ms windows (a steady hum or hiss ~0)
MIN_TONAL=0.4        # audio_tool tonal (the tune ~0.7, noise of any colour ~0.15)

run() {
  audio_setup
  audio_start_game
  audio_wait_picture 60
  T_PICTURE=$(audio_now)
  FROM=$(audio_sum "$T_PICTURE" 0.5)
  TO=$(audio_sum "$T_PICTURE" 9)

  # 9 s of the intro and the title after it, as measured below, and half a second more.
  sleep 9.5
  game_running || fail "the game exited by itself"
  audio_screenshot "$AUDIO_WORK/title.png"
  audio_key Escape
  expect_exit 0 15
  sleep 1  # a second of what comes after the game
  audio_save_wav "$AUDIO_WORK/rec.wav"
  WAV=$AUDIO_WORK/rec.wav
  LENGTH=$(soxi -D "$WAV")
  audio_above "$LENGTH" "$(audio_sum "$TO" 1)" || fail "the recording is only $LENGTH s long"
  wrong() { audio_wrong "$WAV" "$FROM" "$TO" "$1"; }

  echo "intro seen at $T_PICTURE s; rms of 0.5 s windows from $FROM s to $TO s:"
  audio_tool rms "$WAV" "$FROM" "$TO" 0.5 >"$AUDIO_WORK/windows"
  tr '\n' ' ' <"$AUDIO_WORK/windows"; echo
  GAPS=$(audio_tool gaps "$WAV" "$FROM" "$TO")
  read -r LONGEST GAP_AT <<<"$(echo "$GAPS" | awk 'NR > 1 && $2 > m {m = $2; at = $1} END {print m + 0, at}')"
  echo "dropouts (count, seconds): $(echo "$GAPS" | awk 'NR == 1'), longest $LONGEST s"
  if audio_above "$LONGEST" "$MAX_GAP"; then wrong "no music for $LONGEST s from $GAP_AT s"; fi
  read -r MIN_AT MIN_LEVEL <<<"$(grep -v gap "$AUDIO_WORK/windows" | sort -k2,2g | head -n 1)"
  echo "quietest window: $MIN_LEVEL at $MIN_AT s (least allowed $WINDOW_LEVEL)"
  audio_above "$MIN_LEVEL" "$WINDOW_LEVEL" || wrong "no music heard at $MIN_AT s (rms $MIN_LEVEL)"

  sox "$WAV" -n trim "$FROM" "=$TO" stats 2>"$AUDIO_WORK/stats" || fail "sox stats failed"
  stat_of() { awk -v name="$1" 'index($0, name) == 1 {print $(NF - 2)}' "$AUDIO_WORK/stats"; }
  RMS_DB=$(stat_of "RMS lev dB") PEAK_DB=$(stat_of "Pk lev dB")
  SWING_DB=$(awk -v p="$(stat_of "RMS Pk dB")" -v t="$(stat_of "RMS Tr dB")" 'BEGIN{printf "%.2f", p - t}')
  echo "sox stats: RMS lev $RMS_DB dB, Pk lev $PEAK_DB dB, RMS Pk - RMS Tr $SWING_DB dB"
  audio_above "$RMS_DB" "$MIN_RMS_DB" || wrong "the music is too quiet: $RMS_DB dB"
  audio_above "$MAX_PEAK_DB" "$PEAK_DB" || fail "the music clips: peak $PEAK_DB dB"
  audio_above "$SWING_DB" "$MIN_SWING_DB" || wrong "the sound's loudness does not change like music's: $SWING_DB dB"

  TONAL=$(audio_tool tonal "$WAV" "$FROM" "$TO")
  echo "tonal: $TONAL (least allowed $MIN_TONAL)"
  audio_above "$TONAL" "$MIN_TONAL" || wrong "the sound is not pitched: it sounds like noise"

  AFTER=$(audio_tool rms "$WAV" "$(audio_sum "$LENGTH" -0.6)" "$(audio_sum "$LENGTH" -0.1)" 0.5 |
    awk '{print ($2 == "gap" ? 0 : $2)}')
  echo "after the game exited: rms $AFTER (most allowed $SILENCE_LEVEL)"
  if audio_above "$AFTER" "$SILENCE_LEVEL"; then fail "sound goes on after the game exited"; fi
}

audio_attempts run
echo "PASS"
