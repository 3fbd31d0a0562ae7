# The end-to-end toolkit every test sources: a private Xvfb, the game started, waited on, stopped and failed, screenshots, keys, message boxes.
# Usage in a test: source lib.sh; the test's first argument is the build folder (default: the repository's build),
# also exported as TAPSPRINT_BUILD. Sourcing sets one EXIT trap: it stops everything started (see stop_everything
# in lib_base.sh; more with on_exit) and keeps the scratch folder E2E_WORK when the test failed, or with E2E_KEEP=1.
# shellcheck disable=SC2034  # several variables here are set for the test scripts to read
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=lib_base.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib_base.sh"

TAPSPRINT_SOURCE=${TAPSPRINT_SOURCE:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}
TAPSPRINT_BUILD=$(cd "${1:-${TAPSPRINT_BUILD:-$TAPSPRINT_SOURCE/build}}" && pwd) || fail "no build folder ${1:-}"
TAPSPRINT_DOWNLOADS=${TAPSPRINT_DOWNLOADS:-$TAPSPRINT_BUILD/downloads}  # the download cache, shared by tests
export TAPSPRINT_SOURCE TAPSPRINT_BUILD TAPSPRINT_DOWNLOADS
GAME="$TAPSPRINT_BUILD/tapsprint"  # the command start_game runs (a launcher, or Wine's wrapper, in some tests)
GAME_ARGS=()     # the arguments start_game gives it (--replay FILE, --record FILE, --window)
GAME_TIME_LIMIT=150  # seconds after which start_game's wrapper kills a game that never ended
E2E_WORK=$(mktemp -d "${TMPDIR:-/tmp}/tapsprint-e2e.XXXXXX")
GAME_ENV=()      # environment every start_game gives the game (VAR=VALUE words for `env`)
GAME_PID=""      # the `timeout` process wrapping the game
GAME_STATUS=""   # exit status of the last game waited for
GAME_OUT=""      # stdout and stderr files of the last game started
GAME_ERR=""
GAME_STARTED_US="" # when the last game was started (now_us), just before its exec
MESSAGE_TEXT=""  # text of the last message box dismissed
MESSAGE_BOX_SIZE="" # its window's size, WIDTHxHEIGHT
INTRO_SEEN_MS="" # set by leave_intro: when the intro was first seen, and when Space was pressed
SPACE_MS=""
SPRINT_MS=""     # set by sprint_to_finish: how long the sprint took

finish() {
  local status=$?
  stop_everything
  if { [ "$status" -eq 0 ] || [ "$status" -eq "$SKIPPED" ]; } && [ "${E2E_KEEP:-0}" != 1 ]; then
    rm -rf "$E2E_WORK"
  else
    echo "Screenshots and game output kept in $E2E_WORK" >&2
  fi
  exit "$status"
}
trap finish EXIT
trap 'exit 1' INT TERM HUP

# Every generated file must be there: the tests use the real pictures and music of the build.
require_generated_files() {
  local file
  [ -x "$GAME" ] || fail "no game at $GAME; build it first"
  for file in bmp/intro.bmp bmp/title.bmp bmp/background.bmp bmp/spritesheet.bmp xm/bgmusic.xm; do
    [ -s "$TAPSPRINT_BUILD/$file" ] || fail "the build has not generated $file"
  done
}

# start_xvfb: a private display for this test (see start_display).
start_xvfb() {
  start_display "$E2E_WORK" "$@" || fail "no display"
}

# A display name that no X server answers to.
unused_display() {
  local n
  for ((n = 900; n < 1000; n++)); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ] &&
      ! grep -q "@/tmp/.X11-unix/X$n\$" /proc/net/unix 2>/dev/null; then
      echo ":$n"
      return 0
    fi
  done
  fail "no unused display number between 900 and 999"
}

# A scratch folder holding copies of the build's bmp/ and xm/, to break files in.
scratch_copy() {
  local dir
  dir=$(mktemp -d "$E2E_WORK/run.XXXXXX")
  cp -r "$TAPSPRINT_BUILD/bmp" "$TAPSPRINT_BUILD/xm" "$dir/"
  echo "$dir"
}

