#!/usr/bin/env bash
# End-to-end: the game through Xwayland under weston, nested in Xvfb with its X11 backend, the keys
# typed on the host so that they pass through the compositor: full screen on the 1600x900 output
# (the picture enlarged 15 times, square pixels, black beside it), a whole game by keys from the
# first frame with no click, none of them reaching the window the game was started over, Esc with
# status 0; then in a window (--window), the keys again.
# labels: desktop
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/desktop_lib.sh"
require_generated_files
for tool in weston Xwayland xev; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps.sh test installs it)"
done

XVFB_SCREEN=1920x1080x24 start_xvfb
start_nested_weston 1600 900
PICTURE="200 0 15"

start_window_behind
start_game weston-full-screen "$TAPSPRINT_BUILD" DISPLAY="$GAME_DISPLAY"
wait_for_game_window 60
# The pointer over the picture, where the game shows none.
xdotool mousemove 800 450
xdotool keydown space
wait_for_picture full-screen-title 60 title_or_race
xdotool keyup space
wait_for_picture full-screen-title 60 title_or_race
[ "$(trace_lines)" -eq 0 ] || fail "the intro was over before Space came"
hold_key space
wait_for_trace 721 90
sleep 0.5
expect_walk_on_traces 1
sprint_to_finish
wait_for_picture result 30 result_blacked_out
hold_key space
wait_for_picture title-again 30 is_title 0
hold_key Escape
expect_exit 0 20
expect_walk_on_traces 1
expect_nothing_behind
stop_behind
note "full screen: a whole game by keys, the picture at $PICTURE (left, top, factor), no key behind"

GAME_ARGS=(--window)
start_game weston-window "$TAPSPRINT_BUILD" DISPLAY="$GAME_DISPLAY"
expect_keys_by_trace weston-window
note "in a window: keys from the first frame"
echo "PASS: weston with Xwayland, full screen and in a window"
