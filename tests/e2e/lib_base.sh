# The base of the end-to-end toolkit, for every script that runs the real game: display, sound, keys, the game's screens.
# Sourcing it starts nothing and sets no trap (lib.sh does, for the tests). Scripts set TAPSPRINT_BUILD (the build
# folder), E2E_WORK (a scratch folder for screenshots) and GAME_PID (the game, or the process wrapping it) before using it.
# shellcheck disable=SC2034  # several variables here are set for the sourcing scripts to read

# How long a key is held. The game reads keys once per 1/30 s tick, and on a loaded machine its
# main loop stalls now and then for longer than 0.2 s, losing shorter presses. Every script
# presses keys with hold_key; only fast tapping (tap_fast) is shorter, on purpose.
HOLD_SECONDS=0.4
TAP_HALF_SECONDS=0.035  # fast tapping: this long down, this long up (about 14 taps a second)
XVFB_PID=""
PULSE_PID=""     # the private sound server (start_sound_server)
# Root runs the game, its display and the key presses ahead of other work on the machine, as a
# player's desktop runs the game in front: background load must not stall the tick loop so long
# that taps fall together. A command prefix, empty when the tests cannot raise priorities.
FOREGROUND_PRIORITY=()
[ "$(id -u)" -ne 0 ] || FOREGROUND_PRIORITY=(nice -n -10)
TAPPER_PID=""    # the xdotool started by tap_fast
CHECK_REASON=""  # why the last screen check failed
LAST_SHOT=""     # the last screenshot taken by wait_for_screen
LAST_SHOT_MS=""  # when it was taken (now_ms)
SKIPPED=77       # the exit status of a test that cannot run here (ctest's SKIP_RETURN_CODE)
EXIT_STEPS=()    # clean-up commands registered with on_exit, run last first by stop_everything

# fail MESSAGE: ends the script as failed; the game's last lines on standard error (when one ran) follow.
# FAIL_CONTEXT, when set, is named with every failure (a random seed, say).
fail() {
  echo "FAIL${FAIL_CONTEXT:+ ($FAIL_CONTEXT)}: $*" >&2
  if [ -n "${GAME_ERR:-}" ] && [ -s "$GAME_ERR" ]; then
    echo "--- the game's standard error ($GAME_ERR):" >&2
    grep -v '^ALSA' "$GAME_ERR" | tail -n 20 >&2 || true
  fi
  exit 1
}

# skip REASON: ends the script as skipped (it cannot run on this machine).
skip() {
  echo "SKIPPED: $*" >&2
  exit "$SKIPPED"
}

note() {
  echo "-- $*"
}