# start_game NAME DIR [ENV ARGS...]: runs GAME (with GAME_ARGS) in DIR in the background under a GAME_TIME_LIMIT
# timeout; GAME_ENV and then ENV ARGS go to `env` (e.g. -u DISPLAY). Output goes to NAME.stdout (or to GAME_STDOUT,
# when set) and NAME.stderr; the time just before the exec is in GAME_STARTED_US.
start_game() {
  local name=$1 dir=$2 started="$E2E_WORK/$1.started"
  shift 2
  GAME_OUT="$E2E_WORK/$name.stdout"
  GAME_ERR="$E2E_WORK/$name.stderr"
  GAME_STATUS=""
  rm -f "$started"
  : >"$GAME_OUT"
  (cd "$dir" && now_us >"$started" &&
    exec "${FOREGROUND_PRIORITY[@]}" env ${GAME_ENV[@]+"${GAME_ENV[@]}"} "$@" timeout -k 5 "$GAME_TIME_LIMIT" "$GAME" ${GAME_ARGS[@]+"${GAME_ARGS[@]}"} \
      >"${GAME_STDOUT:-$GAME_OUT}" 2>"$GAME_ERR" </dev/null) &
  GAME_PID=$!
  while [ ! -s "$started" ]; do sleep 0.005; done
  GAME_STARTED_US=$(cat "$started")
}

# wait_game_exit SECONDS: waits for the game to end and sets GAME_STATUS; fails if it does not end.
wait_game_exit() {
  local deadline=$(($(now_ms) + $1 * 1000))
  while game_running; do
    (($(now_ms) < deadline)) || fail "the game is still running $1 s after it should have ended"
    sleep 0.05
  done
  GAME_STATUS=0
  wait "$GAME_PID" || GAME_STATUS=$?
  GAME_PID=""
  if [ "$GAME_STATUS" -eq 124 ] || [ "$GAME_STATUS" -eq 137 ]; then
    fail "the game hung and was killed by timeout"
  fi
}

# expect_exit STATUS SECONDS: the game ends within SECONDS with STATUS.
expect_exit() {
  wait_game_exit "$2"
  [ "$GAME_STATUS" -eq "$1" ] ||
    fail "the game exited with status $GAME_STATUS instead of $1; stderr: $(grep -v '^ALSA' "$GAME_ERR" || true)"
}

# The game's stdout must be exactly the walk-on trace 1..721, COUNT times over.
expect_walk_on_traces() {
  local expected="$E2E_WORK/expected-trace" i
  : >"$expected"
  for ((i = 0; i < $1; i++)); do seq 1 721 >>"$expected"; done
  diff -q "$expected" "$GAME_OUT" >/dev/null ||
    fail "stdout is not $1 walk-on trace(s) 1..721: $(diff "$expected" "$GAME_OUT" | head -5 | tr '\n' ' ')"
}

expect_no_trace() {
  [ "$(trace_lines)" -eq 0 ] || fail "the walk-on trace was printed ($(trace_lines) lines) though no race was run"
}

# leave_intro NAME: waits for the intro and presses Space 1 s after first seeing it (Space
# counts from the intro's 31st tick), then waits for the title with RUN selected. Returns 1
# when the press started a race instead: the intro had already ended by itself (on its
# 161st tick) and Space landed on the title, or no screenshot saw the intro at all, as
# happens on a loaded machine. Only the test of Space on the intro needs this.
leave_intro() {
  local wait_ms
  wait_for_intro "$1" || return 1
  INTRO_SEEN_MS=$LAST_SHOT_MS
  wait_ms=$((INTRO_SEEN_MS + 1000 - $(now_ms)))
  ((wait_ms <= 0)) || sleep "$((wait_ms / 1000)).$(printf '%03d' $((wait_ms % 1000)))"
  SPACE_MS=$(now_ms)
  hold_key space
  wait_for_screen "$1-title" 30 title_or_race
  [ "$(trace_lines)" -eq 0 ]
}

# start_at_title NAME: starts the game and brings it to the title with RUN selected without
# catching a passing screen: Space is held down from the moment the window exists, which ends
# the intro on its 31st tick (or the intro ends by itself, if the press came before the window
# had the keyboard); the title wants a fresh press, so the held Space starts no race. Only when
# the window was seen after the whole intro had passed does Space start a race: then the game
# is ended with Esc and started again, up to three times.
start_at_title() {
  local attempt
  for attempt in 1 2 3; do
    start_game "$1" "$TAPSPRINT_BUILD"
    wait_for_window 60
    xdotool keydown space
    wait_for_screen "$1-title" 60 title_or_race
    xdotool keyup space
    # A second look, after the release: the first may have come before a late press took effect.
    wait_for_screen "$1-title" 60 title_or_race
    [ "$(trace_lines)" -gt 0 ] || return 0
    note "the intro had ended before Space came (slow machine); starting again"
    hold_key Escape
    expect_exit 0 20
  done
  fail "three times the intro had ended before Space came"
}

