# What the desktop tests add to lib.sh: screens of any size, where the game's picture lies on them and
# whether its pixels are square, window managers and compositors, the window behind the game.
# Sourced after lib.sh. SHOT_DISPLAY names the X server whose root shows the picture (the
# compositor's output when it is nested), PICTURE the rectangle "X Y SCALE" where the game's 80x60
# picture must be, enlarged SCALE times, on that root.
# shellcheck disable=SC2034  # several variables here are set for the test scripts to read

SHOT_DISPLAY=""  # the display whose root is photographed; DISPLAY when empty
PICTURE=""       # "X Y SCALE": where the picture must be on SHOT_DISPLAY's root
BEHIND_PID=""    # the xev window behind the game (start_window_behind)
BEHIND_LOG=""
PICTURE_IN_WINDOW=no  # yes: the picture is a window among others, and what lies outside it is not checked
SHOT_FAULT=""    # what the last screenshot found wrong with the picture's place or its pixels

stop_behind() {
  stop_process "$BEHIND_PID"
  BEHIND_PID=""
}

# The screen, as the tests of 640x480 pictures know it: the root of SHOT_DISPLAY is photographed;
# outside PICTURE everything must be black and inside it every SCALE x SCALE block one colour (else
# SHOT_FAULT says what is wrong and the picture is replaced by a white one, which no check accepts);
# the picture is then brought to 640x480, every block 8x8, for lib_base.sh's checks.
screenshot() {
  local raw="$E2E_WORK/$1.raw.xwd" out="$E2E_WORK/$1.xwd" x y scale w h lit blocks
  read -r x y scale <<<"$PICTURE"
  w=$((80 * scale))
  h=$((60 * scale))
  DISPLAY=${SHOT_DISPLAY:-$DISPLAY} xwd -root -silent >"$raw"
  lit=0
  [ "$PICTURE_IN_WINDOW" = yes ] || lit=$(convert "$raw" -fill black -draw "rectangle $x,$y $((x + w - 1)),$((y + h - 1))" \
    -fill white +opaque black -format '%[fx:round(mean*w*h)]' info:)
  # Each block sampled once and enlarged again must give back the picture exactly.
  blocks=$(convert "$raw" -crop "${w}x${h}+$x+$y" +repage \( +clone -sample 80x60\! -sample "${w}x${h}"\! \) \
    -compose difference -composite -fill white +opaque black -format '%[fx:round(mean*w*h)]' info: 2>&1)
  if [ "$lit" != 0 ] || [ "$blocks" != 0 ]; then
    SHOT_FAULT="$lit pixels lit outside the ${w}x${h} picture at $x,$y; $blocks pixels of it not in its block's colour (see $(viewable "$raw"))"
    convert -size 640x480 xc:white "xwd:$out"
  else
    SHOT_FAULT=""
    convert "$raw" -crop "${w}x${h}+$x+$y" +repage -sample 80x60\! -sample 640x480\! "xwd:$out"
  fi
  echo "$out"
}

# picture_within NAME SECONDS CHECK [ARGS...]: as wait_for_screen, but returns 1 when SECONDS pass,
# with CHECK_REASON saying what was wrong, the picture's place or pixels when that was it.
picture_within() {
  local name=$1 seconds=$2
  shift 2
  local deadline=$(($(now_ms) + seconds * 1000))
  while :; do
    LAST_SHOT_MS=$(now_ms)
    screenshot "$name" >/dev/null  # here, not in a subshell, so that SHOT_FAULT is seen
    LAST_SHOT="$E2E_WORK/$name.xwd"
    if [ -n "$SHOT_FAULT" ]; then
      CHECK_REASON=$SHOT_FAULT
    elif "$@" "$LAST_SHOT"; then
      return 0
    fi
    game_running || fail "waiting for $name: the game has ended ($CHECK_REASON)"
    (($(now_ms) < deadline)) || return 1
    sleep 0.2
  done
}

# wait_for_picture NAME SECONDS CHECK [ARGS...]: picture_within, failing the test when it does.
wait_for_picture() {
  picture_within "$@" || fail "no $1 screen within $2 s: $CHECK_REASON"
}

