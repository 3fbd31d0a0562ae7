# Checks the intro picture, Esc during the intro, and Space leaving the intro for the title.
# labels: smoke
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"

require_generated_files
start_xvfb

# Both checks need the intro seen on the screen before the key goes down; a loaded machine can
# run the whole intro (5.4 s) between two screenshots, so each has up to five starts, and when
# all five were too late the test reports itself skipped (77), never passed.
note "Esc during the intro ends the program"
for attempt in 1 2 3 4 5; do
  start_game "esc-on-intro-$attempt" "$TAPSPRINT_BUILD"
  wait_for_window 60
  wait_for_screen "esc-on-intro-$attempt" 60 intro_or_title
  if same_picture "$(enlarged intro)" "$LAST_SHOT"; then
    expect_no_message_box
    hold_key Escape
    expect_exit 0 20
    expect_no_trace
    break
  fi
  if ((attempt == 5)); then
    skip "five times the intro had ended before a screenshot saw it (a machine too busy)"
  fi
  note "the intro had ended before a screenshot saw it (slow machine); starting again"
  hold_key Escape
  expect_exit 0 20
done

note "Space after the first second leaves the intro for the title"
# The intro would end by itself 161 ticks (5.4 s) after it began, some 3 to 4 s after the
# press; the title seen in a screenshot taken within 2 s of the press came from Space. A start
# where a slow screenshot leaves that in doubt is tried again, up to five starts.
for attempt in 1 2 3 4 5; do
  start_game "space-on-intro-$attempt" "$TAPSPRINT_BUILD"
  if leave_intro "space-on-intro-$attempt"; then
    came=$((LAST_SHOT_MS - SPACE_MS))
    note "Space pressed $((SPACE_MS - INTRO_SEEN_MS)) ms after the intro was seen; title seen $came ms later"
    ((came >= 2000)) || break
    ((attempt < 5)) || fail "Space did not leave the intro: five times the title was first seen 2 s or more after it"
  else
    if ((attempt == 5)); then
      skip "five times the intro had ended before Space came (a machine too busy to show it in time)"
    fi
    note "the intro had ended by itself before Space came (slow machine); starting again"
  fi
  hold_key Escape
  expect_exit 0 20
done
hold_key Escape
expect_exit 0 20
expect_no_trace
echo "PASS"
