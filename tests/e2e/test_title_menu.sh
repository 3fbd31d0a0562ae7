# Checks the title menu: Down selects HELP and shows the help panel, Space there does nothing, Up and Space start the race.
# labels: smoke
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"

require_generated_files
start_xvfb

start_at_title title-menu

hold_key Down
wait_for_screen title-help 10 is_title 1

hold_key space
# A second (30 ticks) after the release: a Space read on HELP changes the next frame. The check
# that it started no race does not depend on that time: Up is read after it (keys are read once
# per tick, in order), so once the title shows RUN again the Space has been read.
sleep 1
is_title 1 "$(screenshot title-help-after-space)" || fail "Space on HELP changed the screen: $CHECK_REASON"

hold_key Up
wait_for_screen title-run-again 10 is_title 0
expect_no_trace
hold_key space
wait_for_trace 1 30
note "Space on RUN started the walk-on"
hold_key Escape
expect_exit 0 20
echo "PASS"
