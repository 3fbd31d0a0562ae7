# The music tests' part of the toolkit: the game's ALSA output recorded from a private PulseAudio null sink.
#
# Source this file (it sources lib.sh), then: audio_setup; audio_start_game; drive the game with hold_key,
# sprint_to_finish, wait_for_trace and the screens of lib_base.sh; expect_exit; audio_save_wav OUT.wav;
# analyse OUT.wav with audio_tool. audio_play_for does the whole run for a game left to play. Every time
# here is in seconds since the game was exec'd, which is also time 0 of the saved recording.
# A recording full of dropouts (a machine too busy to feed the sound) proves nothing either way:
# audio_attempts runs a test's check again, and reports the test skipped when every run was starved.
# Packages (Debian): xvfb xdotool x11-apps imagemagick pulseaudio pulseaudio-utils
# libasound2-plugins sox python3-numpy.

# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
AUDIO_RATE=44100
AUDIO_BPS=$((AUDIO_RATE * 4))  # bytes per second of the recording: s16le, 2 channels
AUDIO_DIR=$TAPSPRINT_BUILD     # the folder the game runs in: its bmp/ and xm/
AUDIO_WORK=""                  # the recording's folder, set by audio_setup
AUDIO_REC_PID=""
AUDIO_T_GAME=""
AUDIO_STARVED=0.3        # seconds of dropouts in all from which a failed check may be the machine's load
AUDIO_STARVED_STATUS=3   # what a run ends with when a check failed on a starved recording
AUDIO_ATTEMPTS=3         # runs on a starved machine before the test gives up
# shellcheck disable=SC2034  # read by the tests: when the game first showed a picture (audio_play_for)
AUDIO_T_PICTURE=
GAME_TIME_LIMIT=300      # a whole race with the music recorded takes longer than the other tests' games

audio_log() { echo "[$(audio_now)] $*" >&2; }

# Seconds since the game was exec'd (or 0 before that).
audio_now() {
  if [ -z "$AUDIO_T_GAME" ]; then echo 0.000; return; fi
  awk -v a="$(now_us)" -v b="$AUDIO_T_GAME" 'BEGIN{printf "%.3f", (a-b)/1e6}'
}

audio_require() {
  local tool
  for tool in Xvfb xdotool xwd convert pulseaudio pactl pacat sox soxi awk stat; do
    command -v "$tool" >/dev/null || fail "missing $tool (scripts/install-deps.sh test installs it)"
  done
  /usr/bin/python3 -c 'import numpy' 2>/dev/null ||
    fail "missing Python's numpy (scripts/install-deps.sh test installs python3-numpy)"
  [ -x "$GAME" ] || fail "no game at $GAME: build it first"
  [ -f "$AUDIO_DIR/xm/bgmusic.xm" ] || fail "no music at $AUDIO_DIR/xm/bgmusic.xm"
}

# Starts Xvfb, PulseAudio with a null sink and the recorder; the game's ALSA default goes there.
audio_setup() {
  local i
  audio_require
  AUDIO_WORK=$(mktemp -d "$E2E_WORK/audio.XXXXXX")
  start_xvfb
  SINK_FORMAT="rate=$AUDIO_RATE channels=2 format=s16le" start_sound_server capture

  # alsa-lib reads $XDG_CONFIG_HOME/alsa/asoundrc after ~/.asoundrc: the real HOME stays untouched.
  mkdir -p "$AUDIO_WORK/config/alsa"
  cat >"$AUDIO_WORK/config/alsa/asoundrc" <<EOT
pcm.!default { type pulse server "$PULSE_SERVER" }
ctl.!default { type pulse server "$PULSE_SERVER" }
EOT
  export XDG_CONFIG_HOME="$AUDIO_WORK/config"

  "${FOREGROUND_PRIORITY[@]}" pacat --record --raw -d capture.monitor --rate=$AUDIO_RATE --channels=2 --format=s16le \
    --latency-msec=10 --client-name=recorder >"$AUDIO_WORK/rec.raw" 2>"$AUDIO_WORK/rec.log" &
  AUDIO_REC_PID=$!
  on_exit audio_stop_recorder
  # The idle sink may first finish a long block: wait until data flows.
  for ((i = 0; i < 100; i++)); do [ "$(audio_rec_bytes)" -gt $((AUDIO_BPS / 5)) ] && break; sleep 0.05; done
  [ "$(audio_rec_bytes)" -gt $((AUDIO_BPS / 5)) ] || fail "no data from the recorder: $(cat "$AUDIO_WORK/rec.log")"
  audio_anchor >"$AUDIO_WORK/anchor.start"
}

audio_stop_recorder() {
  stop_process "$AUDIO_REC_PID"
  AUDIO_REC_PID=""
}

audio_rec_bytes() { stat -c %s "$AUDIO_WORK/rec.raw"; }

# Pairs "wall time, recorded bytes": the recording's first frame was made at
# most at time - bytes/rate, and the least of those over many polls is close.
audio_anchor() {
  local i size
  for ((i = 0; i < 40; i++)); do size=$(audio_rec_bytes); echo "$(now_us) $size"; sleep 0.01; done
}
audio_first_frame_us() {
  awk -v b="$AUDIO_BPS" '{v = $1 - $2 * 1e6 / b} NR == 1 || v < m {m = v} END {printf "%.0f", m}' "$1"
}

