# Helpers for the music tests: the game in a private Xvfb, its ALSA output recorded from a private PulseAudio null sink.
#
# Source this file, then: audio_setup; audio_start_game; drive the game with audio_key,
# audio_sprint, audio_wait_line and the screens of lib_base.sh; audio_finish_game; audio_save_wav OUT.wav;
# analyse OUT.wav with audio_tool. audio_play_for does the whole run for a game left to play. Every time here is in seconds since the game
# was exec'd, which is also time 0 of the saved recording.
# Packages (Debian): xvfb xdotool x11-apps imagemagick pulseaudio pulseaudio-utils
# libasound2-plugins sox python3-numpy. The scratch folder (recording, logs, game output)
# is kept when a test fails, or always with AUDIO_KEEP=1.

# shellcheck source-path=SCRIPTDIR source=lib_base.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib_base.sh"
AUDIO_SOURCE=${TAPSPRINT_SOURCE:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}
AUDIO_BUILD=${TAPSPRINT_BUILD:-$AUDIO_SOURCE/build}
TAPSPRINT_BUILD=$AUDIO_BUILD
AUDIO_RATE=44100
AUDIO_BPS=$((AUDIO_RATE * 4))  # bytes per second of the recording: s16le, 2 channels
AUDIO_WORK=
AUDIO_PULSE_PID='' AUDIO_REC_PID='' AUDIO_GAME_PID='' AUDIO_GAME_STATUS=
AUDIO_T_GAME=
# shellcheck disable=SC2034  # read by the tests: when the game first showed a picture (audio_play_for)
AUDIO_T_PICTURE=
# The sound server and the recorder run ahead of other work too, so that a busy machine starves
# the stream less (see audio_tool gaps).
AUDIO_PRIORITY=("${FOREGROUND_PRIORITY[@]}")

audio_log() { echo "[$(audio_now)] $*" >&2; }
audio_fail() {
  echo "FAIL: $*" >&2
  if [ -n "$AUDIO_WORK" ] && [ -s "$AUDIO_WORK/game.err" ]; then
    echo "--- game stderr:" >&2
    grep -v '^ALSA' "$AUDIO_WORK/game.err" | tail -n 20 >&2 || true
  fi
  exit 1
}

# Wall clock in microseconds, without a fork.
audio_us() { local t=$EPOCHREALTIME; echo "${t/[.,]/}"; }
# Seconds since the game was exec'd (or 0 before that).
audio_now() {
  local t=$EPOCHREALTIME
  if [ -z "$AUDIO_T_GAME" ]; then echo 0.000; return; fi
  awk -v a="${t/[.,]/}" -v b="$AUDIO_T_GAME" 'BEGIN{printf "%.3f", (a-b)/1e6}'
}

audio_require() {
  local tool
  for tool in Xvfb xdotool xwd convert pulseaudio pactl pacat sox soxi awk stat; do
    command -v "$tool" >/dev/null || audio_fail "missing $tool (scripts/install-deps.sh test installs it)"
  done
  /usr/bin/python3 -c 'import numpy' 2>/dev/null ||
    audio_fail "missing Python's numpy (scripts/install-deps.sh test installs python3-numpy)"
  [ -x "$AUDIO_BUILD/tapsprint" ] || audio_fail "no game at $AUDIO_BUILD/tapsprint: build it first"
  [ -f "$AUDIO_BUILD/xm/bgmusic.xm" ] || audio_fail "no music at $AUDIO_BUILD/xm/bgmusic.xm"
}

# stop_pid PID [group]: TERM, up to 2 s to go, then KILL.
audio_stop_pid() {
  local target=$1 i
  [ -n "$1" ] || return 0
  [ "${2:-}" = group ] && target=-$1
  if kill -TERM -- "$target" 2>/dev/null; then
    for i in $(seq 20); do kill -0 -- "$target" 2>/dev/null || break; sleep 0.1; done
    kill -KILL -- "$target" 2>/dev/null || true
  fi
  wait "$1" 2>/dev/null || true
}

audio_cleanup() {
  local status=$?
  audio_stop_pid "$TAPPER_PID"; TAPPER_PID=
  audio_stop_pid "$AUDIO_GAME_PID" group; AUDIO_GAME_PID=
  audio_stop_pid "$AUDIO_REC_PID"; AUDIO_REC_PID=
  audio_stop_pid "$AUDIO_PULSE_PID"; AUDIO_PULSE_PID=
  audio_stop_pid "$XVFB_PID"; XVFB_PID=
  if [ -n "$AUDIO_WORK" ]; then
    if [ "$status" -ne 0 ] || [ "${AUDIO_KEEP:-0}" = 1 ]; then echo "kept $AUDIO_WORK" >&2; else rm -rf "$AUDIO_WORK"; fi
  fi
}

