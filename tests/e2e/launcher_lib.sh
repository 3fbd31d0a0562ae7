# Shared by the install tests: a private X server, and playing an installed launcher from an
# unrelated folder. The sourcing script provides fail, $work, and the xvfb_pid and game_pid it cleans up.

# shellcheck source-path=SCRIPTDIR source=lib_base.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib_base.sh"

# A private X server (start_display); its pid also in xvfb_pid, for the sourcing script's clean-up.
start_xvfb() {
  start_display "$work" || fail "no display"
  xvfb_pid=$XVFB_PID
}

# Starts a launcher from an unrelated folder, waits for the intro picture (or the title after it)
# of its data folder to fill the screen, presses Esc and expects the game to end with status 0.
play() {
  local launcher=$1 data_dir=$2
  [ "$(identify -format %k "$data_dir/bmp/intro.bmp")" -gt 1 ] || fail "the intro picture is a single colour"
  mkdir -p "$work/elsewhere"
  (cd "$work/elsewhere" && exec "$launcher") >"$work/game.log" 2>&1 &
  game_pid=$!
  GAME_PID=$game_pid E2E_WORK=$work TAPSPRINT_BUILD=$data_dir \
    wait_for_screen launcher 60 intro_or_title
  hold_key Escape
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
