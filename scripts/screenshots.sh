#!/usr/bin/env bash
# Plays the built game in a private Xvfb with xdotool and saves the README screenshots and race animation.
#
# Usage: scripts/screenshots.sh [BUILD_DIR [OUT_DIR]]
#   BUILD_DIR  a finished build (default: build in the repository); nothing is built here
#   OUT_DIR    where the pictures go (default: docs/screenshots in the repository)
# Writes intro.png, title-run.png, title-help.png, walk-on.png, race.png, result.png
# (640x480) and race.gif (320x240). Needs xvfb, xdotool, x11-apps and imagemagick.
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
# The end-to-end toolkit: the build folder from the first argument, the display, the game, keys, screens.
# shellcheck source=../tests/e2e/lib.sh
source "$ROOT/tests/e2e/lib.sh"
BUILD=$TAPSPRINT_BUILD
OUT=${2:-$ROOT/docs/screenshots}
GIF_FRAMES=36       # frames of race.gif
GIF_INTERVAL=0.1    # seconds between them
GIF_SECONDS=4       # longest time spent taking them
WALK_ON_SHOT=470    # walk-on tick of walk-on.png: the starter fires, the runner waits

for tool in Xvfb xdotool xwd convert; do
  command -v "$tool" >/dev/null || fail "missing $tool"
done
require_generated_files
mkdir -p "$OUT"
OUT=$(cd "$OUT" && pwd)
WORK=$E2E_WORK
log() { echo "screenshots.sh: $*"; }

start_xvfb

# Sound is not needed: without a sound card the game plays silently. Run at niceness 10, below
# the screenshots, so that the frame grabs keep up with it.
GAME="$WORK/niced-game"
printf '#!/bin/sh\nexec nice -n $((10 - $(nice))) "%s"\n' "$BUILD/tapsprint" >"$GAME"
chmod +x "$GAME"
start_game game "$BUILD"

shot() { xwd -root -silent | convert xwd:- -strip "png:$OUT/$1"; log "$1"; }
# wait_line N: waits for the game to print walk-on tick N on stdout.
wait_line() { wait_for_trace "$1" 120; }

wait_for_window 60
wait_for_screen intro 60 same_picture "$(enlarged intro)"
sleep 1.3  # Space leaves the intro only after its first second
shot intro.png
hold_key space
wait_for_screen title-run 30 is_title 0
shot title-run.png
hold_key Down
wait_for_screen title-help 30 is_title 1
shot title-help.png
hold_key Up
wait_for_screen title-run-again 30 is_title 0
hold_key space
wait_line "$WALK_ON_SHOT"
shot walk-on.png
wait_line 721

# The race: taps all along; race.png with the blinking "space" prompt showing,
# then the animation frames (at most GIF_SECONDS of them, as the race must not end before).
tap_fast 400
sleep 2
for _ in $(seq 20); do
  xwd -root -silent | convert xwd:- -strip "png:$WORK/race.png"
  [ "$(convert "$WORK/race.png" -format '%[hex:p{20,396}]' info:)" = 000000 ] && break
  sleep 0.1
done
mv "$WORK/race.png" "$OUT/race.png"
log race.png
mkdir "$WORK/frames"
start=$EPOCHREALTIME
frames=0
while [ "$frames" -lt "$GIF_FRAMES" ]; do
  xwd -root -silent >"$WORK/frames/$(printf '%03d' "$frames").xwd"
  frames=$((frames + 1))
  pause=$(awk -v a="$start" -v b="$EPOCHREALTIME" -v n="$frames" -v i="$GIF_INTERVAL" -v m="$GIF_SECONDS" \
    'BEGIN{d = a + n * i - b; if (b - a > m) print "stop"; else printf "%.3f", (d > 0 ? d : 0)}')
  [ "$pause" != stop ] || break
  sleep "$pause"
done
# The frames' real spacing, in the GIF's hundredths of a second.
delay=$(awk -v a="$start" -v b="$EPOCHREALTIME" -v n="$frames" 'BEGIN{printf "%d", (b - a) * 100 / n + 0.5}')

stop_tapping
sprint_to_finish
sleep 2  # the finish marker shows from 1.4 s to 6 s after the finish
shot result.png

convert -delay "$delay" -loop 0 "$WORK"/frames/*.xwd -sample 50% +dither -colors 128 -layers Optimize "$OUT/race.gif"
log "race.gif ($frames frames, ${delay}0 ms apart)"

wait_for_screen result 30 result_blacked_out
hold_key space
wait_for_screen title-again 30 is_title 0
hold_key Escape
expect_exit 0 10
ls -l "$OUT"
