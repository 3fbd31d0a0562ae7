# Plays a whole game as a player would (intro, title, walk-on, sprint, result, title again), and quits from the title.
# labels: smoke
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"

require_generated_files
start_xvfb

note "a whole game"
play_whole_game whole-game

note "Esc on the title"
start_at_title esc-on-title
hold_key Escape
expect_exit 0 20
expect_no_trace
echo "PASS"
