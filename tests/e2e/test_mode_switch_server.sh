#!/usr/bin/env bash
# End-to-end: on an X server that can switch video modes (Xorg with the dummy driver, 1920x1080 with
# a 640x480 mode beside it) the game never switches: full screen at 1920x1080, the
# picture enlarged 18 times, and the desktop's mode the same after every way the game can end: Esc,
# the close button, SIGTERM, SIGINT, SIGHUP, SIGSEGV, SIGABRT and SIGKILL.
# labels: desktop
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/desktop_lib.sh"
require_generated_files
[ -e /usr/lib/xorg/modules/drivers/dummy_drv.so ] ||
  fail "Xorg's dummy driver is missing (scripts/install-deps.sh test installs xserver-xorg-video-dummy)"
for tool in Xorg openbox wmctrl xrandr xvidtune; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps.sh test installs it)"
done
ulimit -c 0

cat >"$E2E_WORK/dummy.conf" <<'CONF'
Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 65536
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
  Modeline "1920x1080" 148.50 1920 2008 2052 2200 1080 1084 1089 1125 +hsync +vsync
  Modeline "640x480" 25.18 640 656 752 800 480 490 492 525 -hsync -vsync
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Modes "1920x1080" "640x480"
    Virtual 1920 1080
  EndSubSection
EndSection
CONF
: >"$E2E_WORK/xorg-number"
mkdir -p "$E2E_WORK/xorg.conf.d"
Xorg -displayfd 3 -config "$E2E_WORK/dummy.conf" -configdir "$E2E_WORK/xorg.conf.d" -noreset -nolisten tcp \
  -logfile "$E2E_WORK/xorg.log" -novtswitch -sharevts 3>"$E2E_WORK/xorg-number" >"$E2E_WORK/xorg.out" 2>&1 &
XVFB_PID=$!  # stopped with the test, as the toolkit's Xvfb is
for ((i = 0; i < 150; i++)); do
  grep -qx '[0-9]\+' "$E2E_WORK/xorg-number" && break
  kill -0 "$XVFB_PID" 2>/dev/null || skip "Xorg with the dummy driver cannot run here: $(tail -n 3 "$E2E_WORK/xorg.out")"
  sleep 0.2
done
grep -qx '[0-9]\+' "$E2E_WORK/xorg-number" || fail "Xorg gave no display number within 30 s"
export DISPLAY=":$(cat "$E2E_WORK/xorg-number")"
# The close button is the window manager's: openbox runs for that ending only.
WM_PID=""
stop_wm() {
  stop_process "$WM_PID"
  WM_PID=""
}
start_wm() {
  openbox --sm-disable >"$E2E_WORK/openbox.log" 2>&1 &
  WM_PID=$!
  for ((i = 0; i < 100; i++)); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    sleep 0.1
  done
  fail "openbox did not take the screen within 10 s"
}
on_exit stop_wm

# The mode as RandR and as the VidMode extension (which games of old switch with) report it. RandR
# is asked for what it knows (--current): a fresh probe of the outputs would set their mode again.
current_mode() {
  echo "$(xrandr --current | awk '/\*/ { print $1; exit }')/$(xvidtune -show | awk 'NF { print $3 "x" $7; exit }')"
}
found=$(current_mode)
[ "$found" = 1920x1080/1920x1080 ] || fail "the dummy Xorg starts at $found, not 1920x1080"
xrandr --current | grep -q '^ *640x480 ' || fail "the dummy Xorg offers no 640x480 mode to switch to: $(xrandr --current)"
PICTURE="240 0 18"

# Each ending: what ends the game, and the status it must end with.
endings=("KILL|137" "Escape|0" "close|0" "TERM|0" "INT|0" "HUP|0" "SEGV|139" "ABRT|134")
for entry in "${endings[@]}"; do
  IFS='|' read -r ending status <<<"$entry"
  [ "$ending" != close ] || start_wm
  start_game "$ending" "$TAPSPRINT_BUILD"
  wait_for_window 60
  xdotool keydown space
  # The picture is judged after the mode: a game that switched it would not be where it belongs.
  picture=seen
  picture_within "$ending-title" 60 title_or_race || picture=$CHECK_REASON
  xdotool keyup space
  during=$(current_mode)
  case $ending in
    Escape) hold_key Escape ;;
    close) wmctrl -c 'Tap Sprint' ;;
    *) pid=$(game_process); kill -s "$ending" "$pid" ;;
  esac
  if [ "$ending" = KILL ]; then
    # The toolkit takes status 137 for its own time limit: here the game's end is waited on itself.
    gone_ms "$pid" 30 >/dev/null
    GAME_STATUS=0
    wait "$GAME_PID" || GAME_STATUS=$?
    GAME_PID=""
    [ "$GAME_STATUS" -eq "$status" ] || fail "KILL: status $GAME_STATUS instead of $status"
  else
    expect_exit "$status" 30
  fi
  after=$(current_mode)
  [ "$after" = "$found" ] || fail "$ending: the mode is $after after the game ended, not the $found it found"
  [ "$during" = "$found" ] || fail "$ending: the game switched the mode to $during"
  [ "$picture" = seen ] || fail "$ending: no title screen within 60 s: $picture"
  stop_wm
  note "$ending: status $status, the mode $found throughout"
done
echo "PASS: ${#endings[@]} endings, the mode never switched"
