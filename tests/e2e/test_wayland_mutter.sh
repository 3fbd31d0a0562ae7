#!/usr/bin/env bash
# End-to-end: the game through Xwayland under mutter, headless with a 1600x900 virtual monitor, the
# keys typed through mutter's remote-desktop D-Bus interface (as a remote desktop client types
# them, so that they pass through the compositor): full screen and in a window (--window), keys
# from the first frame with no click (the intro skipped, the walk-on started), none reaching the
# window behind, Esc with status 0. Headless mutter shows its output to no one, so the picture
# itself is checked under weston, kwin and X11 instead.
# labels: desktop
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/desktop_lib.sh"
require_generated_files
for tool in mutter dbus-daemon xev; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps.sh test installs it)"
done
/usr/bin/python3 -c 'from gi.repository import Gio' 2>/dev/null || fail "python3-gi is missing (scripts/install-deps.sh test installs it)"

private_runtime_dir
BUS_PID=""
stop_bus() { stop_process "$BUS_PID"; }
dbus-daemon --session --nofork --address="unix:path=$E2E_WORK/bus" >"$E2E_WORK/bus.log" 2>&1 &
BUS_PID=$!
on_exit stop_bus
export DBUS_SESSION_BUS_ADDRESS="unix:path=$E2E_WORK/bus"
for ((i = 0; i < 100; i++)); do [ -S "$E2E_WORK/bus" ] && break; sleep 0.1; done

mutter --headless --wayland --virtual-monitor 1600x900 --wayland-display "tapsprint-desk-$$" \
  >"$E2E_WORK/mutter.log" 2>&1 &
COMPOSITOR_PID=$!
on_exit stop_compositor
for ((i = 0; i < 300; i++)); do
  xwayland=$(pgrep -P "$COMPOSITOR_PID" -x Xwayland | head -n 1 || true)
  if [ -n "$xwayland" ]; then
    mapfile -d '' arguments <"/proc/$xwayland/cmdline"
    GAME_DISPLAY=${arguments[1]}
    for ((a = 0; a < ${#arguments[@]} - 1; a++)); do
      [ "${arguments[a]}" != -auth ] || XAUTHORITY=${arguments[a + 1]}
    done
    export DISPLAY=$GAME_DISPLAY XAUTHORITY
    xprop -root >/dev/null 2>&1 && break
  fi
  kill -0 "$COMPOSITOR_PID" 2>/dev/null || skip "mutter cannot run here: $(grep -v '^$' "$E2E_WORK/mutter.log" | tail -n 5)"
  sleep 0.1
done
xprop -root >/dev/null 2>&1 || fail "mutter's Xwayland did not start within 30 s: $(tail -n 5 "$E2E_WORK/mutter.log")"
note "mutter runs headless, its Xwayland at $GAME_DISPLAY"

# The remote-desktop client, fed through a pipe; each key event is answered before the next.
KEYS_PID=""
stop_keys() {
  exec 7>&- 8<&- || true
  stop_process "$KEYS_PID"
}
mkfifo "$E2E_WORK/keys.in" "$E2E_WORK/keys.out"
"$TAPSPRINT_SOURCE/tests/tools/mutter_keys.py" <"$E2E_WORK/keys.in" >"$E2E_WORK/keys.out" 2>"$E2E_WORK/keys.err" &
KEYS_PID=$!
on_exit stop_keys
exec 7>"$E2E_WORK/keys.in" 8<"$E2E_WORK/keys.out"
read -r -t 30 answer <&8 || fail "mutter's remote-desktop session did not start: $(cat "$E2E_WORK/keys.err")"
[ "$answer" = ready ] || fail "the remote-desktop client said: $answer"

# The toolkit's keys, through mutter: KEY held SECONDS (HOLD_SECONDS).
declare -A KEYSYMS=([space]=0x20 [Escape]=0xff1b)
hold_key() {
  echo "press ${KEYSYMS[$1]}" >&7
  read -r -t 10 answer <&8 || fail "no answer from the remote-desktop client"
  sleep "${2:-$HOLD_SECONDS}"
  echo "release ${KEYSYMS[$1]}" >&7
  read -r -t 10 answer <&8 || fail "no answer from the remote-desktop client"
}

for mode in full-screen window; do
  GAME_ARGS=()
  [ "$mode" = window ] && GAME_ARGS=(--window)
  start_window_behind
  start_game "mutter-$mode" "$TAPSPRINT_BUILD"
  expect_keys_by_trace "mutter-$mode"
  expect_nothing_behind
  stop_behind
  note "$mode: keys from the first frame, none behind"
done
echo "PASS: mutter with Xwayland, full screen and in a window"
