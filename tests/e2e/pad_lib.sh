# What the pad tests add to the toolkit: a pad of the common layout that the test plugs in, presses, pulls out.
# The pad is a named pipe in E2E_WORK that the game's Allegro configuration (an .allegrorc in a HOME of its own)
# names as its joystick device; the preloaded libfake_joystick.so (tests/tools/fake_joystick.c) makes the pipe
# answer as a Linux joystick device, and the test writes the kernel's js_event records into it. Start the game
# with start_game NAME DIR "${PAD_ENV[@]}".
# shellcheck disable=SC2034  # PAD_ENV is read by the tests

PAD_PIPE="$E2E_WORK/pad"
PAD_HOME="$E2E_WORK/pad-home"
PAD_HOLDER=""  # the process that keeps the pipe open while the pad is plugged in
PAD_ENV=(HOME="$PAD_HOME" LD_PRELOAD="$TAPSPRINT_BUILD/libfake_joystick.so")
# The pad's buttons and axes as the kernel numbers them for the common layout.
PAD_A=0
PAD_B=1
PAD_BACK=6
PAD_START=7
PAD_STICK_Y=1
PAD_DPAD_Y=7
PAD_FULL=32767

[ -e "$TAPSPRINT_BUILD/libfake_joystick.so" ] || fail "no libfake_joystick.so in the build; build it first"
mkdir -p "$PAD_HOME"
printf '[joystick]\njoystick_device = %s\n' "$PAD_PIPE" >"$PAD_HOME/.allegrorc"

# plug_pad: the pad appears: the pipe, kept open by a process of its own (never by the test's shell,
# whose open files every game it starts would inherit), so that records wait there for the game.
plug_pad() {
  mkfifo "$PAD_PIPE"
  (exec 3<>"$PAD_PIPE" && exec sleep 100000) &
  PAD_HOLDER=$!
}

# unplug_pad: the pad is pulled out: the pipe goes, and with its last writer gone the game's handle
# reports a hang-up, as a joystick device does when its pad is gone.
unplug_pad() {
  rm -f "$PAD_PIPE"
  stop_process "$PAD_HOLDER"
  PAD_HOLDER=""
}

# pad_event TYPE NUMBER VALUE: one js_event record (type 1 a button, 2 an axis).
pad_event() {
  local value=$(($3 & 0xffff)) format
  [ -p "$PAD_PIPE" ] || fail "a pad event with no pad plugged in"
  printf -v format '\\x00\\x00\\x00\\x00\\x%02x\\x%02x\\x%02x\\x%02x' $((value & 255)) $((value >> 8)) "$1" "$2"
  # shellcheck disable=SC2059  # the format is the record
  printf "$format" >>"$PAD_PIPE"
}

pad_button() { pad_event 1 "$1" "$2"; }
pad_axis() { pad_event 2 "$1" "$2"; }

# press_pad BUTTON [SECONDS]: one press, held HOLD_SECONDS unless SECONDS says otherwise.
press_pad() {
  pad_button "$1" 1
  sleep "${2:-$HOLD_SECONDS}"
  pad_button "$1" 0
}

# push_pad AXIS VALUE [SECONDS]: an axis pushed to VALUE and back to the middle.
push_pad() {
  pad_axis "$1" "$2"
  sleep "${3:-$HOLD_SECONDS}"
  pad_axis "$1" 0
}

# pad_taps BUTTON COUNT HALF: COUNT presses of BUTTON, each HALF seconds down and HALF up.
pad_taps() {
  local i
  for ((i = 0; i < $2; i++)); do
    pad_button "$1" 1
    sleep "$3"
    pad_button "$1" 0
    sleep "$3"
  done
}

# pad_sprint_to_finish: sprint_to_finish with the pad's bottom face button: bursts of 28 fast taps
# while the screen is looked at for the finish.
pad_sprint_to_finish() {
  local deadline=$(($(now_ms) + 120000)) finished=""
  while [ -z "$finished" ]; do
    (($(now_ms) < deadline)) || fail "the race did not reach the finish after 120 s of tapping the pad: $CHECK_REASON"
    game_running || fail "the game ended during the race"
    pad_taps "$PAD_A" 28 "$TAP_HALF_SECONDS" &
    TAPPER_PID=$!
    race_at_finish "$(screenshot race)" && finished=yes
    wait "$TAPPER_PID" 2>/dev/null || true
    TAPPER_PID=""
  done
}

# race_at_column X SHOT: rows 10..34 of the race (only the stadium) show the background from column X,
# that is the runner has run X whole pixels.
race_at_column() {
  local n
  n=$(differing_pixels "$(enlarged background "$1")" "$2" 0 10 80 25)
  CHECK_REASON="rows 10..34 differ from the stadium at column $1 in $n pixels"
  [ "$n" -eq 0 ]
}

# expect_runner_at COLUMN NAME: once the runner has stopped (two screenshots half a second apart
# alike), the race shows the background from COLUMN.
expect_runner_at() {
  local deadline=$(($(now_ms) + 20000)) before after
  before=$(screenshot "$2-a")
  while :; do
    sleep 0.5
    after=$(screenshot "$2-b")
    [ "$(differing_pixels "$before" "$after" 0 10 80 25)" -eq 0 ] && break
    (($(now_ms) < deadline)) || fail "$2: the race's picture still moves 20 s on"
    mv "$after" "$before"
  done
  race_at_column "$1" "$after" || fail "$2: $CHECK_REASON (see $(viewable "$after"))"
}
