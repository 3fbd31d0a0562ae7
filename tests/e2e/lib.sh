# Shared helpers for the end-to-end tests: a private Xvfb, the game running in it, screenshots, keys and message boxes.
# shellcheck disable=SC2034  # several variables here are set for the test scripts to read
set -euo pipefail

: "${TAPSPRINT_BUILD:?TAPSPRINT_BUILD must name the build folder}"
GAME="$TAPSPRINT_BUILD/tapsprint"
E2E_WORK=$(mktemp -d "${TMPDIR:-/tmp}/tapsprint-e2e.XXXXXX")
XVFB_PID=""
GAME_PID=""      # the `timeout` process wrapping the game
TAPPER_PID=""    # the xdotool started by tap_fast
GAME_STATUS=""   # exit status of the last game waited for
GAME_OUT=""      # stdout and stderr files of the last game started
GAME_ERR=""
MESSAGE_TEXT=""  # text of the last message box dismissed
MESSAGE_BOX_SIZE="" # its window's size, WIDTHxHEIGHT
CHECK_REASON=""  # why the last screen check failed
LAST_SHOT=""     # the last screenshot taken by wait_for_screen
LAST_SHOT_MS=""  # when it was taken (now_ms)
INTRO_SEEN_MS="" # set by leave_intro: when the intro was first seen, and when Space was pressed
SPACE_MS=""
SPRINT_MS=""     # set by sprint_to_finish: how long the sprint took

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

note() {
  echo "-- $*"
}

cleanup() {
  local status=$?
  if [ -n "$TAPPER_PID" ]; then
    kill "$TAPPER_PID" 2>/dev/null || true
    wait "$TAPPER_PID" 2>/dev/null || true
  fi
  if [ -n "$GAME_PID" ]; then
    kill "$GAME_PID" 2>/dev/null || true
    wait "$GAME_PID" 2>/dev/null || true
  fi
  if [ -n "$XVFB_PID" ]; then
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
  fi
  if [ "$status" -eq 0 ]; then
    rm -rf "$E2E_WORK"
  else
    echo "Screenshots and game output kept in $E2E_WORK" >&2
  fi
}
trap cleanup EXIT

