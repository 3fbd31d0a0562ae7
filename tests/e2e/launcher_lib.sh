# The install tests' part of the toolkit: playing an installed launcher from an unrelated folder. Sources lib.sh.

# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

# play LAUNCHER DATA_DIR: starts LAUNCHER (through start_game) from an unrelated folder, waits for the
# intro picture (or the title after it) of its data folder to fill the screen, presses Esc and expects
# the game to end with status 0.
play() {
  local launcher=$1 data_dir=$2
  [ "$(identify -format %k "$data_dir/bmp/intro.bmp")" -gt 1 ] || fail "the intro picture is a single colour"
  mkdir -p "$E2E_WORK/elsewhere"
  GAME=$launcher start_game launcher "$E2E_WORK/elsewhere"
  TAPSPRINT_BUILD=$data_dir wait_for_screen launcher 60 intro_or_title
  hold_key Escape
  expect_exit 0 10
  echo "ok: $launcher showed the intro and ended on Esc"
}
