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
BUILD=$(cd "${1:-$ROOT/build}" && pwd)
OUT=${2:-$ROOT/docs/screenshots}
GIF_FRAMES=36       # frames of race.gif
GIF_INTERVAL=0.1    # seconds between them
GIF_SECONDS=4       # longest time spent taking them
WALK_ON_SHOT=470    # walk-on tick of walk-on.png: the starter fires, the runner waits

for tool in Xvfb xdotool xwd convert; do
  command -v "$tool" >/dev/null || { echo "screenshots.sh: missing $tool" >&2; exit 1; }
done
[ -x "$BUILD/tapsprint" ] || { echo "screenshots.sh: no game in $BUILD: build it first" >&2; exit 1; }
mkdir -p "$OUT"
OUT=$(cd "$OUT" && pwd)

WORK=$(mktemp -d "${TMPDIR:-/tmp}/tapsprint-shots.XXXXXX")
XVFB_PID='' GAME_PID='' TAP_PID=''
stop() {
  if [ -n "$1" ] && kill "$1" 2>/dev/null; then wait "$1" 2>/dev/null || true; fi
}
cleanup() {
  stop "$TAP_PID"
  stop "$GAME_PID"
  stop "$XVFB_PID"
  rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP
die() {
  echo "screenshots.sh: $*" >&2
  exit 1
}
log() { echo "screenshots.sh: $*"; }

Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$WORK/display" 2>"$WORK/xvfb.log" &
XVFB_PID=$!
for _ in $(seq 100); do [ -s "$WORK/display" ] && break; sleep 0.1; done
[ -s "$WORK/display" ] || die "Xvfb did not start"
DISPLAY=:$(head -n 1 "$WORK/display")
export DISPLAY

# Sound is not needed: without a sound card the game plays silently. Niced, so
# that the frame grabs keep up with it.
(cd "$BUILD" && exec nice -n 10 ./tapsprint) >"$WORK/game.out" 2>"$WORK/game.err" </dev/null &
GAME_PID=$!

shot() { xwd -root -silent | convert xwd:- -strip "png:$OUT/$1"; log "$1"; }
key() { xdotool keydown "$1" sleep 0.1 keyup "$1"; }
running() { kill -0 "$GAME_PID" 2>/dev/null || die "the game exited: $(tail -n 3 "$WORK/game.err")"; }
# Taps Space N times from one xdotool process (about 12 a second), in the background.
tap() {
  local chain=() i
  for ((i = 0; i < $1; i++)); do chain+=(keydown --delay 0 space sleep 0.04 keyup --delay 0 space sleep 0.04); done
  xdotool "${chain[@]}" &
  TAP_PID=$!
}
# Waits for the game to print LINE (a walk-on tick) on stdout.
wait_line() {
  for _ in $(seq 1200); do
    grep -qx -- "$1" "$WORK/game.out" && return 0
    running
    sleep 0.05
  done
  die "the game did not print $1"
}
# The top rows, where the race time is shown: they stop changing when the race is over.
screen_top() { xwd -root -silent | convert xwd:- -crop 640x80+0+0 +repage rgb:- | md5sum; }

shown=
for _ in $(seq 200); do
  running
  spread=$(xwd -root -silent | convert xwd:- -format '%[fx:standard_deviation]' info: 2>/dev/null || echo 0)
  if awk -v s="$spread" 'BEGIN{exit !(s > 0.02)}'; then shown=yes; break; fi
  sleep 0.1
done
[ -n "$shown" ] || die "the game showed no picture"
sleep 1.3  # Space leaves the intro only after its first second
shot intro.png
key space
sleep 1
shot title-run.png
key Down
sleep 0.5
shot title-help.png
key Up
sleep 0.5
key space
wait_line "$WALK_ON_SHOT"
shot walk-on.png
wait_line 721

# The race: taps all along; race.png with the blinking "space" prompt showing,
# then the animation frames (at most GIF_SECONDS of them, as the race must not end before).
tap 400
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

finished=
for _ in $(seq 120); do
  before=$(screen_top)
  sleep 0.25
  if [ "$before" = "$(screen_top)" ]; then finished=yes; break; fi
  running
done
[ -n "$finished" ] || die "the race did not finish"
stop "$TAP_PID"; TAP_PID=
xdotool keyup space
sleep 2  # the finish marker shows from 1.4 s to 6 s after the finish
shot result.png

convert -delay "$delay" -loop 0 "$WORK"/frames/*.xwd -sample 50% +dither -colors 128 -layers Optimize "$OUT/race.gif"
log "race.gif ($frames frames, ${delay}0 ms apart)"

sleep 4.5
key space
sleep 0.5
key Escape
for _ in $(seq 100); do kill -0 "$GAME_PID" 2>/dev/null || break; sleep 0.1; done
ls -l "$OUT"
