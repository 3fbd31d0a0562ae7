# Plays the Windows game under Wine as a player would (intro, title, race, result, title, Esc) and checks its start-up failures and its start without a sound device.
# labels: windows
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"
# shellcheck source-path=SCRIPTDIR source=windows_lib.sh
source "$(dirname "$0")/windows_lib.sh"

require_generated_files
build_windows_package
start_wine
start_xvfb
give_priority "$XVFB_PID"
start_sound_server speakers  # Wine's sound device

note "a whole game under Wine, started from a folder that is not the game's"
play_whole_game whole-game
[ -z "$(windows_message_boxes)" ] || fail "a message box is left on the screen"

# A broken picture ends the game with a message box and status 1, as on Linux.
# Each case: picture, how it is broken, what the message must say (extended regular expression).
cases=(
  "intro missing missing in .*the folder of TapSprint\.exe"
  "spritesheet missing missing"
  "title folder not a regular file"
)
for case in "${cases[@]}"; do
  read -r picture defect says <<<"$case"
  note "bmp/$picture.bmp $defect"
  copy=$(mktemp -d "$E2E_WORK/copy.XXXXXX")
  cp -r "$WINDOWS_DIR/." "$copy/"
  rm "$copy/bmp/$picture.bmp"
  [ "$defect" = missing ] || mkdir "$copy/bmp/$picture.bmp"
  start_game "$picture-$defect" "$E2E_WORK" TAPSPRINT_EXE="$copy/TapSprint.exe"
  dismiss_windows_box "$picture-$defect" 60
  expect_exit 1 20
  said=$(grep -F "bmp/$picture.bmp" "$GAME_ERR" || true)
  grep -qiE "$says" <<<"$said" || fail "stderr does not say bmp/$picture.bmp is $says: $(cat "$GAME_ERR")"
  note "$said (box: $MESSAGE_SHOT)"
done

# Without a sound device the game says so once, as on Linux, and then runs silent.
note "no sound device"
start_game no-sound "$E2E_WORK" PULSE_SERVER="unix:$E2E_WORK/no-such-socket"
dismiss_windows_box no-sound 60
wait_for_screen no-sound-title 60 is_title 0
hold_key Escape
expect_exit 0 20
expect_no_trace
echo "PASS"