# Starts Xvfb, PulseAudio with a null sink and the recorder; the game's ALSA default goes there.
audio_setup() {
  local i
  audio_require
  AUDIO_WORK=$(mktemp -d "${TMPDIR:-/tmp}/tapsprint-audio.XXXXXX")
  trap audio_cleanup EXIT
  trap 'exit 1' INT TERM HUP

  E2E_WORK=$AUDIO_WORK
  start_display "$AUDIO_WORK" || audio_fail "no display"

  # A daemon of our own: no default.pa (-n), no shm, no realtime, no D-Bus, no X.
  mkdir -p "$AUDIO_WORK/run" "$AUDIO_WORK/home" "$AUDIO_WORK/config/alsa"
  chmod 700 "$AUDIO_WORK/run"
  "${AUDIO_PRIORITY[@]}" env -u DISPLAY DBUS_SESSION_BUS_ADDRESS="unix:path=$AUDIO_WORK/no-bus" \
    HOME="$AUDIO_WORK/home" XDG_RUNTIME_DIR="$AUDIO_WORK/run" XDG_CONFIG_HOME="$AUDIO_WORK/config" \
    pulseaudio -n --daemonize=no --system=no --use-pid-file=no \
      --exit-idle-time=-1 --disallow-exit=yes --realtime=no --high-priority=no \
      --disable-shm=yes --log-target=stderr --log-level=info \
      -L "module-null-sink sink_name=capture rate=$AUDIO_RATE channels=2 format=s16le" \
      -L "module-native-protocol-unix socket=$AUDIO_WORK/pulse.sock auth-anonymous=1" \
      2>"$AUDIO_WORK/pulse.log" &
  AUDIO_PULSE_PID=$!
  export PULSE_SERVER="unix:$AUDIO_WORK/pulse.sock" PULSE_COOKIE="$AUDIO_WORK/cookie"
  for i in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
  pactl info >/dev/null 2>&1 || audio_fail "PulseAudio did not start: $(grep -m 3 'E:' "$AUDIO_WORK/pulse.log")"

  # alsa-lib reads $XDG_CONFIG_HOME/alsa/asoundrc after ~/.asoundrc: the real HOME stays untouched.
  cat >"$AUDIO_WORK/config/alsa/asoundrc" <<EOF
pcm.!default { type pulse server "unix:$AUDIO_WORK/pulse.sock" }
ctl.!default { type pulse server "unix:$AUDIO_WORK/pulse.sock" }
EOF
  export XDG_CONFIG_HOME="$AUDIO_WORK/config"

  "${AUDIO_PRIORITY[@]}" pacat --record --raw -d capture.monitor --rate=$AUDIO_RATE --channels=2 --format=s16le \
    --latency-msec=10 --client-name=recorder >"$AUDIO_WORK/rec.raw" 2>"$AUDIO_WORK/rec.log" &
  AUDIO_REC_PID=$!
  # The idle sink may first finish a long block: wait until data flows.
  for i in $(seq 100); do [ "$(audio_rec_bytes)" -gt $((AUDIO_BPS / 5)) ] && break; sleep 0.05; done
  [ "$(audio_rec_bytes)" -gt $((AUDIO_BPS / 5)) ] || audio_fail "no data from the recorder: $(cat "$AUDIO_WORK/rec.log")"
  audio_anchor >"$AUDIO_WORK/anchor.start"
}

audio_rec_bytes() { stat -c %s "$AUDIO_WORK/rec.raw"; }

# Pairs "wall time, recorded bytes": the recording's first frame was made at
# most at time - bytes/rate, and the least of those over many polls is close.
audio_anchor() {
  local i size
  for i in $(seq 40); do size=$(audio_rec_bytes); echo "$(audio_us) $size"; sleep 0.01; done
}
audio_first_frame_us() {
  awk -v b="$AUDIO_BPS" '{v = $1 - $2 * 1e6 / b} NR == 1 || v < m {m = v} END {printf "%.0f", m}' "$1"
}

