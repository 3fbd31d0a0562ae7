#!/usr/bin/env bash
# End-to-end: the game full screen on X screens of many sizes with no window manager: the picture
# enlarged by the largest whole factor that fits, square pixels, centred in black, on the first
# monitor of a screen that spans two, and the keys from the first frame without a click.
# labels: desktop
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/desktop_lib.sh"
require_generated_files
command -v xrandr >/dev/null || fail "xrandr is missing (scripts/install-deps.sh test installs x11-xserver-utils)"

# Each case: the screen, its monitors ("one", or "two": a 1280x1024 one on the left, named first,
# and a 1920x1080 one right of it, where the pointer starts), and where the picture must be: its
# left and top edge and the factor it is enlarged by, worked out by hand.
cases=(
  "3840x2160|one|480 0 36"
  "1366x768|one|203 24 12"
  "800x600|one|0 0 10"
  "640x480|one|0 0 8"
  "3200x1080|two|0 32 16"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r size monitors PICTURE <<<"$entry"
  run_case() {
    XVFB_SCREEN="${size}x24" start_xvfb
    if [ "$monitors" = two ]; then
      xrandr --setmonitor '*left' 1280/340x1024/270+0+0 none >/dev/null
      xrandr --setmonitor right 1920/510x1080/290+1280+0 none >/dev/null
      xrandr --listmonitors | grep -q '*left ' || fail "xrandr could not set the two monitors: $(xrandr --listmonitors)"
    fi
    keys_from_first_frame "$size-$monitors"
  }
  isolated run_case
  [ "$ISOLATED_STATUS" -eq 0 ] || exit "$ISOLATED_STATUS"
  note "$size, $monitors monitor(s): picture at $PICTURE (left, top, factor), keys from the first frame"
done
echo "PASS: ${#cases[@]} screens"
