#!/usr/bin/env bash
# End-to-end: the game under a real window manager (openbox) on a 1920x1080 screen, full screen and
# in a window (--window): its class, _NET_WM_NAME and runner icon, full screen at the screen's own
# size with the picture scaled 18 times, the keys from the first frame and none of them reaching
# the window it was started over, and a second copy refused while one runs.
# labels: desktop
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/desktop_lib.sh"
require_generated_files
for tool in openbox xev xprop xwininfo; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps.sh test installs it)"
done
window_class=$(sed -n 's/^StartupWMClass=//p' "$TAPSPRINT_SOURCE/packaging/tapsprint.desktop")

XVFB_SCREEN=1920x1080x24 start_xvfb
WM_PID=""
stop_wm() { stop_process "$WM_PID"; }
openbox --sm-disable >"$E2E_WORK/openbox.log" 2>&1 &
WM_PID=$!
on_exit stop_wm
for ((i = 0; i < 100; i++)); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  kill -0 "$WM_PID" || fail "openbox did not start: $(cat "$E2E_WORK/openbox.log")"
  sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' || fail "openbox did not take the screen within 10 s"

# The game's icon as the desktop entry's 32x32 picture, in raw RGBA.
convert "$TAPSPRINT_BUILD/icons/hicolor/32x32/apps/tapsprint.png" -depth 8 "rgba:$E2E_WORK/icon.rgba"

# expect_identity WINDOW WHAT: the class of the desktop entry, the name, and the runner icon.
expect_identity() {
  local class name
  class=$(xprop -id "$1" WM_CLASS)
  [ "$class" = "WM_CLASS(STRING) = \"tapsprint\", \"$window_class\"" ] || fail "$2: the class is $class"
  name=$(xprop -id "$1" _NET_WM_NAME)
  [ "$name" = '_NET_WM_NAME(UTF8_STRING) = "Tap Sprint"' ] || fail "$2: the name is $name"
  xprop -notype -id "$1" 32c _NET_WM_ICON >"$E2E_WORK/icon.xprop"
  "$TAPSPRINT_SOURCE/tests/tools/window_icon_matches.py" "$E2E_WORK/icon.xprop" 32 "$E2E_WORK/icon.rgba" ||
    fail "$2: the window's icon is not the game's runner"
  note "$2: class tapsprint/$window_class, name \"Tap Sprint\", the runner icon"
}

game_window() {
  xdotool search --onlyvisible --class "^$window_class\$" 2>/dev/null | head -n 1
}

# expect_second_copy_refused: a second copy on the same display says in one line and in a message
# box that the game is running, and ends with status 1; the first plays on.
expect_second_copy_refused() {
  local second status=0 box="" xmessage text i
  (cd "$TAPSPRINT_BUILD" && exec timeout 30 "$GAME" >"$E2E_WORK/second.stdout" 2>"$E2E_WORK/second.stderr") &
  second=$!
  for ((i = 0; i < 200; i++)); do
    box=$(xdotool search --name '^xmessage$' 2>/dev/null | head -n 1 || true)
    [ -z "$box" ] && kill -0 "$second" 2>/dev/null || break
    sleep 0.1
  done
  [ -n "$box" ] || fail "the second copy showed no message box: $(cat "$E2E_WORK/second.stderr")"
  xmessage=$(pgrep -x xmessage -P "$(pgrep -P "$second" | head -n 1)" | head -n 1)
  text=$(tr '\0' ' ' <"/proc/$xmessage/cmdline")
  grep -q "already running" <<<"$text" || fail "the second copy's box does not say the game runs: $text"
  kill "$xmessage"
  wait "$second" || status=$?
  [ "$status" -eq 1 ] || fail "the second copy ended with status $status instead of 1"
  # The game's own lines (the box's program may add its own complaints about fonts).
  [ "$(grep -c '^tapsprint:' "$E2E_WORK/second.stderr")" -eq 1 ] &&
    grep -q '^tapsprint: Tap Sprint is already running' "$E2E_WORK/second.stderr" ||
    fail "the second copy did not say in one line that Tap Sprint runs: $(cat "$E2E_WORK/second.stderr")"
  game_running || fail "the first copy ended when the second started"
  note "a second copy: one line, a message box, status 1; the first plays on"
}

# Each case: how the game is started, then where its picture is ("" for wherever its window is).
for mode in full-screen window; do
  GAME_ARGS=()
  [ "$mode" = window ] && GAME_ARGS=(--window)
  start_window_behind
  start_game "$mode" "$TAPSPRINT_BUILD"
  wait_for_game_window 60
  xdotool keydown space
  window=""
  for ((i = 0; i < 100; i++)); do
    window=$(game_window)
    [ -z "$window" ] || break
    sleep 0.1
  done
  [ -n "$window" ] || fail "$mode: no visible window of class $window_class"
  if [ "$mode" = full-screen ]; then
    PICTURE="240 0 18"
    xprop -id "$window" _NET_WM_STATE | grep -q _NET_WM_STATE_FULLSCREEN || fail "the window is not full screen: $(xprop -id "$window" _NET_WM_STATE)"
  else
    x=$(xwininfo -id "$window" | awk '/Absolute upper-left X/ { print $4 }')
    y=$(xwininfo -id "$window" | awk '/Absolute upper-left Y/ { print $4 }')
    PICTURE="$x $y 8"
    PICTURE_IN_WINDOW=yes
  fi
  wait_for_picture "$mode-title" 60 title_or_race
  xdotool keyup space
  wait_for_picture "$mode-title" 60 title_or_race
  [ "$(trace_lines)" -eq 0 ] || fail "$mode: the intro was over before Space came"
  expect_identity "$window" "$mode"
  [ "$mode" = window ] || expect_second_copy_refused
  hold_key space
  wait_for_trace 3 30
  hold_key Escape
  expect_exit 0 30
  expect_nothing_behind
  stop_behind
  note "$mode: the picture at $PICTURE (left, top, factor), keys from the first frame, none behind"
done
echo "PASS: name, class and icon, full screen and in a window, under openbox; a second copy refused"