# audio_start_game [NAME [ENV_ARGS...]]: runs the game in its build folder, in a process group of its own,
# its environment changed by ENV_ARGS as env(1) reads them; stdout and stderr to $AUDIO_WORK/NAME.out
# and NAME.err (NAME: game unless given).
audio_start_game() {
  local name=${1:-game}
  [ $# -eq 0 ] || shift
  rm -f "$AUDIO_WORK/t_game"
  set -m
  (audio_us >"$AUDIO_WORK/t_game"; cd "$AUDIO_BUILD" && exec "${AUDIO_PRIORITY[@]}" env "$@" ./tapsprint) \
    >"$AUDIO_WORK/$name.out" 2>"$AUDIO_WORK/$name.err" </dev/null &
  AUDIO_GAME_PID=$!
  GAME_PID=$AUDIO_GAME_PID
  GAME_OUT=$AUDIO_WORK/$name.out
  set +m
  while [ ! -s "$AUDIO_WORK/t_game" ]; do sleep 0.005; done
  AUDIO_T_GAME=$(cat "$AUDIO_WORK/t_game")
  audio_log "game started (pid $AUDIO_GAME_PID)"
}

audio_game_running() { [ -n "$AUDIO_GAME_PID" ] && kill -0 "$AUDIO_GAME_PID" 2>/dev/null; }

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

# Waits up to TIMEOUT seconds for the game to print LINE on stdout.
audio_wait_line() {
  local line=$1 timeout=$2 end
  end=$(($(audio_us) + timeout * 1000000))
  while [ "$(audio_us)" -lt "$end" ]; do
    grep -qx -- "$line" "$AUDIO_WORK/game.out" && { audio_log "game printed $line"; return 0; }
    audio_game_running || audio_fail "the game exited while waiting for it to print $line"
    sleep 0.05
  done
  audio_fail "the game did not print $line within $timeout s (last line: $(tail -n 1 "$AUDIO_WORK/game.out"))"
}

# Arithmetic and comparison on decimal seconds and levels.
audio_sum() { awk -v a="$1" -v b="$2" 'BEGIN{printf "%.2f", a + b}'; }
audio_above() { awk -v a="$1" -v b="$2" 'BEGIN{exit !(a + 0 > b + 0)}'; }

# The whole screen as a PNG.
audio_screenshot() { xwd -root -silent | convert xwd:- "png:$1"; }

# audio_sprint: taps Space until the race has reached the finish (sprint_to_finish).
audio_sprint() {
  sprint_to_finish
  audio_log "the race is over"
}

# Waits up to TIMEOUT seconds for the game to exit; sets AUDIO_GAME_STATUS (stops it on timeout).
audio_finish_game() {
  local timeout=$1 end
  end=$(($(audio_us) + timeout * 1000000))
  while audio_game_running && [ "$(audio_us)" -lt "$end" ]; do sleep 0.05; done
  if audio_game_running; then
    audio_log "the game is still running after $timeout s: stopping it"
    audio_stop_pid "$AUDIO_GAME_PID" group
    AUDIO_GAME_STATUS=timeout
  else
    AUDIO_GAME_STATUS=0
    wait "$AUDIO_GAME_PID" || AUDIO_GAME_STATUS=$?
    audio_log "game exited with status $AUDIO_GAME_STATUS"
  fi
  AUDIO_GAME_PID=
}

# Runs the game, lets it play SECONDS after its first picture (sets AUDIO_T_PICTURE to when that came),
# ends it with Esc and saves the recording as $AUDIO_WORK/rec.wav. Fails unless the game was still
# running then and ended with status 0. A loaded machine can lose a key press: a second Esc is sent if
# the game is still up 10 s after the first.
audio_play_for() {
  audio_start_game
  audio_wait_picture 60
  # shellcheck disable=SC2034
  AUDIO_T_PICTURE=$(audio_now)
  sleep "$1"
  audio_game_running || audio_fail "the game exited by itself"
  audio_key Escape
  for _ in $(seq 100); do audio_game_running || break; sleep 0.1; done
  ! audio_game_running || audio_key Escape
  audio_finish_game 15
  audio_save_wav "$AUDIO_WORK/rec.wav"
  [ "$AUDIO_GAME_STATUS" = 0 ] || audio_fail "the game ended with status $AUDIO_GAME_STATUS after Esc"
}

# Writes the recording from the game's start until now as OUT.wav (44100 Hz, stereo).
audio_save_wav() {
  local out=$1 first last offset end_bytes i
  sleep 0.3  # what the game played last is still in the sink's buffer
  audio_anchor >"$AUDIO_WORK/anchor.end"
  first=$(audio_first_frame_us "$AUDIO_WORK/anchor.start")
  last=$(audio_first_frame_us "$AUDIO_WORK/anchor.end")
  # Frames the recorder lost shift the end estimate later than the start one.
  echo "recorder_lost_ms=$(((last - first) / 1000))" >"$AUDIO_WORK/rec.info"
  offset=$(awk -v t="$AUDIO_T_GAME" -v f="$first" -v r="$AUDIO_RATE" 'BEGIN{printf "%d", (t - f) * r / 1e6 + 0.5}')
  end_bytes=$(audio_rec_bytes)
  audio_stop_pid "$AUDIO_REC_PID"; AUDIO_REC_PID=
  [ "$offset" -ge 0 ] || audio_fail "the recording starts after the game"
  sox -t raw -r $AUDIO_RATE -e signed -b 16 -c 2 "$AUDIO_WORK/rec.raw" "$out" \
    trim "${offset}s" "$((end_bytes / 4 - offset))s" || audio_fail "sox could not cut the recording"
  audio_log "saved $(soxi -D "$out") s of recording ($(cat "$AUDIO_WORK/rec.info"))"
}

# audio_tool COMMAND ARGS...: analyses of a saved recording (the commands are listed in the tool).
audio_tool() {
  "$AUDIO_SOURCE/tests/tools/audio_tool.py" "$@"
}
