#!/usr/bin/env bash
# Measures the game's frame rate against a bare enlargement loop in a private Xvfb, and its tick rate, first-frame time and peak memory.
#
# Usage: bench/frame_rate_probe.sh [BUILD_DIR [SECONDS [ROUNDS]]]   (default: $TAPSPRINT_BUILD, else the
#        repository's build; 10 s, 2 rounds). Each round runs build/bench/frame_rate_probe (the real start-up,
#        intro and title through run_screen) and then build/bench/bare_enlarge, one after the other.
#        With TAPSPRINT_EMULATOR set (a command that runs a program of another architecture, such as
#        build-armhf/tools/run-armhf from scripts/build-debian-arch.sh), both run through it: the figures
#        of a cross-built build folder, under emulation.
# A measurement, not a test: it reports and never fails on a slow machine.
set -euo pipefail

# The end-to-end toolkit: the build folder from the first argument, the display and its clean-up.
# shellcheck source=../tests/e2e/lib.sh
source "$(dirname "$0")/../tests/e2e/lib.sh"
build=$TAPSPRINT_BUILD
seconds=${2:-10}
rounds=${3:-2}

for program in frame_rate_probe bare_enlarge; do
  [ -x "$build/bench/$program" ] || fail "$build/bench/$program is not built (build with the tests)"
done

work=$E2E_WORK
start_xvfb
silence_sound "$work"

run=()
[ -z "${TAPSPRINT_EMULATOR:-}" ] || run=("$TAPSPRINT_EMULATOR")
cd "$build"
for ((round = 1; round <= rounds; round++)); do
  "${run[@]}" ./bench/frame_rate_probe "$seconds" >>"$work/game.txt" 2>>"$work/game.err"
  "${run[@]}" ./bench/bare_enlarge "$seconds" >>"$work/bare.txt" 2>>"$work/bare.err"
done

# mean FILE KEY: the mean of KEY's values over the rounds.
mean() { awk -v key="$2" '$1 == key {sum += $2; n++} END {printf "%.3f", n ? sum / n : 0}' "$1"; }
# largest FILE KEY
largest() { awk -v key="$2" '$1 == key && $2 > max {max = $2} END {print max + 0}' "$1"; }

game_fps=$(mean "$work/game.txt" frames_per_second)
bare_fps=$(mean "$work/bare.txt" frames_per_second)
echo "rounds: $rounds x $seconds s each, game then bare program${TAPSPRINT_EMULATOR:+, through $TAPSPRINT_EMULATOR}; load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo "frames per second: game $game_fps (rounds: $(awk '$1 == "frames_per_second" {printf "%s ", $2}' "$work/game.txt")), bare $bare_fps (rounds: $(awk '$1 == "frames_per_second" {printf "%s ", $2}' "$work/bare.txt"))"
echo "frame-rate ratio game/bare: $(awk -v g="$game_fps" -v b="$bare_fps" 'BEGIN {printf "%.3f", (b > 0 ? g / b : 0)}') (target at least 0.95)"
echo "ticks per second: $(mean "$work/game.txt" ticks_per_second) (target 30 within 1%)"
echo "first frame after start: game $(mean "$work/game.txt" first_frame_seconds) s, bare $(mean "$work/bare.txt" first_frame_seconds) s"
echo "peak resident memory (VmHWM): game $(largest "$work/game.txt" peak_resident_kb) KB, bare $(largest "$work/bare.txt" peak_resident_kb) KB"