# play_whole_game NAME: from the start, as a player would: through the intro to the title, Space
# for the walk-on (its trace 1..721 exactly once), fast tapping to the finish, the result blacked
# out, Space back to the title, and Esc: the game ends with status 0.
play_whole_game() {
  start_at_title "$1"
  expect_no_trace
  hold_key space
  wait_for_trace 1 30
  note "walk-on started"
  wait_for_trace 721 90
  sleep 0.5
  expect_walk_on_traces 1
  sprint_to_finish
  note "finish seen $SPRINT_MS ms after tapping began"
  wait_for_screen result 30 result_blacked_out
  hold_key space
  wait_for_screen title-again 30 is_title 0
  hold_key Escape
  expect_exit 0 20
  expect_walk_on_traces 1
}

# ---------------------------------------------------------------------------
# Message boxes: Allegro shows them with xmessage and waits for it.

message_box_window() {
  xdotool search --name '^xmessage$' 2>/dev/null | head -n 1 || true
}

# dismiss_message_box SECONDS: waits for the game's message box, keeps its text in
# MESSAGE_TEXT and clicks its OK button; fails if no box appears in time.
dismiss_message_box() {
  local deadline=$(($(now_ms) + $1 * 1000)) window="" game xmessage_pid button i
  while [ -z "$window" ]; do
    window=$(message_box_window)
    [ -n "$window" ] && break
    game_running || fail "the game ended without showing a message box; stderr: $(grep -v '^ALSA' "$GAME_ERR" || true)"
    (($(now_ms) < deadline)) || fail "no message box appeared within $1 s"
    sleep 0.1
  done
  game=$(pgrep -P "$GAME_PID" | head -n 1 || true)
  xmessage_pid=$(pgrep -x -P "${game:-0}" xmessage | head -n 1 || true)
  [ -n "$xmessage_pid" ] || fail "a message box is shown, but not by the game"
  local arguments
  mapfile -d '' arguments <"/proc/$xmessage_pid/cmdline"
  MESSAGE_TEXT=${arguments[-1]}
  MESSAGE_BOX_SIZE=$(xwininfo -id "$window" | awk '/^ *Width:/ { w = $2 } /^ *Height:/ { h = $2 } END { print w "x" h }')
  # The OK button is the box's small child window below the text (relative y > 20).
  button=$(xwininfo -tree -id "$window" |
    awk '$1 ~ /^0x/ && match($0, /[0-9]+x[0-9]+\+-?[0-9]+\+-?[0-9]+ +\+-?[0-9]+\+-?[0-9]+$/) {
           split(substr($0, RSTART), g, /[x+ ]+/)
           if (g[4] > 20 && g[2] < 40) { print g[5] + int(g[1] / 2), g[6] + int(g[2] / 2); exit }
         }')
  [ -n "$button" ] || fail "cannot find the OK button of the message box"
  # shellcheck disable=SC2086
  xdotool mousemove $button click 1
  for ((i = 0; i < 50; i++)); do
    [ -z "$(message_box_window)" ] && return 0
    sleep 0.1
  done
  note "clicking OK did not close the message box; ending xmessage instead"
  kill "$xmessage_pid" 2>/dev/null || true
}