now_ms() {
  local t=$EPOCHREALTIME
  echo $((${t%.*} * 1000 + 10#${t#*.} / 1000))
}

# Wall clock in microseconds, without a fork.
now_us() {
  local t=$EPOCHREALTIME
  echo "${t/[.,]/}"
}

# stop_process PID: ends a process this script started (SIGTERM, then SIGKILL after 2 s) and waits
# for it; a no-op for an empty PID.
stop_process() {
  local i
  [ -n "$1" ] || return 0
  if kill -TERM "$1" 2>/dev/null; then
    for ((i = 0; i < 20; i++)); do
      kill -0 "$1" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL "$1" 2>/dev/null || true
  fi
  wait "$1" 2>/dev/null || true
}

# on_exit COMMAND...: one more clean-up step for when the script (or the isolated run) ends; the
# steps run last registered first, after the game and before the display are stopped.
on_exit() {
  EXIT_STEPS+=("$(printf '%q ' "$@")")
}

# stop_everything: ends what this script started: fast tapping, the game, the registered steps,
# the display. Safe to run twice.
stop_everything() {
  local i game=""
  stop_process "$TAPPER_PID"
  TAPPER_PID=""
  # A hung game may ignore the wrapper's SIGTERM and outlive it: it is killed by its own pid.
  [ -z "$GAME_PID" ] || game=$(pgrep -P "$GAME_PID" 2>/dev/null | head -n 1 || true)
  stop_process "$GAME_PID"
  GAME_PID=""
  [ -z "$game" ] || kill -KILL "$game" 2>/dev/null || true
  for ((i = ${#EXIT_STEPS[@]} - 1; i >= 0; i--)); do
    eval "${EXIT_STEPS[i]}" || true
  done
  EXIT_STEPS=()
  stop_process "$XVFB_PID"
  XVFB_PID=""
}

# isolated COMMAND...: runs COMMAND in a subshell that ends everything it started when it ends, by
# failing or not (the display, the game, a sound server), and sets ISOLATED_STATUS to its status.
# For scripts that run a set-up several times (one recording per module, a retry on a starved
# machine). The subshell runs apart and is waited for, so that `set -e` holds inside it (bash
# ignores it in a subshell whose status is tested with || or if).
ISOLATED_STATUS=0
isolated() {
  local pid
  (
    EXIT_STEPS=() XVFB_PID="" GAME_PID="" TAPPER_PID="" PULSE_PID=""
    trap stop_everything EXIT
    "$@"
  ) &
  pid=$!
  ISOLATED_STATUS=0
  wait "$pid" || ISOLATED_STATUS=$?
}

game_running() {
  [ -n "${GAME_PID:-}" ] && kill -0 "$GAME_PID" 2>/dev/null
}

# start_display WORK [repeat]: starts a 640x480 Xvfb (XVFB_SCREEN, when set, names another size and
# depth) on a free display number (pid in XVFB_PID)
# and exports DISPLAY; returns 1 with a message on standard error when it does not start.
# Key auto-repeat is pushed a minute away unless "repeat" asks for a player's desktop (660 ms,
# 25 a second): the tests hold keys for fractions of a second, and a loaded machine must not
# turn one held key into a stream of presses.
start_display() {
  local work=$1 number_file="$1/display-number" i
  local repeat=(-ardelay 60000 -arinterval 60000)
  [ "${2:-}" != repeat ] || repeat=(-ardelay 660 -arinterval 40)
  : >"$number_file"
  "${FOREGROUND_PRIORITY[@]}" Xvfb -displayfd 3 -screen 0 "${XVFB_SCREEN:-640x480x24}" -nolisten tcp -noreset "${repeat[@]}" \
    3>"$number_file" >"$work/xvfb.log" 2>&1 &
  XVFB_PID=$!
  for ((i = 0; i < 300; i++)); do
    grep -qx '[0-9]\+' "$number_file" && break
    kill -0 "$XVFB_PID" 2>/dev/null || { echo "Xvfb did not start: $(cat "$work/xvfb.log")" >&2; return 1; }
    sleep 0.1
  done
  grep -qx '[0-9]\+' "$number_file" || { echo "Xvfb gave no display number within 30 s" >&2; return 1; }
  DISPLAY=":$(cat "$number_file")"
  export DISPLAY
  xwininfo -root >/dev/null || { echo "cannot reach Xvfb at $DISPLAY" >&2; return 1; }
}

# silence_sound WORK: points ALSA's default device at its null device (through XDG_CONFIG_HOME),
# so that the music code really streams without a sound card.
silence_sound() {
  mkdir -p "$1/config/alsa"
  echo 'pcm.!default { type null }' >"$1/config/alsa/asoundrc"
  export XDG_CONFIG_HOME="$1/config"
}

# wait_for_window SECONDS: waits until the game's window (named "Tap Sprint") exists.
wait_for_window() {
  local deadline=$(($(now_ms) + $1 * 1000))
  until xdotool search --name 'Tap Sprint' >/dev/null 2>&1; do
    game_running || fail "the game ended before its window appeared"
    (($(now_ms) < deadline)) || fail "no game window within $1 s"
    sleep 0.1
  done
}

# start_sound_server SINK: a private PulseAudio (pid in PULSE_PID, stopped with the script) with one
# null sink named SINK, reached through PULSE_SERVER: no default.pa, no shm, no realtime, no D-Bus, no X.
start_sound_server() {
  local dir="$E2E_WORK/pulse" i
  mkdir -p "$dir/home" "$dir/run"
  chmod 700 "$dir/run"
  "${FOREGROUND_PRIORITY[@]}" env -u DISPLAY DBUS_SESSION_BUS_ADDRESS="unix:path=$dir/no-bus" \
    HOME="$dir/home" XDG_RUNTIME_DIR="$dir/run" XDG_CONFIG_HOME="$dir/home" \
    pulseaudio -n --daemonize=no --system=no --use-pid-file=no \
      --exit-idle-time=-1 --disallow-exit=yes --realtime=no --high-priority=no \
      --disable-shm=yes --log-target=stderr --log-level=info \
      -L "module-null-sink sink_name=$1 ${SINK_FORMAT:-}" \
      -L "module-native-protocol-unix socket=$dir/pulse.sock auth-anonymous=1" \
      2>"$dir/pulse.log" &
  PULSE_PID=$!
  on_exit stop_process "$PULSE_PID"
  export PULSE_SERVER="unix:$dir/pulse.sock" PULSE_COOKIE="$dir/cookie"
  for ((i = 0; i < 100; i++)); do
    pactl info >/dev/null 2>&1 && return 0
    kill -0 "$PULSE_PID" 2>/dev/null || break
    sleep 0.1
  done
  fail "PulseAudio did not start: $(grep -m 3 'E:' "$dir/pulse.log")"
}

# ---------------------------------------------------------------------------
# The walk-on trace: the game prints each walk-on tick on standard output (in GAME_OUT).

# The number of lines on the game's stdout that are bare numbers (the walk-on trace).
trace_lines() {
  grep -c '^[0-9]\+$' "$GAME_OUT" || true
}

# wait_for_trace COUNT SECONDS: waits until stdout holds at least COUNT trace lines.
wait_for_trace() {
  local deadline=$(($(now_ms) + $2 * 1000))
  while (($(trace_lines) < $1)); do
    game_running || fail "the game ended after printing only $(trace_lines) of $1 walk-on lines"
    (($(now_ms) < deadline)) || fail "only $(trace_lines) walk-on lines on stdout after $2 s, expected $1"
    sleep 0.2
  done
}

# ---------------------------------------------------------------------------
# Keys, sent with XTEST to the focused (full-screen) game.

# hold_key KEY [SECONDS]: one press of KEY, held HOLD_SECONDS unless SECONDS says otherwise.
hold_key() {
  "${FOREGROUND_PRIORITY[@]}" xdotool keydown "$1" sleep "${2:-$HOLD_SECONDS}" keyup "$1"
}

# tap_chain COUNT HALF: the xdotool arguments for COUNT fresh Space presses, each HALF seconds
# down and HALF up (--delay 0 drops xdotool's own 12 ms after each key event), in TAP_CHAIN.
tap_chain() {
  local i
  TAP_CHAIN=()
  for ((i = 0; i < $1; i++)); do
    TAP_CHAIN+=(keydown --delay 0 space sleep "$2" keyup --delay 0 space sleep "$2")
  done
}

# tap_at COUNT HALF: COUNT presses (tap_chain) from one xdotool process; returns when done.
tap_at() {
  tap_chain "$1" "$2"
  "${FOREGROUND_PRIORITY[@]}" xdotool "${TAP_CHAIN[@]}"
}

# tap_fast COUNT: starts COUNT fast taps (TAP_HALF_SECONDS) from one xdotool process in the
# background; tapping tells whether they still run, stop_tapping ends them.
tap_fast() {
  tap_chain "$1" "$TAP_HALF_SECONDS"
  "${FOREGROUND_PRIORITY[@]}" xdotool "${TAP_CHAIN[@]}" &
  TAPPER_PID=$!
}

tapping() {
  [ -n "$TAPPER_PID" ] && kill -0 "$TAPPER_PID" 2>/dev/null
}

# stop_tapping: ends tap_fast and makes sure Space is left released.
stop_tapping() {
  if [ -n "$TAPPER_PID" ]; then
    kill "$TAPPER_PID" 2>/dev/null || true
    wait "$TAPPER_PID" 2>/dev/null || true
    TAPPER_PID=""
    xdotool keyup space
  fi
}

# sprint_to_finish: fast tapping in bursts of 28 taps (2 s) while the screen is looked at for the
# finish; a burst is started only when the last look is done, so however slow a look is on a
# loaded machine, at most two bursts (120 ticks) come after the finish, before the result display
# accepts Space (from 160 ticks after it). SPRINT_MS: how long it took from the first tap.
sprint_to_finish() {
  local started deadline finished=""
  started=$(now_ms)
  deadline=$((started + 120000))
  while [ -z "$finished" ]; do
    (($(now_ms) < deadline)) || fail "the race did not reach the finish after 120 s of fast tapping: $CHECK_REASON"
    game_running || fail "the game ended during the race"
    tap_fast 28
    race_at_finish "$(screenshot race)" && finished=yes
    wait "$TAPPER_PID" 2>/dev/null || true
    TAPPER_PID=""
  done
  SPRINT_MS=$(($(now_ms) - started))
}

# ---------------------------------------------------------------------------
# Pictures. The Xvfb root is exactly the game's 640x480 display (the full-screen
# window, or the fallback window placed at 0,0), so the root is captured.

# screenshot NAME: captures the screen into NAME.xwd (raw, quick to write) and prints its path.
screenshot() {
  local out="$E2E_WORK/$1.xwd"
  xwd -root -silent >"$out"
  echo "$out"
}

# viewable SHOT: a PNG copy of a screenshot, for the failure messages; prints its path.
viewable() {
  convert "$1" png:"${1%.xwd}.png"
  echo "${1%.xwd}.png"
}

# enlarged PICTURE [X]: a generated picture's 80x60 area from column X, enlarged 8x; prints its path.
enlarged() {
  local x=${2:-0}
  local out="$E2E_WORK/expected-$1-$x.png"
  [ -e "$out" ] ||
    convert "$TAPSPRINT_BUILD/bmp/$1.bmp" -crop "80x60+$x+0" +repage -filter point -resize 800% png:"$out"
  echo "$out"
}

# geometry X Y W H: the display geometry of a back-buffer rectangle.
geometry() {
  echo "$(($3 * 8))x$(($4 * 8))+$(($1 * 8))+$(($2 * 8))"
}

# differing_pixels A B [X Y W H]: how many display pixels differ, optionally only inside
# a back-buffer rectangle. A or B may be "-" for a picture on standard input.
differing_pixels() {
  local a=$1 b=$2 out status=0
  if (($# == 6)); then
    a="${a}[$(geometry "$3" "$4" "$5" "$6")]"
    b="${b}[$(geometry "$3" "$4" "$5" "$6")]"
  fi
  out=$(compare -metric AE "$a" "$b" null: 2>&1) || status=$?
  ((status <= 1)) || fail "cannot compare $a with $b: $out"
  awk '{ printf "%d\n", $1 }' <<<"$out"
}

# mask IN OUT RECT...: paints each back-buffer rectangle "X Y W H" magenta (OUT may be miff:-).
mask() {
  local in=$1 out=$2 rect x y w h
  shift 2
  local draws=()
  for rect in "$@"; do
    read -r x y w h <<<"$rect"
    draws+=(-draw "rectangle $((x * 8)),$((y * 8)) $(((x + w) * 8 - 1)),$(((y + h) * 8 - 1))")
  done
  convert "$in" -fill magenta "${draws[@]}" "$out"
}

# same_picture EXPECTED SHOT: the screenshot equals the expected picture exactly.
same_picture() {
  local n
  n=$(differing_pixels "$1" "$2")
  CHECK_REASON="$n pixels differ from $(basename "$1")"
  [ "$n" -eq 0 ]
}

# The title's selection marker beside RUN (0) and HELP (1), with its shadow; the help
# panel covers rows 36..59, and the game may draw its top edge on row 35.
MARKER_BOXES=("22 18 5 8" "22 27 5 8")
HELP_PANEL="0 36 80 24"
HELP_PANEL_EDGE="0 35 80 1"

# is_title SELECTION SHOT: the title picture with the marker beside entry SELECTION only,
# and the help panel over rows 36..59 exactly when HELP is selected.
is_title() {
  local selection=$1 shot=$2 title masked n
  local changed=("${MARKER_BOXES[selection]}")
  ((selection == 0)) || changed+=("$HELP_PANEL" "$HELP_PANEL_EDGE")
  title=$(enlarged title)
  masked="$E2E_WORK/expected-title-masked-$selection.png"
  [ -e "$masked" ] || mask "$title" "$masked" "${changed[@]}"
  n=$(mask "$shot" miff:- "${changed[@]}" | differing_pixels "$masked" -)
  CHECK_REASON="$n pixels differ from the title picture outside the marker beside entry $selection"
  ((n == 0)) || return 1
  # shellcheck disable=SC2086
  n=$(differing_pixels "$title" "$shot" ${MARKER_BOXES[selection]})
  CHECK_REASON="no marker beside entry $selection"
  ((n > 0)) || return 1
  if ((selection == 1)); then
    # shellcheck disable=SC2086
    n=$(differing_pixels "$title" "$shot" $HELP_PANEL)
    CHECK_REASON="the help panel is missing: only $n of 122880 pixels in rows 36..59 differ from the title"
    ((n > 122880 / 2)) || return 1
  fi
  return 0
}

# The race has reached the finish: rows 10..34 (only the stadium, no figure or text)
# show the background scrolled to the finish, column 465.
race_at_finish() {
  local n
  n=$(differing_pixels "$(enlarged background 465)" "$1" 0 10 80 25)
  CHECK_REASON="rows 10..34 differ from the stadium at the finish in $n pixels"
  [ "$n" -eq 0 ]
}

# non_black_pixels SHOT X Y W H: how many display pixels in a back-buffer rectangle are not black.
non_black_pixels() {
  convert "$1[$(geometry "$2" "$3" "$4" "$5")]" -fill white +opaque black -format '%[fx:round(mean*w*h)]' info:
}

# The result display has turned black but for the time text (rows 2..9) and the runner
# (rows 35..44): nothing else is lit, and both of those are.
result_blacked_out() {
  local elsewhere text runner
  elsewhere=$(($(non_black_pixels "$1" 0 10 80 25) + $(non_black_pixels "$1" 0 45 80 15)))
  CHECK_REASON="$elsewhere pixels in rows 10..34 and 45..59 are not black"
  ((elsewhere == 0)) || return 1
  text=$(non_black_pixels "$1" 0 0 80 10)
  runner=$(non_black_pixels "$1" 0 35 80 10)
  CHECK_REASON="the black result display lacks the time ($text lit pixels) or the runner ($runner)"
  ((text > 0 && runner > 0))
}

# wait_for_screen NAME SECONDS CHECK [ARGS...]: takes screenshots NAME.xwd until
# CHECK ARGS... SHOT succeeds; fails the test with CHECK_REASON when SECONDS pass.
wait_for_screen() {
  local name=$1 seconds=$2
  shift 2
  local deadline=$(($(now_ms) + seconds * 1000))
  while :; do
    LAST_SHOT_MS=$(now_ms)
    LAST_SHOT=$(screenshot "$name")
    "$@" "$LAST_SHOT" && return 0
    game_running || fail "waiting for $name: the game has ended ($CHECK_REASON)"
    (($(now_ms) < deadline)) || fail "no $name screen within $seconds s: $CHECK_REASON (see $(viewable "$LAST_SHOT"))"
    sleep 0.2
  done
}

# title_or_race SHOT: the title with RUN selected, or else a walk-on trace has begun.
title_or_race() {
  [ "$(trace_lines)" -eq 0 ] || return 0
  is_title 0 "$1"
}

# picture_or_title PICTURE SHOT: the screenshot is PICTURE (the intro, most often), or else the title
# that follows the intro: on a loaded machine the intro's 5 s can pass between two screenshots.
picture_or_title() {
  same_picture "$1" "$2" || is_title 0 "$2"
}

# intro_or_title SHOT: the intro picture, or the title that follows it.
intro_or_title() {
  picture_or_title "$(enlarged intro)" "$1"
}

# wait_for_intro NAME [PICTURE]: waits up to 60 s until the game shows the intro (PICTURE, an
# enlarged expected intro, when the test changed it) or the title after it. Returns 1 when only
# the title was seen: a test that must see the intro itself then starts the game again.
wait_for_intro() {
  local picture=${2:-$(enlarged intro)}
  wait_for_screen "$1-intro" 60 picture_or_title "$picture"
  same_picture "$picture" "$LAST_SHOT"
}

# The race is over: the stadium at the finish, or the result display blacked out after it.
race_over() {
  race_at_finish "$1" || result_blacked_out "$1"
}
