# Shared by the install tests: a private X server, and playing an installed launcher from an
# unrelated folder. The sourcing script provides fail, $work, and the xvfb_pid and game_pid it cleans up.

# A private X server; -displayfd tells which display number it took.
start_xvfb() {
  Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 50); do
    [ -s "$work/display" ] && break
    sleep 0.1
  done
  [ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  DISPLAY=":$(cat "$work/display")"
  export DISPLAY
}

# Starts a launcher from an unrelated folder, waits for the intro picture (enlarged 8x) to fill the
# screen, presses Esc and expects the game to end with status 0.
play() {
  local launcher=$1 data_dir=$2
  convert "$data_dir/bmp/intro.bmp" -filter point -resize 800% "$work/expected.png"
  [ "$(identify -format %k "$work/expected.png")" -gt 1 ] || fail "the intro picture is a single colour"
  mkdir -p "$work/elsewhere"
  (cd "$work/elsewhere" && exec "$launcher") >"$work/game.log" 2>&1 &
  game_pid=$!
  local difference=unknown
  for _ in $(seq 60); do
    sleep 0.25
    kill -0 "$game_pid" 2>/dev/null || fail "$launcher ended early: $(cat "$work/game.log")"
    xwd -root -silent | convert xwd:- png:"$work/screen.png"
    difference=$(compare -metric AE -fuzz 2% "$work/screen.png" "$work/expected.png" null: 2>&1 || true)
    [ "$difference" = 0 ] && break
  done
  [ "$difference" = 0 ] || fail "$launcher: the screen never showed the intro ($difference pixels differ)"
  xdotool keydown Escape sleep 0.1 keyup Escape
  for _ in $(seq 100); do
    kill -0 "$game_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$game_pid" 2>/dev/null && fail "$launcher did not end on Esc"
  local status=0
  wait "$game_pid" || status=$?
  game_pid=
  [ "$status" -eq 0 ] || fail "$launcher ended with status $status: $(cat "$work/game.log")"
  echo "ok: $launcher showed the intro and ended on Esc"
}
