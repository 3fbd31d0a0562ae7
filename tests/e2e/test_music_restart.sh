# End-to-end: the music starts again from the beginning after a race, and not when the title starts a race.
#
# Plays intro, title and one whole race from a replay file (every key on its tick, so that the
# moments of the race's start and end are known to the tick from the walk-on's trace) while
# recording the sound, stays on the title after the race, then measures with the recording:
#  1. right after the result is left, the recording matches the tune's start;
#  2. around the title -> race change the tune's start does not come back;
#  3. there the tune simply went on: it matches the same stretch of the tune
#     played without interruption on the title after the race.
# A check that fails on a recording full of dropouts (a machine too busy to feed the sound)
# says nothing about the game: the run is made again, and after AUDIO_ATTEMPTS such runs the test
# reports itself skipped. A check that fails on a clean recording fails the test.
# labels: audio
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=audio_lib.sh
source "$(dirname "$0")/audio_lib.sh"

TUNE_LEVEL=0.003  # rms over 10 ms that counts as sound (the stream is at volume 0.2)
REF_LENGTH=3.0    # seconds of the tune's start that are looked for ...
REF_SKIP=1.0      # ... from this far in: the game's start-up may still disturb the first second
MATCH=0.75        # likeness that counts as the same music (a replay measures ~0.99)
NO_MATCH=0.6      # likeness below which it is other music (other parts of the tune: ~0.2-0.5)
MAX_GAP=1.5       # longest dropout in s that is not the music stopping (overloaded machines: < 0.6)

# The run as a replay: the intro left on its 31st tick; the title kept 3.5 s, a few seconds into the
# tune, so that a restart of the tune at the race would be heard as one; a race tapped as fast as the
# game sees (finish on running tick 101); the result left once it has turned black (its 182nd tick);
# then the title again, long enough to hear the tune past where the race started the first time.
TITLE_TICKS=106
RESULT_TICKS=182
RACE_TICKS=$((721 + 101 + RESULT_TICKS))
replay_file() {
  cat <<REPLAY
space x31
= intro ends
-
- x$((TITLE_TICKS - 2))
space
= title ends
- x721
= walk-on ends
- space x50
-
= finish
- x$((RESULT_TICKS - 1))
space
= race ends
- x300
esc
= quit
= title ends
REPLAY
}

# trace_seen N: the time (audio_now) at which the walk-on's Nth trace line is first on stdout, looked
# for every 20 ms.
trace_seen() {
  local deadline=$(($(now_ms) + 90000))
  while (($(trace_lines) < $1)); do
    game_running || fail "the game ended after printing only $(trace_lines) of $1 walk-on lines"
    (($(now_ms) < deadline)) || fail "only $(trace_lines) walk-on lines on stdout after 90 s, expected $1"
    sleep 0.02
  done
  audio_now
}

# One whole run; audio_attempts runs it isolated (its own display, sound server and recording).
run() {
  audio_setup
  replay_file >"$AUDIO_WORK/music-restart.replay"
  GAME_ARGS=(--replay "$AUDIO_WORK/music-restart.replay")
  audio_start_game
  wait_for_window 60
  T_PICTURE=$(audio_now)
  # The race starts (Space on RUN) on the tick before the walk-on's first; the result is left, and the
  # music restarted, on the race's last tick, counted from the walk-on's last.
  T_RACE=$(audio_sum "$(trace_seen 1)" -0.03)
  audio_log "the race started at $T_RACE s"
  T_WALK_ON_END=$(trace_seen 721)
  T_RESTART=$(awk -v a="$T_WALK_ON_END" -v n=$((RACE_TICKS - 721)) 'BEGIN{printf "%.3f", a + n / 30}')
  audio_log "the result is left at $T_RESTART s"
  expect_exit 0 90
  # The file's last tick, which quits: the game ends right after it.
  T_ESC=$(awk -v a="$T_RESTART" 'BEGIN{printf "%.3f", a + 301 / 30}')
  audio_save_wav "$AUDIO_WORK/rec.wav"

  WAV=$AUDIO_WORK/rec.wav
  # Where the tune starts at the intro: the first sound of the recording.
  TUNE_START=$(audio_tool onset "$WAV" 0 "$TUNE_LEVEL")
  [ "$TUNE_START" != none ] || fail "the recording is silent"
  echo "tune starts at $TUNE_START s (the window was seen at $T_PICTURE s)"
  # Dropouts (an overloaded machine starves the stream) delay the tune: the
  # analysis cuts them out, but a long one means the music stopped.
  GAPS=$(audio_tool gaps "$WAV" "$TUNE_START" "$T_ESC")
  echo "dropouts (count, seconds): $(echo "$GAPS" | awk 'NR == 1')"
  read -r LONGEST GAP_AT <<<"$(echo "$GAPS" | awk 'NR > 1 && $2 > m {m = $2; at = $1} END {print m + 0, at}')"
  # wrong WHAT: the music went wrong; on a starved recording that may be the machine's doing.
  wrong() { audio_wrong "$WAV" "$TUNE_START" "$T_ESC" "$1"; }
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
  [ "$EXPECTED" != none ] || fail "the recording ends too early after the race"
  RESULT=$(audio_tool match "$WAV" "$AROUND" "$REF_LENGTH" "$(audio_sum "$EXPECTED" -0.3)" "$(audio_sum "$EXPECTED" 0.3)")
  read -r AT LIKENESS <<<"$RESULT"
  echo "the $REF_LENGTH s from $AROUND s recur on the title at $AT s (expected $EXPECTED s), likeness $LIKENESS"
  audio_above "$LIKENESS" "$MATCH" || wrong "the music around the title -> race change is not the tune going on"
}

audio_attempts run
echo "PASS"