# start_window_behind: an xev window on the game's display (pid in BEHIND_PID, its events in
# BEHIND_LOG), mapped and given the keyboard before the game starts, as a terminal the game was
# started from would be.
start_window_behind() {
  BEHIND_LOG="$E2E_WORK/behind.log"
  DISPLAY=${GAME_DISPLAY:-$DISPLAY} xev -name behind -event keyboard >"$BEHIND_LOG" 2>&1 &
  BEHIND_PID=$!
  on_exit stop_behind
  local i
  for ((i = 0; i < 100; i++)); do
    DISPLAY=${GAME_DISPLAY:-$DISPLAY} xdotool search --name '^behind$' >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  fail "the window behind the game did not appear"
}

# expect_nothing_behind: no key pressed while the game ran reached the window behind it.
expect_nothing_behind() {
  ! grep -q '^KeyPress' "$BEHIND_LOG" || fail "keys reached the window behind the game: $(grep -c '^KeyPress' "$BEHIND_LOG") presses"
}

# keys_from_first_frame NAME: the intro skipped by a held Space, a fresh Space on the title starts
# the walk-on (its trace), Esc ends the game with status 0: every key reached the game unclicked.
keys_from_first_frame() {
  start_game "$1" "$TAPSPRINT_BUILD"
  wait_for_game_window 60
  xdotool keydown space
  wait_for_picture "$1-title" 60 title_or_race
  xdotool keyup space
  wait_for_picture "$1-title" 60 title_or_race
  [ "$(trace_lines)" -eq 0 ] || fail "$1: the intro was over before Space came"
  hold_key space
  wait_for_trace 3 30
  hold_key Escape
  expect_exit 0 30
}

# ---------------------------------------------------------------------------
# Compositors, nested in the test's Xvfb (DISPLAY stays that Xvfb: the keys are typed and the
# screenshots taken there); the game gets GAME_DISPLAY, the compositor's Xwayland.
GAME_DISPLAY=""
COMPOSITOR_PID=""

stop_compositor() {
  stop_process "$COMPOSITOR_PID"
  COMPOSITOR_PID=""
}

# A private XDG_RUNTIME_DIR for the compositor's sockets.
private_runtime_dir() {
  XDG_RUNTIME_DIR="$E2E_WORK/runtime"
  mkdir -p -m 700 "$XDG_RUNTIME_DIR"
  export XDG_RUNTIME_DIR
}

# start_nested_weston WIDTH HEIGHT: weston's X11 backend with one output of that size at the Xvfb's
# top left, and Xwayland; GAME_DISPLAY is its X display. Skips where weston cannot run here.
start_nested_weston() {
  local log="$E2E_WORK/weston.log" i
  private_runtime_dir
  weston --backend=x11-backend.so --xwayland --no-config --width="$1" --height="$2" \
    --socket="tapsprint-desk-$$" --log="$log" >"$E2E_WORK/weston.out" 2>&1 &
  COMPOSITOR_PID=$!
  on_exit stop_compositor
  for ((i = 0; i < 300; i++)); do
    GAME_DISPLAY=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$log" 2>/dev/null | head -n 1 || true)
    GAME_DISPLAY=${GAME_DISPLAY:-}
    [ -n "$GAME_DISPLAY" ] && break
    kill -0 "$COMPOSITOR_PID" 2>/dev/null || skip "weston cannot run here: $(tail -n 5 "$log" "$E2E_WORK/weston.out" 2>/dev/null)"
    sleep 0.1
  done
  [ -n "$GAME_DISPLAY" ] || fail "weston's Xwayland did not listen within 30 s: $(tail -n 5 "$log")"
  note "weston runs, its Xwayland at $GAME_DISPLAY"
}

# wait_for_game_window SECONDS: waits until the game's window (on the game's display) has the
# keyboard focus, which the game takes as it shows its first frame: a key typed before that goes,
# rightly, to the window that had the focus.
wait_for_game_window() {
  local deadline=$(($(now_ms) + $1 * 1000)) focus
  while :; do
    focus=$(DISPLAY=${GAME_DISPLAY:-$DISPLAY} xdotool getwindowfocus getwindowname 2>/dev/null || true)
    [ "$focus" = "Tap Sprint" ] && return 0
    game_running || fail "the game ended before its window had the keyboard"
    (($(now_ms) < deadline)) || fail "the game's window did not get the keyboard focus within $1 s (the focus is on \"$focus\")"
    sleep 0.1
  done
}

