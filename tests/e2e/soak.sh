#!/usr/bin/env bash
# Plays the real game for a long session in a private Xvfb with random real key events, watching for crashes, memory growth and broken walk-on traces.
#
# Usage: tests/e2e/soak.sh [BUILD_DIR [SECONDS [SEED]]]   (default: the repository's build, 180 s, a
#        random seed). The session ends at the first walk-on's end after SECONDS, and never before two
#        races are over, so that a whole race and a music restart follow the first one. Esc is pressed
#        only at the end; the game must then exit 0. E2E_KEEP=1 keeps the files. The suite runs a short
#        session (test_soak.sh); a stress run is longer: tests/e2e/soak.sh build 1800.
# Checks: the game never dies; its resident memory grows less than 512 KB from the end of the
# first race to the end of the run (sampled from /proc every 2 s); every walk-on prints 1..721.
set -euo pipefail

# The end-to-end toolkit: the build folder from the first argument, the game, display, keys and screens.
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"
seconds=${2:-180}
seed=${3:-$((RANDOM * 32768 + RANDOM))}
[[ $seconds =~ ^[0-9]+$ && $seed =~ ^[0-9]+$ ]] ||
  { echo "usage: tests/e2e/soak.sh [BUILD_DIR [SECONDS [SEED]]] (whole numbers)" >&2; exit 2; }
FAIL_CONTEXT="seed $seed"
growth_limit_kb=512
walk_on_ticks=721
GAME_TIME_LIMIT=$((seconds + 300))

for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || fail "missing $tool (scripts/install-deps.sh test installs it)"
done
require_generated_files
work=$E2E_WORK
sampler_pid=
stop_sampler() { stop_process "$sampler_pid"; }
on_exit stop_sampler

RANDOM=$seed
start_us=${EPOCHREALTIME/[.,]/}
now() { local t=${EPOCHREALTIME/[.,]/}; echo $(((t - start_us) / 1000000)); }
log() { echo "[$(now) s] $*"; }
require_alive() { game_running || fail "the game died (${1:-})"; }

start_xvfb
# Sound goes to ALSA's null device: the music really streams and restarts after every race.
silence_sound "$work"

start_game game "$TAPSPRINT_BUILD"
game_pid=$(game_process)
while [ -z "$game_pid" ]; do
  require_alive "at its start"
  sleep 0.05
  game_pid=$(game_process)
done
log "game started (pid $game_pid, seed $seed, $seconds s)"

# Resident memory every 2 s: "seconds rss_kb".
(
  while kill -0 "$game_pid" 2>/dev/null; do
    rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$game_pid/status" 2>/dev/null || true)
    [ -n "$rss" ] && echo "$(now) $rss"
    sleep 2
  done
) >"$work/rss" &
sampler_pid=$!

last_trace() { tail -n 1 "$GAME_OUT"; }
races_started() { grep -cx 1 "$GAME_OUT" || true; }
rss_now() { awk '/^VmRSS:/ {print $2}' "/proc/$game_pid/status"; }

key() { hold_key "$1"; }
# Taps Space COUNT times at about RATE taps per second from one xdotool process.
tap() {
  tap_at "$1" "$(awk -v r="$2" 'BEGIN{printf "%.3f", 0.5 / r}')"
}
# Random menu moves on the title, an even number so RUN stays selected.
menu_moves() {
  local moves=$((RANDOM % 3 * 2)) i
  for ((i = 0; i < moves; i++)); do
    if ((RANDOM % 2)); then key Up; else key Down; fi
    sleep 0.1
  done
}

# Waits until the current walk-on has printed its last tick.
wait_walk_on_end() {
  local limit=$((SECONDS + 60))
  while [ "$(last_trace)" != "$walk_on_ticks" ]; do
    require_alive "during a walk-on"
    [ $SECONDS -lt $limit ] || fail "the walk-on stopped at tick $(last_trace)"
    sleep 0.5
  done
}

# From the result (or a race still running) back into a new walk-on: fast taps finish a race
# that is still on, Space leaves the result once it has turned black (the title comes back and
# the music restarts), menu moves, then RUN is made sure of and Space starts the next race.
start_next_race() {
  local before shot
  before=$(races_started)
  require_alive "between races"
  shot=$(screenshot race-state)
  if ! race_over "$shot"; then
    sprint_to_finish
  fi
  wait_for_screen result 60 result_blacked_out
  key space
  wait_for_screen title 30 is_title 0
  menu_moves
  is_title 0 "$(screenshot title-moved)" || key Down
  wait_for_screen title-run 30 is_title 0
  key space
  wait_for_trace $((before * walk_on_ticks + 1)) 30
  log "race $(races_started) started"
}

# Plays the running phase one of several ways.
play_race() {
  case $((RANDOM % 4)) in
    0) log "race: sprint"; tap $((60 + RANDOM % 60)) 12 ;;
    1) log "race: slow taps that never get going"; tap $((10 + RANDOM % 20)) 3 ;;
    2) log "race: abandoned, no key for a while"; sleep $((10 + RANDOM % 20)) ;;
    3) log "race: random taps"; for _ in $(seq $((3 + RANDOM % 5))); do tap $((5 + RANDOM % 20)) $((4 + RANDOM % 10)); sleep "0.$((RANDOM % 10))"; done ;;
  esac
}

# Intro: wait it out or skip it.
wait_for_window 60
# Space held leaves the intro on its first second; the title wants a fresh press.
skip=$((RANDOM % 2))
((skip == 0)) || xdotool keydown space
wait_for_screen title 60 is_title 0
((skip == 0)) || xdotool keyup space
menu_moves
is_title 0 "$(screenshot title-moved)" || key Down
wait_for_screen title-run 30 is_title 0
key space
wait_for_trace 1 30

baseline_kb=
races_done=0
least_races=2
while true; do
  wait_walk_on_end
  [ "$(now)" -ge "$seconds" ] && [ "$races_done" -ge "$least_races" ] && break
  play_race
  start_next_race
  races_done=$((races_done + 1))
  if [ -z "$baseline_kb" ]; then
    baseline_kb=$(rss_now)
    log "first race over: resident memory $baseline_kb KB"
  fi
done
require_alive "at the end"
final_kb=$(rss_now)
log "time is up after $races_done races; pressing Esc"
key Escape
expect_exit 0 10

# Every walk-on trace must count 1..721 without a gap.
trace_problem=$(awk -v n="$walk_on_ticks" '
  $0 == 1 { if (run && last != n) { print "a walk-on stopped at " last; exit } run = 1; last = 1; next }
  { if (!run || $0 != last + 1) { print "line " NR " (" $0 ") does not follow " last; exit } last = $0 }
  END { if (run && last != n) print "the last walk-on stopped at " last }' "$GAME_OUT")
[ -z "$trace_problem" ] || fail "walk-on trace: $trace_problem"

peak_kb=$(awk 'max < $2 {max = $2} END {print max}' "$work/rss")
[ -n "$baseline_kb" ] || fail "no race finished in $seconds s"
growth_kb=$((final_kb - baseline_kb))
echo "races: $(races_started) started, $races_done left for the title (music restarts); walk-on traces whole"
echo "resident memory: $baseline_kb KB after the first race, $final_kb KB at the end (growth $growth_kb KB, limit $growth_limit_kb KB), peak $peak_kb KB"
echo "samples (seconds KB): $(awk '{printf "%s:%s ", $1, $2}' "$work/rss" | tail -c 400)"
[ "$growth_kb" -lt "$growth_limit_kb" ] || fail "resident memory grew by $growth_kb KB after the first race"
echo "PASS soak $seconds s (seed $seed)"
