#!/usr/bin/env bash
# Measures the full-screen game at 640x480, 1920x1080 and 3840x2160 in a private Xvfb each: frames a second beside the bare enlargement loop, CPU of the game and of the X server on the title, and key to picture.
#
# Usage: bench/desktop_bench.sh [BUILD_DIR [SECONDS]]   (default: $TAPSPRINT_BUILD, else the repository's build;
#        10 s). For each size: build/bench/frame_rate_probe and build/bench/bare_enlarge for SECONDS each, then the
#        real game on its title for SECONDS (CPU of the game and of Xvfb, as shares of one core), then 20 presses of
#        Down and Up through build/bench/key_to_picture (from the key event to the help panel's pixel on the screen),
#        then CPU again in the walk-on, where every tick brings a new picture for the server to scale; last, what the
#        enlargement would cost the game itself (build/bench/software_scale).
# A measurement, not a test: it reports and never fails on a slow machine.
set -euo pipefail
# shellcheck source=../tests/e2e/lib.sh
source "$(dirname "$0")/../tests/e2e/lib.sh"
# shellcheck source=../tests/e2e/desktop_lib.sh
source "$(dirname "$0")/../tests/e2e/desktop_lib.sh"
build=$TAPSPRINT_BUILD
seconds=${2:-10}
for program in frame_rate_probe bare_enlarge key_to_picture software_scale; do
  [ -x "$build/bench/$program" ] || fail "$build/bench/$program is not built (build with the tests)"
done
silence_sound "$E2E_WORK"

# cpu_ticks PID: the user and system clock ticks the process has used.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
# value FILE KEY
value() { awk -v key="$2" '$1 == key { print $2; exit }' "$1"; }

measure_size() {
  local size=$1 work="$E2E_WORK/$1" width height scale
  width=${size%x*}
  height=${size#*x}
  scale=$((width / 80 < height / 60 ? width / 80 : height / 60))
  PICTURE="$(((width - 80 * scale) / 2)) $(((height - 60 * scale) / 2)) $scale"
  mkdir -p "$work"
  XVFB_SCREEN="${size}x24" start_xvfb
  (cd "$build" && ./bench/frame_rate_probe "$seconds" >"$work/game.txt" 2>/dev/null)
  (cd "$build" && ./bench/bare_enlarge "$seconds" >"$work/bare.txt" 2>/dev/null)
  start_at_title "title-$size"
  local game game_before x_before hz
  game=$(game_process)
  hz=$(getconf CLK_TCK)
  game_before=$(cpu_ticks "$game")
  x_before=$(cpu_ticks "$XVFB_PID")
  sleep "$seconds"
  local game_cpu x_cpu
  game_cpu=$(awk -v a="$game_before" -v b="$(cpu_ticks "$game")" -v s="$seconds" -v hz="$hz" 'BEGIN { printf "%.0f", 100 * (b - a) / hz / s }')
  x_cpu=$(awk -v a="$x_before" -v b="$(cpu_ticks "$XVFB_PID")" -v s="$seconds" -v hz="$hz" 'BEGIN { printf "%.0f", 100 * (b - a) / hz / s }')
  "$build/bench/key_to_picture" 20 >"$work/keys.txt"
  # The walk-on: a new picture every tick, each scaled by the server.
  wait_for_screen "title-$size-again" 30 is_title 0
  hold_key space
  wait_for_trace 3 30
  game_before=$(cpu_ticks "$game")
  x_before=$(cpu_ticks "$XVFB_PID")
  sleep "$seconds"
  local walk_game_cpu walk_x_cpu
  walk_game_cpu=$(awk -v a="$game_before" -v b="$(cpu_ticks "$game")" -v s="$seconds" -v hz="$hz" 'BEGIN { printf "%.0f", 100 * (b - a) / hz / s }')
  walk_x_cpu=$(awk -v a="$x_before" -v b="$(cpu_ticks "$XVFB_PID")" -v s="$seconds" -v hz="$hz" 'BEGIN { printf "%.0f", 100 * (b - a) / hz / s }')
  hold_key Escape
  expect_exit 0 20
  local latency
  latency=$(awk '$1 == "key_to_picture_ms" { print $2 }' "$work/keys.txt" | sort -n |
    awk '{ v[NR] = $1 } END { printf "median %.1f ms, slowest %.1f ms (%d presses)", v[int((NR + 1) / 2)], v[NR], NR }')
  printf '%-10s frames/s: game %s, bare %s; CPU (game, X server) on the title %s %%, %s %%, in the walk-on %s %%, %s %%; key to picture: %s\n' \
    "$size" "$(value "$work/game.txt" frames_per_second)" "$(value "$work/bare.txt" frames_per_second)" \
    "$game_cpu" "$x_cpu" "$walk_game_cpu" "$walk_x_cpu" "$latency"
}

echo "$seconds s each; load average $(cut -d' ' -f1-3 /proc/loadavg)"
for size in 640x480 1920x1080 3840x2160; do
  isolated measure_size "$size"
  [ "$ISOLATED_STATUS" -eq 0 ] || fail "the measurement at $size failed"
done
echo "the game's own per-pixel enlargement instead (build/bench/software_scale, in memory, before any transfer):"
"$build/bench/software_scale" 2 | awk '{ printf "  to %s: %s us a frame\n", $2, $3 }'