now_ms() {
  local t=$EPOCHREALTIME
  echo $((${t%.*} * 1000 + 10#${t#*.} / 1000))
}

# Every generated file must be there: the tests use the real pictures and music of the build.
require_generated_files() {
  local file
  [ -x "$GAME" ] || fail "no game at $GAME; build it first"
  for file in bmp/intro.bmp bmp/title.bmp bmp/background.bmp bmp/spritesheet.bmp xm/bgmusic.xm; do
    [ -s "$TAPSPRINT_BUILD/$file" ] || fail "the build has not generated $file"
  done
}

# Starts a 640x480 Xvfb on a free display number and exports DISPLAY for it.
start_xvfb() {
  local number_file="$E2E_WORK/display-number" i
  : >"$number_file"
  # Key auto-repeat is pushed a minute away: the tests hold keys for fractions of a second,
  # and a loaded machine must not turn one held key into a stream of presses.
  Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp -noreset -ardelay 60000 -arinterval 60000 \
    3>"$number_file" >"$E2E_WORK/xvfb.log" 2>&1 &
  XVFB_PID=$!
  for ((i = 0; i < 300; i++)); do
    grep -qx '[0-9]\+' "$number_file" && break
    kill -0 "$XVFB_PID" 2>/dev/null || fail "Xvfb did not start: $(cat "$E2E_WORK/xvfb.log")"
    sleep 0.1
  done
  grep -qx '[0-9]\+' "$number_file" || fail "Xvfb gave no display number within 30 s"
  DISPLAY=":$(cat "$number_file")"
  export DISPLAY
  xwininfo -root >/dev/null || fail "cannot reach Xvfb at $DISPLAY"
}

# A display name that no X server answers to.
unused_display() {
  local n
  for ((n = 900; n < 1000; n++)); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ] &&
      ! grep -q "@/tmp/.X11-unix/X$n\$" /proc/net/unix 2>/dev/null; then
      echo ":$n"
      return 0
    fi
  done
  fail "no unused display number between 900 and 999"
}

# A scratch folder holding copies of the build's bmp/ and xm/, to break files in.
scratch_copy() {
  local dir
  dir=$(mktemp -d "$E2E_WORK/run.XXXXXX")
  cp -r "$TAPSPRINT_BUILD/bmp" "$TAPSPRINT_BUILD/xm" "$dir/"
  echo "$dir"
}

# start_game NAME DIR [ENV ARGS...]: runs the game in DIR in the background under a
# 150 s timeout; ENV ARGS go to `env` (e.g. -u DISPLAY). Output goes to NAME.stdout/.stderr.
start_game() {
  local name=$1 dir=$2
  shift 2
  GAME_OUT="$E2E_WORK/$name.stdout"
  GAME_ERR="$E2E_WORK/$name.stderr"
  GAME_STATUS=""
  (cd "$dir" && exec env "$@" timeout -k 5 150 "$GAME" >"$GAME_OUT" 2>"$GAME_ERR") &
  GAME_PID=$!
}

game_running() {
  [ -n "$GAME_PID" ] && kill -0 "$GAME_PID" 2>/dev/null
}

# wait_game_exit SECONDS: waits for the game to end and sets GAME_STATUS; fails if it does not end.
wait_game_exit() {
  local deadline=$(($(now_ms) + $1 * 1000))
  while game_running; do
    (($(now_ms) < deadline)) || fail "the game is still running $1 s after it should have ended"
    sleep 0.1
  done
  GAME_STATUS=0
  wait "$GAME_PID" || GAME_STATUS=$?
  GAME_PID=""
  if [ "$GAME_STATUS" -eq 124 ] || [ "$GAME_STATUS" -eq 137 ]; then
    fail "the game hung and was killed by timeout"
  fi
}

# expect_exit STATUS SECONDS: the game ends within SECONDS with STATUS.
expect_exit() {
  wait_game_exit "$2"
  [ "$GAME_STATUS" -eq "$1" ] ||
    fail "the game exited with status $GAME_STATUS instead of $1; stderr: $(grep -v '^ALSA' "$GAME_ERR" || true)"
}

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

# The game's stdout must be exactly the walk-on trace 1..721, COUNT times over.
expect_walk_on_traces() {
  local expected="$E2E_WORK/expected-trace" i
  : >"$expected"
  for ((i = 0; i < $1; i++)); do seq 1 721 >>"$expected"; done
  diff -q "$expected" "$GAME_OUT" >/dev/null ||
    fail "stdout is not $1 walk-on trace(s) 1..721: $(diff "$expected" "$GAME_OUT" | head -5 | tr '\n' ' ')"
}

expect_no_trace() {
  [ "$(trace_lines)" -eq 0 ] || fail "the walk-on trace was printed ($(trace_lines) lines) though no race was run"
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

# leave_intro NAME: waits for the intro and presses Space 1 s after first seeing it (Space
# counts from the intro's 31st tick), then waits for the title with RUN selected. Returns 1
# when the press started a race instead: the intro had already ended by itself (on its
# 161st tick) and Space landed on the title, as happens when a loaded machine shows the
# intro seconds before a screenshot sees it.
leave_intro() {
  local wait_ms
  wait_for_screen "$1-intro" 60 same_picture "$(enlarged intro)"
  INTRO_SEEN_MS=$LAST_SHOT_MS
  wait_ms=$((INTRO_SEEN_MS + 1000 - $(now_ms)))
  ((wait_ms <= 0)) || sleep "$((wait_ms / 1000)).$(printf '%03d' $((wait_ms % 1000)))"
  SPACE_MS=$(now_ms)
  hold_key space
  wait_for_screen "$1-title" 30 title_or_race
  [ "$(trace_lines)" -eq 0 ]
}

# start_at_title NAME: starts the game and leaves the intro with Space; when Space came too
# late for the intro (see leave_intro), quits with Esc and tries again, up to three times.
start_at_title() {
  local attempt
  for attempt in 1 2 3; do
    start_game "$1" "$TAPSPRINT_BUILD"
    leave_intro "$1" && return 0
    note "the intro had ended by itself before Space came (slow machine); starting again"
    hold_key Escape
    expect_exit 0 20
  done
  fail "three times the intro had ended by itself before Space came"
}

# ---------------------------------------------------------------------------
# Keys, sent with XTEST to the focused (full-screen) game.

# hold_key KEY [SECONDS]: one press of KEY, held long enough for a tick to see it. The game
# reads keys once per tick, and on a loaded machine its main loop stalls now and then for
# longer than 0.2 s, losing shorter presses; so 0.4 s by default (auto-repeat is off).
hold_key() {
  xdotool keydown "$1" sleep "${2:-0.4}" keyup "$1"
}

# tap_fast COUNT: starts COUNT fresh Space presses at about 14 a second (35 ms down, 35 ms
# up) in the background, from one xdotool process (--delay 0 drops xdotool's own 12 ms
# after each key event); tapping tells whether it still runs, stop_tapping ends it.
tap_fast() {
  local chain=() i
  for ((i = 0; i < $1; i++)); do
    chain+=(keydown --delay 0 space sleep 0.035 keyup --delay 0 space sleep 0.035)
  done
  xdotool "${chain[@]}" &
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

# sprint_to_finish: steady fast tapping, in chunks of 70 taps (5 s), while the screen is watched
# for the finish; tapping stops soon after it, long before the result display accepts Space
# (from 160 ticks after the finish). SPRINT_MS: how long it took from the first tap.
sprint_to_finish() {
  local finished="" chunk started
  started=$(now_ms)
  for ((chunk = 1; chunk <= 12; chunk++)); do
    tap_fast 70
    while tapping; do
      if race_at_finish "$(screenshot race)"; then
        finished=yes
        break
      fi
      sleep 0.2
    done
    stop_tapping
    [ -z "$finished" ] || break
  done
  [ -n "$finished" ] || fail "the race did not reach the finish after 60 s of fast tapping: $CHECK_REASON"
  SPRINT_MS=$(($(now_ms) - started))
}

# play_whole_game NAME: from the start, as a player would: through the intro to the title, Space
# for the walk-on (its trace 1..721 exactly once), fast tapping to the finish, the result blacked
# out, Space back to the title, and Esc: the game ends with status 0.
play_whole_game() {
  start_at_title "$1"
  expect_no_trace
  hold_key space
  wait_for_trace 1 30
  note "walk-on started"
  wait_for_trace 721 90
  sleep 0.5
  expect_walk_on_traces 1
  sprint_to_finish
  note "finish seen $SPRINT_MS ms after tapping began"
  wait_for_screen result 30 result_blacked_out
  hold_key space
  wait_for_screen title-again 30 is_title 0
  hold_key Escape
  expect_exit 0 20
  expect_walk_on_traces 1
}

# ---------------------------------------------------------------------------
# Message boxes: Allegro shows them with xmessage and waits for it.

message_box_window() {
  xdotool search --name '^xmessage$' 2>/dev/null | head -n 1 || true
}

# dismiss_message_box SECONDS: waits for the game's message box, keeps its text in
# MESSAGE_TEXT and clicks its OK button; fails if no box appears in time.
dismiss_message_box() {
  local deadline=$(($(now_ms) + $1 * 1000)) window="" game xmessage_pid button i
  while [ -z "$window" ]; do
    window=$(message_box_window)
    [ -n "$window" ] && break
    game_running || fail "the game ended without showing a message box; stderr: $(grep -v '^ALSA' "$GAME_ERR" || true)"
    (($(now_ms) < deadline)) || fail "no message box appeared within $1 s"
    sleep 0.1
  done
  game=$(pgrep -P "$GAME_PID" | head -n 1 || true)
  xmessage_pid=$(pgrep -x -P "${game:-0}" xmessage | head -n 1 || true)
  [ -n "$xmessage_pid" ] || fail "a message box is shown, but not by the game"
  local arguments
  mapfile -d '' arguments <"/proc/$xmessage_pid/cmdline"
  MESSAGE_TEXT=${arguments[-1]}
  MESSAGE_BOX_SIZE=$(xwininfo -id "$window" | awk '/^ *Width:/ { w = $2 } /^ *Height:/ { h = $2 } END { print w "x" h }')
  # The OK button is the box's small child window below the text (relative y > 20).
  button=$(xwininfo -tree -id "$window" |
    awk '$1 ~ /^0x/ && match($0, /[0-9]+x[0-9]+\+-?[0-9]+\+-?[0-9]+ +\+-?[0-9]+\+-?[0-9]+$/) {
           split(substr($0, RSTART), g, /[x+ ]+/)
           if (g[4] > 20 && g[2] < 40) { print g[5] + int(g[1] / 2), g[6] + int(g[2] / 2); exit }
         }')
  [ -n "$button" ] || fail "cannot find the OK button of the message box"
  # shellcheck disable=SC2086
  xdotool mousemove $button click 1
  for ((i = 0; i < 50; i++)); do
    [ -z "$(message_box_window)" ] && return 0
    sleep 0.1
  done
  note "clicking OK did not close the message box; ending xmessage instead"
  kill "$xmessage_pid" 2>/dev/null || true
}

# The last message box showed its whole text: the box within the 640x480 screen, and no line
# longer than 70 characters (at 640x480 xmessage caps its box at 458 pixels, 71 characters).
expect_message_box_fits() {
  local longest
  longest=$(awk '{ if (length($0) > n) n = length($0) } END { print n + 0 }' <<<"$MESSAGE_TEXT")
  ((longest <= 70)) || fail "a line of the message box has $longest characters: $MESSAGE_TEXT"
  ((${MESSAGE_BOX_SIZE%x*} <= 640 && ${MESSAGE_BOX_SIZE#*x} <= 480)) ||
    fail "the message box is $MESSAGE_BOX_SIZE, larger than the 640x480 screen: $MESSAGE_TEXT"
}

expect_no_message_box() {
  [ -z "$(message_box_window)" ] || fail "an unexpected message box is shown"
}

# ---------------------------------------------------------------------------
# Faults at run time: the game's own process, the screen to hit, and how it ended.

# The game's own process (the child of the timeout wrapper); prints its pid.
game_process() {
  pgrep -x -P "$GAME_PID" tapsprint | head -n 1 || true
}

# reach_screen NAME SCREEN: starts the game and brings it to SCREEN: intro, title or race
# (the walk-on, a few trace lines in). Sleeps a random fraction of a second afterwards, so
# that what follows lands anywhere in the frame loop.
reach_screen() {
  case $2 in
    intro)
      local attempt
      for attempt in 1 2 3; do
        start_game "$1" "$TAPSPRINT_BUILD"
        wait_for_screen "$1-intro" 60 intro_or_title
        same_picture "$(enlarged intro)" "$LAST_SHOT" && break
        # A loaded machine can show the whole intro between two screenshots.
        ((attempt < 3)) || fail "three times the intro had ended before a screenshot saw it"
        note "the intro had ended before a screenshot saw it (slow machine); starting again"
        hold_key Escape
        expect_exit 0 20
      done
      ;;
    title) start_at_title "$1" ;;
    race)
      start_at_title "$1"
      hold_key space
      wait_for_trace 3 30
      ;;
    *) fail "reach_screen: no screen called $2" ;;
  esac
  sleep "0.$((RANDOM % 10))$((RANDOM % 10))"
}

# intro_or_title SHOT: the intro picture, or the title that follows it.
intro_or_title() {
  same_picture "$(enlarged intro)" "$1" || is_title 0 "$1"
}

# gone_ms PID SECONDS: waits until process PID has ended; prints how many milliseconds that
# took, or fails when it still runs after SECONDS (it hangs).
gone_ms() {
  local start deadline
  start=$(now_ms)
  deadline=$((start + $2 * 1000))
  while kill -0 "$1" 2>/dev/null && [ "$(ps -o stat= -p "$1" 2>/dev/null | cut -c1)" != Z ]; do
    (($(now_ms) < deadline)) || fail "the game ($1) still runs $2 s later: it hangs ($(ps -o stat=,wchan= -p "$1" || true))"
    sleep 0.02
  done
  echo $(($(now_ms) - start))
}

# The game's lines on standard error, without the sound library's complaints about a
# machine without sound.
game_errors() {
  grep -v '^ALSA\|^AL lib\|^$' "$GAME_ERR" || true
}

# No window is left on the display and the keyboard is free again: another client can grab it.
expect_display_released() {
  local windows
  windows=$(xwininfo -root -children | grep -c '^ *0x' || true)
  ((windows == 0)) || fail "$windows window(s) left on the display after the game ended"
}

SLOWEST_MS=0  # the longest a game took to be gone in fault_run
# fault_run NAME SCREEN COMMAND...: brings the game to SCREEN, runs COMMAND with the game's
# pid as its last argument, waits for the game to end (fails when it still runs 20 s later),
# sets GAME_STATUS and GONE_MS (how long it took) and keeps the longest in SLOWEST_MS.
fault_run() {
  local name=$1 screen=$2 pid
  shift 2
  reach_screen "$name" "$screen"
  pid=$(game_process)
  [ -n "$pid" ] || fail "$name: cannot find the game's process"
  "$@" "$pid"
  GONE_MS=$(gone_ms "$pid" 20)
  wait_game_exit 5
  ((GONE_MS <= SLOWEST_MS)) || SLOWEST_MS=$GONE_MS
}
