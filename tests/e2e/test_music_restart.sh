# End-to-end: the music starts again from the beginning after a race, and not when the title starts a race.
#
# Plays intro, title and one whole race with real key presses while recording
# the sound, stays on the title after the race, then measures with the recording:
#  1. right after the result is left, the recording matches the tune's start;
#  2. around the title -> race change the tune's start does not come back;
#  3. there the tune simply went on: it matches the same stretch of the tune
#     played without interruption on the title after the race.
# A check that fails on a recording full of dropouts (a machine too busy to feed the sound)
# says nothing about the game: the run is made again, and after ATTEMPTS such runs the test
# reports itself skipped. A check that fails on a clean recording fails the test.
# labels: audio
set -euo pipefail
# shellcheck source=tests/e2e/audio_lib.sh
source "$(dirname "$0")/audio_lib.sh"

TUNE_LEVEL=0.003  # rms over 10 ms that counts as sound (the stream is at volume 0.2)
REF_LENGTH=3.0    # seconds of the tune's start that are looked for ...
REF_SKIP=1.0      # ... from this far in: the game's start-up may still disturb the first second
MATCH=0.75        # likeness that counts as the same music (a replay measures ~0.99)
NO_MATCH=0.6      # likeness below which it is other music (other parts of the tune: ~0.2-0.5)
MAX_GAP=1.5       # longest dropout in s that is not the music stopping (overloaded machines: < 0.6)
STARVED=0.3       # seconds of dropouts in all from which a failed check may be the machine's load
STARVED_STATUS=3  # what a run ends with when a check failed on a starved recording
ATTEMPTS=3        # runs on a starved machine before the test gives up
SKIPPED=77        # ctest counts this exit status as a skipped test (SKIP_RETURN_CODE)

# One whole run in a subshell (its own scratch folder, processes and EXIT trap).
run() (
  audio_setup
  audio_start_game
  # Space held from the moment the window exists leaves the intro on its 31st tick (the intro
  # needs no screenshot to catch it); the title wants a fresh press. Only a machine so slow that
  # the window was seen after the whole intro has a race started by it: then run again.
  wait_for_window 60
  T_PICTURE=$(audio_now)
  audio_log "key space held"
  xdotool keydown space
  wait_for_screen title 60 title_or_race
  xdotool keyup space
  wait_for_screen title 60 title_or_race
  if [ "$(trace_lines)" -gt 0 ]; then
    echo "STARVED: the intro had ended before Space came" >&2
    exit "$STARVED_STATUS"
  fi
  sleep 3.5
  T_RACE=$(audio_now)
  audio_key space  # RUN on the title
  audio_wait_line 721 60

  audio_sprint
  wait_for_screen result 60 result_blacked_out
  T_RESTART=$(audio_now)
  audio_key space  # leave the result: the music restarts, the title comes back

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
  STARVED_S=$(echo "$GAPS" | awk 'NR == 1 {print $2 + 0}')
  # wrong WHAT: the music went wrong; on a starved recording that may be the machine's doing.
  wrong() {
    if audio_above "$STARVED_S" "$STARVED"; then
      echo "STARVED: $1, but $STARVED_S s of the recording are dropouts (a machine too busy to feed the sound)" >&2
      exit "$STARVED_STATUS"
    fi
    audio_fail "$1"
  }
  if audio_above "$LONGEST" "$MAX_GAP"; then wrong "the music stopped for $LONGEST s at $GAP_AT s"; fi

  REF=$(audio_sum "$TUNE_START" "$REF_SKIP")

  # 1. The tune's start comes back within 3 s after Space left the result.
  RESULT=$(audio_tool match "$WAV" "$REF" "$REF_LENGTH" \
    "$(audio_sum "$T_RESTART" "$(audio_sum "$REF_SKIP" -0.5)")" "$(audio_sum "$T_RESTART" "$(audio_sum "$REF_SKIP" 3)")")
  read -r AGAIN LIKENESS <<<"$RESULT"
  echo "after the race (Space at $T_RESTART s): the tune's start ($REF_LENGTH s from $REF s) found again at $AGAIN s, likeness $LIKENESS"
  audio_above "$LIKENESS" "$MATCH" || wrong "the music did not start again from the beginning after the race"

  # 2. The tune's start does not come back when RUN starts the race.
  RESULT=$(audio_tool match "$WAV" "$REF" "$REF_LENGTH" \
    "$(audio_sum "$T_RACE" "$(audio_sum "$REF_SKIP" -0.5)")" "$(audio_sum "$T_RACE" "$(audio_sum "$REF_SKIP" 3)")")
  read -r AT LIKENESS <<<"$RESULT"
  echo "title -> race (Space at $T_RACE s): best likeness to the tune's start $LIKENESS (at $AT s)"
  if audio_above "$LIKENESS" "$NO_MATCH"; then
    wrong "the music started again when the title started the race"
  fi

  # 3. Across the title -> race change the tune went on: the same stretch of the
  #    tune, heard on the title after the race without any change, matches it.
  AROUND=$(audio_sum "$T_RACE" -1)
  EXPECTED=$(audio_tool expect "$WAV" "$REF" "$AROUND" "$AGAIN")
  [ "$EXPECTED" != none ] || audio_fail "the recording ends too early after the race"
  RESULT=$(audio_tool match "$WAV" "$AROUND" "$REF_LENGTH" "$(audio_sum "$EXPECTED" -0.3)" "$(audio_sum "$EXPECTED" 0.3)")
  read -r AT LIKENESS <<<"$RESULT"
  echo "the $REF_LENGTH s from $AROUND s recur on the title at $AT s (expected $EXPECTED s), likeness $LIKENESS"
  audio_above "$LIKENESS" "$MATCH" || wrong "the music around the title -> race change is not the tune going on"
  echo "PASS"
)

for ((attempt = 1; attempt <= ATTEMPTS; attempt++)); do
  status=0
  run || status=$?
  [ "$status" -eq "$STARVED_STATUS" ] || exit "$status"
  echo "run $attempt of $ATTEMPTS was starved of CPU time" >&2
done
echo "SKIPPED: every run was starved of CPU time, so the music restart could not be judged" >&2
exit "$SKIPPED"
