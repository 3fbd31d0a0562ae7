#!/usr/bin/env bash
# End-to-end: the game through Xwayland under kwin_wayland nested in Xvfb, the keys typed on the
# host so that they pass through the compositor: full screen on the 1600x900 output (the picture
# enlarged 15 times, square pixels, black beside it), the intro, title and walk-on by keys from the
# first frame with no click, none reaching the window behind, Esc with status 0; then in a window.
# labels: desktop
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/desktop_lib.sh"
require_generated_files
command -v xev >/dev/null || fail "xev is missing (scripts/install-deps.sh test installs x11-utils)"

XVFB_SCREEN=1920x1080x24 start_xvfb
start_nested_kwin 1600 900
PICTURE="200 0 15"
play_through_compositor kwin short
echo "PASS: kwin_wayland with Xwayland, full screen and in a window"
