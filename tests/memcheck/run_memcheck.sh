#!/usr/bin/env bash
# Runs every headless unit test, then the real game for one walk-on in Xvfb, under valgrind memcheck.
#
# Usage: tests/memcheck/run_memcheck.sh [BUILD_DIR]   (default: $TAPSPRINT_BUILD, else the repository's build)
# Fails on any memory error, and on any definite, indirect or possible leak outside the
# library noise listed in valgrind.supp. Blocks still reachable at exit are allowed: the
# game keeps its pictures and its music in process-wide variables for its whole life.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# The end-to-end toolkit: the build folder from the first argument, the display, the game, keys.
# shellcheck source=../e2e/lib.sh
source "$here/../e2e/lib.sh"
build=$TAPSPRINT_BUILD
suppressions="$here/valgrind.supp"
work=$E2E_WORK

command -v valgrind >/dev/null || { echo "FAIL: valgrind is missing (scripts/install-deps.sh test installs it)"; exit 1; }

valgrind_options=(--error-exitcode=1 --suppressions="$suppressions" --leak-check=full
                  --show-leak-kinds=definite,indirect,possible --errors-for-leak-kinds=definite,indirect,possible
                  --track-origins=yes --num-callers=30 --gen-suppressions=all)

# The property test's random sessions are many and slow under valgrind: a few are enough here.
export TAPSPRINT_PROPERTY_SESSIONS=${TAPSPRINT_PROPERTY_SESSIONS:-12}
# Likewise the frame loop's threaded timer test: valgrind runs one thread at a time, so each tick
# waits a whole time slice of the spinning loop.
export TAPSPRINT_TIMER_ROUNDS=${TAPSPRINT_TIMER_ROUNDS:-2}
# And the replays: each plays a whole run of the game, and all of them play the same code.
export TAPSPRINT_REPLAY_FILES=${TAPSPRINT_REPLAY_FILES:-1}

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
start_xvfb
silence_sound "$work"

# The game under valgrind, run by start_game as it runs the game itself.
GAME="$work/valgrind-game"
cat >"$GAME" <<EOF
#!/usr/bin/env bash
exec valgrind $(printf '%q ' "${valgrind_options[@]}") "$build/tapsprint"
EOF
chmod +x "$GAME"
GAME_TIME_LIMIT=600
start_game game "$build"
# Start-up under valgrind is slow: Space until the walk-on prints (a press leaves the intro
# after its first second, the next one starts a race), then 60 walk-on ticks.
for _ in $(seq 60); do
  [ -s "$GAME_OUT" ] && break
  game_running || break
  hold_key space
  sleep 1
done
for _ in $(seq 300); do [ "$(wc -l <"$GAME_OUT")" -ge 60 ] && break; sleep 0.1; done
# A frame under valgrind (many times slower) can outlast the usual press, so Esc is held
# for a second, again until the game has gone.
for _ in $(seq 30); do
  game_running || break
  hold_key Escape 1
  for _ in $(seq 20); do game_running || break; sleep 0.1; done
done
if game_running; then
  echo "FAIL tapsprint did not exit after Esc under memcheck"; failed=1
else
  wait_game_exit 5
  lines=$(wc -l <"$GAME_OUT")
  if [ "$GAME_STATUS" -eq 0 ] && [ "$lines" -ge 60 ]; then
    echo "ok   tapsprint (intro, title, $lines walk-on ticks, Esc): $(grep -o 'ERROR SUMMARY: [0-9]* errors' "$GAME_ERR" | tail -n 1)"
  else
    echo "FAIL tapsprint under memcheck: exit status $GAME_STATUS, $lines walk-on ticks printed"
    grep -v '^ALSA lib' "$GAME_ERR" | tail -n 80
    failed=1
  fi
fi
exit $failed