# expect_keys_by_trace NAME: for a game just started whose picture the test cannot place: Space
# held from the window's start past the intro's first second ends the intro, a fresh Space on the
# title starts the walk-on (its trace), Esc ends the game with status 0. Had the first Space been
# lost, the second would only have ended the intro, and no trace would come.
expect_keys_by_trace() {
  wait_for_game_window 60
  hold_key space 2.5
  sleep 0.5
  hold_key space
  wait_for_trace 3 30
  hold_key Escape
  expect_exit 0 30
}

# play_through_compositor NAME whole|short: the game on GAME_DISPLAY full screen, the picture at
# PICTURE on the compositor's output, over a window behind it that must get no key: a whole game
# by keys (whole) or the intro, title and walk-on (short), Esc with status 0; then in a window
# (--window), the keys again.
play_through_compositor() {
  start_window_behind
  start_game "$1-full-screen" "$TAPSPRINT_BUILD" DISPLAY="$GAME_DISPLAY"
  wait_for_game_window 60
  # The pointer over the picture, where the game shows none.
  xdotool mousemove 800 450
  xdotool keydown space
  wait_for_picture full-screen-title 60 title_or_race
  xdotool keyup space
  wait_for_picture full-screen-title 60 title_or_race
  [ "$(trace_lines)" -eq 0 ] || fail "the intro was over before Space came"
  if [ "$2" = whole ]; then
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
  else
    hold_key space
    wait_for_trace 3 30
    hold_key Escape
    expect_exit 0 20
  fi
  expect_nothing_behind
  stop_behind
  note "$1 full screen: ${2/short/the walk-on} by keys, the picture at $PICTURE (left, top, factor), no key behind"

  GAME_ARGS=(--window)
  start_game "$1-window" "$TAPSPRINT_BUILD" DISPLAY="$GAME_DISPLAY"
  expect_keys_by_trace "$1-window"
  note "$1 in a window: keys from the first frame"
  GAME_ARGS=()
}

# start_nested_kwin WIDTH HEIGHT: kwin_wayland nested in the Xvfb with one output of that size, and
# Xwayland; GAME_DISPLAY is its X display. The installed program carries a file capability
# (cap_sys_resource) that a container may not grant, so a copy of it, without one, is run; it must
# keep its name, which its Qt platform plugin checks. Skips where kwin cannot run here.
start_nested_kwin() {
  local log="$E2E_WORK/kwin.log" copy="$E2E_WORK/kwin/kwin_wayland" xwayland i
  command -v kwin_wayland >/dev/null || fail "kwin_wayland is missing (scripts/install-deps.sh test installs kwin-wayland)"
  private_runtime_dir
  mkdir -p "$(dirname "$copy")"
  cp "$(command -v kwin_wayland)" "$copy"
  "$copy" --xwayland --x11-display "$DISPLAY" --socket "tapsprint-desk-$$" --width "$1" --height "$2" >"$log" 2>&1 &
  COMPOSITOR_PID=$!
  on_exit stop_compositor
  for ((i = 0; i < 300; i++)); do
    xwayland=$(pgrep -P "$COMPOSITOR_PID" -x Xwayland | head -n 1 || true)
    if [ -n "$xwayland" ]; then
      GAME_DISPLAY=$(tr '\0' '\n' <"/proc/$xwayland/cmdline" | grep -m 1 '^:[0-9]\+$' || true)
      [ -n "$GAME_DISPLAY" ] && DISPLAY=$GAME_DISPLAY xprop -root >/dev/null 2>&1 && break
    fi
    kill -0 "$COMPOSITOR_PID" 2>/dev/null || skip "kwin_wayland cannot run here: $(grep -v '^$' "$log" | tail -n 5)"
    sleep 0.1
  done
  [ -n "$GAME_DISPLAY" ] || fail "kwin's Xwayland did not start within 30 s: $(tail -n 5 "$log")"
  note "kwin_wayland runs, its Xwayland at $GAME_DISPLAY"
}