# The last message box showed its whole text: the box within the 640x480 screen, and no line
# longer than 70 characters (at 640x480 xmessage caps its box at 458 pixels, 71 characters).
expect_message_box_fits() {
  local longest
  longest=$(awk '{ if (length($0) > n) n = length($0) } END { print n + 0 }' <<<"$MESSAGE_TEXT")
  ((longest <= 70)) || fail "a line of the message box has $longest characters: $MESSAGE_TEXT"
  ((${MESSAGE_BOX_SIZE%x*} <= 640 && ${MESSAGE_BOX_SIZE#*x} <= 480)) ||
    fail "the message box is $MESSAGE_BOX_SIZE, larger than the 640x480 screen: $MESSAGE_TEXT"
}

expect_no_message_box() {
  [ -z "$(message_box_window)" ] || fail "an unexpected message box is shown"
}

# ---------------------------------------------------------------------------
# Faults at run time: the game's own process, the screen to hit, and how it ended.

# The game's own process (the child of the timeout wrapper); prints its pid.
game_process() {
  pgrep -x -P "$GAME_PID" tapsprint | head -n 1 || true
}

# reach_screen NAME SCREEN: starts the game and brings it to SCREEN: intro (or the title, when
# the intro was over before a screenshot saw it), title or race (the walk-on, a few trace lines in). Sleeps a random fraction of a second afterwards, so
# that what follows lands anywhere in the frame loop.
reach_screen() {
  case $2 in
    intro)
      start_game "$1" "$TAPSPRINT_BUILD"
      wait_for_window 60
      # A loaded machine can show the whole intro between two screenshots: the fault then
      # lands on the title, which every caller also tests.
      wait_for_intro "$1" ||
        note "the intro had ended before a screenshot saw it (slow machine); this run hits the title"
      ;;
    title) start_at_title "$1" ;;
    race)
      start_at_title "$1"
      hold_key space
      wait_for_trace 3 30
      ;;
    *) fail "reach_screen: no screen called $2" ;;
  esac
  sleep "0.$((RANDOM % 10))$((RANDOM % 10))"
}

# gone_ms PID SECONDS: waits until process PID has ended; prints how many milliseconds that
# took, or fails when it still runs after SECONDS (it hangs).
gone_ms() {
  local start deadline
  start=$(now_ms)
  deadline=$((start + $2 * 1000))
  while kill -0 "$1" 2>/dev/null && [ "$(ps -o stat= -p "$1" 2>/dev/null | cut -c1)" != Z ]; do
    (($(now_ms) < deadline)) || fail "the game ($1) still runs $2 s later: it hangs ($(ps -o stat=,wchan= -p "$1" || true))"
    sleep 0.02
  done
  echo $(($(now_ms) - start))
}

# The game's lines on standard error, without the sound library's complaints about a
# machine without sound.
game_errors() {
  grep -v '^ALSA\|^AL lib\|^$' "$GAME_ERR" || true
}

# No window is left on the display and the keyboard is free again: another client can grab it.
expect_display_released() {
  local windows
  windows=$(xwininfo -root -children | grep -c '^ *0x' || true)
  ((windows == 0)) || fail "$windows window(s) left on the display after the game ended"
}

SLOWEST_MS=0  # the longest a game took to be gone in fault_run
# fault_run NAME SCREEN COMMAND...: brings the game to SCREEN, runs COMMAND with the game's
# pid as its last argument, waits for the game to end (fails when it still runs 20 s later),
# sets GAME_STATUS and GONE_MS (how long it took) and keeps the longest in SLOWEST_MS.
fault_run() {
  local name=$1 screen=$2 pid
  shift 2
  reach_screen "$name" "$screen"
  pid=$(game_process)
  [ -n "$pid" ] || fail "$name: cannot find the game's process"
  "$@" "$pid"
  GONE_MS=$(gone_ms "$pid" 20)
  wait_game_exit 5
  ((GONE_MS <= SLOWEST_MS)) || SLOWEST_MS=$GONE_MS
}

# signal_runs RUNS CHECK SIGNAL...: the table behind the signal tests. RUNS fault_runs, the screens
# in turn (intro, title, race) and each SIGNAL for three runs in turn (so every signal meets every
# screen); after each, CHECK NAME SIGNAL judges how the game ended, and the display must be free.
signal_runs() {
  local runs=$1 check=$2 run screen signal name
  shift 2
  local screens=(intro title race) signals=("$@")
  require_generated_files
  start_xvfb
  for ((run = 0; run < runs; run++)); do
    screen=${screens[run % 3]}
    signal=${signals[(run / 3) % ${#signals[@]}]}
    name="$signal-$screen-$run"
    fault_run "$name" "$screen" kill -s "$signal"
    "$check" "$name" "$signal"
    expect_display_released
    note "$name: status $GAME_STATUS, gone $GONE_MS ms after the signal"
  done
  note "$runs runs; the slowest was gone $SLOWEST_MS ms after its signal"
}