# audio_start_game [NAME [ENV_ARGS...]]: start_game in AUDIO_DIR (NAME: game unless given), its
# environment changed by ENV_ARGS as env(1) reads them; time 0 of the recording is its start.
audio_start_game() {
  local name=${1:-game}
  [ $# -eq 0 ] || shift
  start_game "$name" "$AUDIO_DIR" "$@"
  AUDIO_T_GAME=$GAME_STARTED_US
  audio_log "game started (pid $GAME_PID)"
}

# audio_wait_picture TIMEOUT: waits until the game's window shows the intro (or the title after it).
audio_wait_picture() {
  wait_for_window "$1"
  wait_for_screen picture "$1" intro_or_title
  audio_log "the game shows a picture"
}

# audio_key KEY: hold_key, logged with the time since the game started.
audio_key() {
  audio_log "key $1"
  hold_key "$1"
}

# Arithmetic and comparison on decimal seconds and levels.
audio_sum() { awk -v a="$1" -v b="$2" 'BEGIN{printf "%.2f", a + b}'; }
audio_above() { awk -v a="$1" -v b="$2" 'BEGIN{exit !(a + 0 > b + 0)}'; }

# The whole screen as a PNG.
audio_screenshot() { xwd -root -silent | convert xwd:- "png:$1"; }

# Runs the game, lets it play SECONDS after its first picture (sets AUDIO_T_PICTURE to when that came),
# ends it with Esc and saves the recording as $AUDIO_WORK/rec.wav. Fails unless the game was still
# running then and ended with status 0. A loaded machine can lose a key press: a second Esc is sent if
# the game is still up 10 s after the first.
audio_play_for() {
  local i
  audio_start_game
  audio_wait_picture 60
  # shellcheck disable=SC2034
  AUDIO_T_PICTURE=$(audio_now)
  sleep "$1"
  game_running || fail "the game exited by itself"
  audio_key Escape
  for ((i = 0; i < 100; i++)); do game_running || break; sleep 0.1; done
  ! game_running || audio_key Escape
  expect_exit 0 15
  audio_save_wav "$AUDIO_WORK/rec.wav"
}

# Writes the recording from the game's start until now as OUT.wav (44100 Hz, stereo).
audio_save_wav() {
  local out=$1 first last offset end_bytes
  sleep 0.3  # what the game played last is still in the sink's buffer
  audio_anchor >"$AUDIO_WORK/anchor.end"
  first=$(audio_first_frame_us "$AUDIO_WORK/anchor.start")
  last=$(audio_first_frame_us "$AUDIO_WORK/anchor.end")
  # Frames the recorder lost shift the end estimate later than the start one.
  echo "recorder_lost_ms=$(((last - first) / 1000))" >"$AUDIO_WORK/rec.info"
  offset=$(awk -v t="$AUDIO_T_GAME" -v f="$first" -v r="$AUDIO_RATE" 'BEGIN{printf "%d", (t - f) * r / 1e6 + 0.5}')
  end_bytes=$(audio_rec_bytes)
  audio_stop_recorder
  [ "$offset" -ge 0 ] || fail "the recording starts after the game"
  sox -t raw -r $AUDIO_RATE -e signed -b 16 -c 2 "$AUDIO_WORK/rec.raw" "$out" \
    trim "${offset}s" "$((end_bytes / 4 - offset))s" || fail "sox could not cut the recording"
  audio_log "saved $(soxi -D "$out") s of recording ($(cat "$AUDIO_WORK/rec.info"))"
}

# audio_tool COMMAND ARGS...: analyses of a saved recording (the commands are listed in the tool).
audio_tool() {
  "$TAPSPRINT_SOURCE/tests/tools/audio_tool.py" "$@"
}

# audio_wrong WAV FROM TO MESSAGE: a check of the music failed. A recording starved by a busy machine
# stutters: three dropouts or more between FROM and TO, more than AUDIO_STARVED seconds in all. Then
# the check says nothing about the game: the run ends with AUDIO_STARVED_STATUS (audio_attempts runs
# it again). Else (a clean recording, or one long silence: music that stopped) the test fails.
audio_wrong() {
  local count seconds
  read -r count seconds <<<"$(audio_tool gaps "$1" "$2" "$3" | head -n 1)"
  if ((count >= 3)) && audio_above "$seconds" "$AUDIO_STARVED"; then
    echo "STARVED: $4, but $seconds s of the recording are $count dropouts (a machine too busy to feed the sound)" >&2
    exit "$AUDIO_STARVED_STATUS"
  fi
  fail "$4"
}

# audio_attempts COMMAND...: runs COMMAND (a whole recording and its checks, using audio_wrong)
# isolated, up to AUDIO_ATTEMPTS times while its runs are starved; ends the script with its
# status, or as skipped (77) when every run was starved.
audio_attempts() {
  local attempt
  for ((attempt = 1; attempt <= AUDIO_ATTEMPTS; attempt++)); do
    isolated "$@"
    [ "$ISOLATED_STATUS" -eq "$AUDIO_STARVED_STATUS" ] || exit "$ISOLATED_STATUS"
    echo "run $attempt of $AUDIO_ATTEMPTS was starved of CPU time" >&2
  done
  skip "every run was starved of CPU time, so the music could not be judged"
}
