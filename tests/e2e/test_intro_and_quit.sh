# Checks the intro picture, Esc during the intro, and Space leaving the intro for the title.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"

require_generated_files
start_xvfb

note "Esc during the intro ends the program"
start_game esc-on-intro "$TAPSPRINT_BUILD"
wait_for_screen intro-first 60 same_picture "$(enlarged intro)"
expect_no_message_box
hold_key Escape
expect_exit 0 20
expect_no_trace

note "Space after the first second leaves the intro for the title"
start_at_title space-on-intro
# The intro would end by itself 161 ticks (5.4 s) after it began, some 3 to 4 s after the
# press; the title seen in a screenshot taken within 2 s of the press came from Space.
came=$((LAST_SHOT_MS - SPACE_MS))
((came < 2000)) || fail "Space did not leave the intro: the title was first seen $came ms after it"
note "Space pressed $((SPACE_MS - INTRO_SEEN_MS)) ms after the intro was seen; title seen $came ms later"
hold_key Escape
expect_exit 0 20
expect_no_trace
echo "PASS"
