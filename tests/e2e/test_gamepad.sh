# Plays the game with a pad (a stand-in the test drives, see pad_lib.sh): the intro left with a button, the
# title's choice moved by the d-pad and the stick, a race run by buttons to the result, a held button, a pad
# plugged in at the title and one pulled out mid-race, and a pad that is not there or not a pad.
# labels: smoke
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"
# shellcheck source-path=SCRIPTDIR source=pad_lib.sh
source "$(dirname "$0")/pad_lib.sh"

require_generated_files
start_xvfb
on_exit unplug_pad

# A single press from a standstill takes the runner 0.955 pixels (the race's rules): after N such
# presses, pad or keyboard alike, the background has scrolled by the whole part of N * 0.955.
PRESS_DISTANCE_THOUSANDTHS=955
column_after() { echo $(($1 * PRESS_DISTANCE_THOUSANDTHS / 1000)); }

note "the pad's bottom face button leaves the intro after its first second"
# As for Space: the title seen within 2 s of the press came from the button (the intro would have
# gone on 3 to 4 s more); a start where a slow screenshot leaves that in doubt is tried again.
plug_pad
for attempt in 1 2 3 4 5; do
  start_game "pad-intro-$attempt" "$TAPSPRINT_BUILD" "${PAD_ENV[@]}"
  if wait_for_intro "pad-intro-$attempt"; then
    sleep 1
    pressed=$(now_ms)
    press_pad "$PAD_A"
    wait_for_screen "pad-intro-$attempt-title" 30 title_or_race
    [ "$(trace_lines)" -eq 0 ] || fail "the button on the intro started a race"
    (($(now_ms) - pressed >= 2000)) || break
  fi
  ((attempt < 5)) || skip "five times the intro had ended before the button came (a machine too busy)"
  note "the intro had ended before the button came (slow machine); starting again"
  hold_key Escape
  expect_exit 0 20
done
expect_no_message_box

note "the title's choice: the d-pad and the stick, a stick resting between a quarter and half way does not chatter"
push_pad "$PAD_DPAD_Y" "$PAD_FULL"
wait_for_screen title-help 30 is_title 1
push_pad "$PAD_DPAD_Y" -"$PAD_FULL"
wait_for_screen title-run 30 is_title 0
pad_axis "$PAD_STICK_Y" -25000
wait_for_screen title-stick-up 30 is_title 1
# Back to 40 % of the way, held, then all the way again: still the one press.
pad_axis "$PAD_STICK_Y" -13000
sleep "$HOLD_SECONDS"
pad_axis "$PAD_STICK_Y" -32000
sleep "$HOLD_SECONDS"
pad_axis "$PAD_STICK_Y" 0
sleep "$HOLD_SECONDS"
is_title 1 "$(screenshot title-stick-rested)" || fail "the stick's return to 40 % counted as a release: $CHECK_REASON"
pad_axis "$PAD_STICK_Y" 30000
sleep "$HOLD_SECONDS"
pad_axis "$PAD_STICK_Y" 0
wait_for_screen title-stick-down 30 is_title 0

note "a pad pulled out and plugged in again at the title works from its first press"
unplug_pad
sleep 1
plug_pad
# The title looks for a pad once a second: the d-pad moves the choice once it has been found.
for ((i = 0; i < 10; i++)); do
  push_pad "$PAD_DPAD_Y" "$PAD_FULL"
  is_title 1 "$(screenshot title-replugged)" && break
  sleep 0.6
done
is_title 1 "$(screenshot title-replugged)" || fail "the pad plugged in at the title was not found: $CHECK_REASON"
push_pad "$PAD_DPAD_Y" "$PAD_FULL"
wait_for_screen title-replugged-run 30 is_title 0

note "a race with the pad: a button held from the walk-on gives nothing until released"
press_pad "$PAD_A"
wait_for_trace 1 30
pad_button "$PAD_A" 1
wait_for_trace 721 90
sleep 2
expect_runner_at 0 held-button
pad_button "$PAD_A" 0
sleep 0.5
expect_runner_at 0 held-button-released

note "presses of the pad go as far as as many presses of Space"
for ((i = 0; i < 4; i++)); do press_pad "$PAD_A" 0.3; sleep 0.7; done
expect_runner_at "$(column_after 4)" four-pad-presses
for ((i = 0; i < 4; i++)); do hold_key space 0.3; sleep 0.7; done
expect_runner_at "$(column_after 8)" four-more-space-presses
# A second button while the first is held is a press of its own (each press from a standstill).
pad_button "$PAD_B" 1
sleep 0.8
press_pad "$PAD_A" 0.3
sleep 0.8
pad_button "$PAD_B" 0
sleep 0.5
expect_runner_at "$(column_after 10)" two-buttons-overlapping

note "tapping the pad to the finish, and a button leaving the result"
pad_sprint_to_finish
wait_for_screen result 30 result_blacked_out
press_pad "$PAD_A"
wait_for_screen title-again 30 is_title 0
expect_walk_on_traces 1

note "the pad pulled out mid-race lets go of the button it held"
press_pad "$PAD_START"
wait_for_trace 722 30
wait_for_trace $((2 * 721)) 90
sleep 0.5
press_pad "$PAD_A" 0.3
sleep 0.7
pad_button "$PAD_A" 1
sleep 0.3
unplug_pad
sleep 0.5
# With the button still held, Space would stay down and these presses give nothing.
for ((i = 0; i < 3; i++)); do hold_key space 0.3; sleep 0.7; done
expect_runner_at "$(column_after 5)" unplugged-mid-race

note "Back ends the game, as Esc"
hold_key Escape
expect_exit 0 20
expect_walk_on_traces 2
plug_pad
start_game pad-back "$TAPSPRINT_BUILD" "${PAD_ENV[@]}"
wait_for_screen pad-back-intro 60 intro_or_title
press_pad "$PAD_BACK"
expect_exit 0 20
expect_no_trace

note "no pad, and a joystick device that is not a pad: the game plays on, without a word"
unplug_pad
# The device the configuration names is missing; then it is there but answers no joystick's questions.
for device in missing not-a-pad; do
  GAME_ENV=(HOME="$PAD_HOME")
  [ "$device" = missing ] || plug_pad
  start_at_title "no-pad-$device"
  expect_no_message_box
  hold_key Escape
  expect_exit 0 20
  ! grep -qv '^ALSA' "$GAME_ERR" || fail "with a $device pad the game said: $(cat "$GAME_ERR")"
  unplug_pad
done
GAME_ENV=()
echo "PASS"
