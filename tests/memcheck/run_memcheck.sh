#!/usr/bin/env bash
# Runs every headless unit test, then the real game for one walk-on in Xvfb, under valgrind memcheck.
#
# Usage: tests/memcheck/run_memcheck.sh [BUILD_DIR]   (default: $TAPSPRINT_BUILD, else build)
# Fails on any memory error, and on any definite, indirect or possible leak outside the
# library noise listed in valgrind.supp. Blocks still reachable at exit are allowed: the
# game keeps its pictures and its music in process-wide variables for its whole life.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../e2e/lib_base.sh
source "$here/../e2e/lib_base.sh"
build=$(cd "${1:-${TAPSPRINT_BUILD:-$here/../../build}}" && pwd)
suppressions="$here/valgrind.supp"
work=$(mktemp -d "${TMPDIR:-/tmp}/tapsprint-memcheck.XXXXXX")
cleanup() {
  stop_process "$XVFB_PID"
  rm -rf "$work"
}
trap cleanup EXIT

command -v valgrind >/dev/null || { echo "FAIL: valgrind is missing (scripts/install-deps.sh test installs it)"; exit 1; }

valgrind_options=(--error-exitcode=1 --suppressions="$suppressions" --leak-check=full
                  --show-leak-kinds=definite,indirect,possible --errors-for-leak-kinds=definite,indirect,possible
                  --track-origins=yes --num-callers=30 --gen-suppressions=all)

# The property test's random sessions are many and slow under valgrind: a few are enough here.
export TAPSPRINT_PROPERTY_SESSIONS=${TAPSPRINT_PROPERTY_SESSIONS:-12}
# Likewise the frame loop's threaded timer test: valgrind runs one thread at a time, so each tick
# waits a whole time slice of the spinning loop.
export TAPSPRINT_TIMER_ROUNDS=${TAPSPRINT_TIMER_ROUNDS:-2}

failed=0
cd "$build"
shopt -s nullglob
tests=("$build"/tests/*_test)
[ ${#tests[@]} -gt 0 ] || { echo "FAIL: no unit test programs under $build/tests"; exit 1; }
for test in "${tests[@]}"; do
  name=$(basename "$test")
  log="$work/$name.log"
  if valgrind "${valgrind_options[@]}" "$test" >"$log" 2>&1; then
    echo "ok   $name: $(grep -o 'ERROR SUMMARY: [0-9]* errors' "$log" | tail -n 1)"
  else
    echo "FAIL $name under memcheck:"
    grep -v '^\[ \|^\[==\|^\[--\|^Running main\|^Note: ' "$log" | tail -n 80
    failed=1
  fi
done

# The real program: start-up (X11, ALSA, DUMB), intro, title and part of a walk-on, then Esc.
if ! command -v Xvfb >/dev/null || ! command -v xdotool >/dev/null; then
  echo "FAIL: Xvfb and xdotool are needed for the game under memcheck"; exit 1
fi
start_display "$work" || { echo "FAIL: cannot start the display"; exit 1; }
silence_sound "$work"

valgrind "${valgrind_options[@]}" ./tapsprint >"$work/game.out" 2>"$work/game.log" </dev/null &
game_pid=$!
# Start-up under valgrind is slow: Space until the walk-on prints (a press leaves the intro
# after its first second, the next one starts a race), then 60 walk-on ticks.
for _ in $(seq 60); do
  [ -s "$work/game.out" ] && break
  kill -0 "$game_pid" 2>/dev/null || break
  hold_key space
  sleep 1
done
for _ in $(seq 300); do [ "$(wc -l <"$work/game.out")" -ge 60 ] && break; sleep 0.1; done
# A frame under valgrind (many times slower) can outlast the usual press, so Esc is held
# for a second, again until the game has gone.
status=0
for _ in $(seq 30); do
  kill -0 "$game_pid" 2>/dev/null || break
  hold_key Escape 1
  for _ in $(seq 20); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
done
if kill -0 "$game_pid" 2>/dev/null; then
  kill "$game_pid"; echo "FAIL tapsprint did not exit after Esc under memcheck"; failed=1
else
  wait "$game_pid" || status=$?
  lines=$(wc -l <"$work/game.out")
  if [ "$status" -eq 0 ] && [ "$lines" -ge 60 ]; then
    echo "ok   tapsprint (intro, title, $lines walk-on ticks, Esc): $(grep -o 'ERROR SUMMARY: [0-9]* errors' "$work/game.log" | tail -n 1)"
  else
    echo "FAIL tapsprint under memcheck: exit status $status, $lines walk-on ticks printed"
    grep -v '^ALSA lib' "$work/game.log" | tail -n 80
    failed=1
  fi
fi
exit $failed
