#!/usr/bin/env bash
# End-to-end: a player turns the sound off through Allegro's own configuration file, ~/.allegrorc
# with "[sound]" and "digi_card = 0", and the game runs silent.
#  - ALSA pointed at a card that does not exist: without the file ALSA complains on stderr (this
#    shows the check can fail), with it not one ALSA line; the game shows its intro and ends on Esc;
#  - ALSA recorded through a private sound server: with the file the recording stays silent.
# labels: audio
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=audio_lib.sh
source "$(dirname "$0")/audio_lib.sh"

SILENCE_PEAK_DB=-60  # sox stats: the loudest sample of a silent recording (true silence: -inf)

audio_setup
PLAYER_HOME=$AUDIO_WORK/player
mkdir -p "$PLAYER_HOME" "$AUDIO_WORK/no-card/alsa"
printf '[sound]\ndigi_card = 0\n' >"$PLAYER_HOME/.allegrorc"
echo 'pcm.!default { type hw card "nosuchcard" }' >"$AUDIO_WORK/no-card/alsa/asoundrc"

# run_without_card NAME HOME: plays the intro with ALSA's default on a missing card, quits with Esc,
# expects status 0; the game's stderr is left in $AUDIO_WORK/NAME.err.
run_without_card() {
  local name=$1 home=$2
  audio_start_game "$name" -u PULSE_SERVER HOME="$home" XDG_CONFIG_HOME="$AUDIO_WORK/no-card"
  audio_wait_picture 60
  audio_key Escape
  expect_exit 0 15
}

run_without_card with-sound "$AUDIO_WORK/home"
grep -q '^ALSA' "$E2E_WORK/with-sound.stderr" ||
  fail "without the file the missing card gave no ALSA lines, so their absence would prove nothing"
echo "without the file: $(grep -c '^ALSA' "$E2E_WORK/with-sound.stderr") ALSA lines on stderr"
run_without_card sound-off "$PLAYER_HOME"
[ ! -s "$E2E_WORK/sound-off.stderr" ] || fail "with digi_card = 0 stderr is not empty: $(head -n 3 "$E2E_WORK/sound-off.stderr")"
echo "with the file: stderr empty"

export HOME=$PLAYER_HOME
audio_start_game
audio_wait_picture 60
# Five seconds of the intro: a game that plays sound sends it from its first frame on.
sleep 5
game_running || fail "the game exited by itself"
audio_key Escape
expect_exit 0 15
audio_save_wav "$AUDIO_WORK/rec.wav"
sox "$AUDIO_WORK/rec.wav" -n stats 2>"$AUDIO_WORK/stats" || fail "sox stats failed"
PEAK_DB=$(awk 'index($0, "Pk lev dB") == 1 {print $(NF - 2)}' "$AUDIO_WORK/stats")
echo "recording of $(soxi -D "$AUDIO_WORK/rec.wav") s with the file: peak $PEAK_DB dB (most allowed $SILENCE_PEAK_DB)"
[ "$PEAK_DB" = -inf ] || ! audio_above "$PEAK_DB" "$SILENCE_PEAK_DB" || fail "sound was played: peak $PEAK_DB dB"
echo "PASS"
