#!/usr/bin/env bash
# Measures the game's peak memory with all four pictures at the largest size it accepts, in each BMP colour depth.
#
# Usage: bench/picture_limit_memory.sh [BUILD_DIR]   (default: $TAPSPRINT_BUILD, else the repository's build). For each
# depth the four pictures are remade at 1600x1250 (2000000 pixels, the limit), the real game is started
# in a private Xvfb with a silent sound device, and its peak resident memory (VmHWM) is read once the
# title screen's picture is up. The game's own pictures are measured too, for comparison.
# A measurement, not a test: it reports and never fails.
set -euo pipefail

# The end-to-end toolkit: the build folder from the first argument, the display, the game.
# shellcheck source=../tests/e2e/lib.sh
source "$(dirname "$0")/../tests/e2e/lib.sh"
build=$TAPSPRINT_BUILD
require_generated_files
work=$E2E_WORK
start_xvfb
silence_sound "$work"

# make_pictures DIR TYPE: the build's pictures, enlarged to the limit and written in ImageMagick TYPE.
make_pictures() {
  local dir=$1 type=$2 picture
  mkdir -p "$dir/bmp"
  cp -r "$build/xm" "$dir/"
  for picture in intro title background spritesheet; do
    case $type in
      game) cp "$build/bmp/$picture.bmp" "$dir/bmp/" ;;
      # The sprite sheet keeps its layout in the top-left corner; the rest is padding.
      *) convert "$build/bmp/$picture.bmp" -background gray -extent 1600x1250 $type -compress None BMP3:"$dir/bmp/$picture.bmp" ;;
    esac
  done
}

# peak_kb DIR: starts the game in DIR, waits until the intro is drawn (every picture loaded), and
# prints the game's peak resident memory in KB a second later.
peak_kb() {
  local dir=$1 i peak game
  start_game "$(basename "$dir")" "$dir"
  for ((i = 0; i < 300; i++)); do
    sleep 0.1
    game_running || { echo "the game ended: $(game_errors)" >&2; return 1; }
    [ "$(xwd -root -silent | convert xwd:- -format '%[fx:mean>0]' info:)" = 1 ] && break
  done
  ((i < 300)) || { echo "nothing was drawn within 30 s" >&2; return 1; }
  sleep 1
  if grep -q '^tapsprint:' "$GAME_ERR"; then
    echo "the game refused the pictures: $(grep '^tapsprint:' "$GAME_ERR")" >&2
    stop_process "$GAME_PID"
    return 1
  fi
  game=$(game_process)
  peak=$(awk '/^VmHWM/ {print $2}' "/proc/$game/status")
  stop_process "$GAME_PID"
  GAME_PID=""
  echo "$peak"
}

echo "peak resident memory (VmHWM) with the pictures at 1600x1250 = 2000000 pixels each:"
for depth in game "-type TrueColor" "-alpha on -define bmp3:alpha=true" "-type Palette" "-type Bilevel"; do
  dir="$work/${depth// /_}"
  make_pictures "$dir" "$depth"
  label=$([ "$depth" = game ] && echo "the game's own pictures" || echo "$depth ($(stat -c %s "$dir/bmp/intro.bmp") bytes a file)")
  echo "  $label: $(peak_kb "$dir") KB"
done
