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

play_through_compositor weston whole
echo "PASS: weston with Xwayland, full screen and in a window"
