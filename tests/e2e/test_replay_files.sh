# Replay files through the real program: a good one plays to its end with status 0; a file the game parts from, one
# that ends before a race does, and hostile or missing files end it with status 1 and one sentence naming the file.
# labels: smoke faults
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"

require_generated_files
REPLAYS="$TAPSPRINT_SOURCE/tests/replays"
files="$E2E_WORK/files"
mkdir -p "$files"

# replay_refused NAME SAYS: --replay of files/NAME, with no display at all, ends at once with status 1 and one
# line on stderr that matches SAYS (an extended regular expression) and names the file; nothing on stdout.
replay_refused() {
  local name=$1 says=$2 err
  GAME_ARGS=(--replay "$files/$name")
  start_game "refused-$name" "$TAPSPRINT_BUILD" -u DISPLAY
  expect_exit 1 20
  err=$(grep -v '^ALSA' "$GAME_ERR" || true)
  [ "$(printf '%s\n' "$err" | wc -l)" -eq 1 ] || fail "$name: not one line on stderr: $err"
  grep -qF -- "$files/$name" <<<"$err" || fail "$name: the message does not name the file: $err"
  grep -qE -- "$says" <<<"$err" || fail "$name: the message does not say /$says/: $err"
  [ ! -s "$GAME_OUT" ] || fail "$name: the game printed on stdout: $(head -3 "$GAME_OUT")"
  note "$name: $err"
}

# Each hostile file and what its sentence says; the file is made by the command beside it.
printf -- '-\n- space+left x3\n' >"$files/unknown-key"
printf -- '- x161\n= intro ends\n- x999999999999999999999\n' >"$files/huge-repeat"
printf -- '- x200000\nspace x200000\n' >"$files/too-long"
printf -- '-\n= intro starts\n' >"$files/unknown-expectation"
printf -- '= intro ends\n-\n' >"$files/expectation-first"
head -c 3000 "$GAME" >"$files/a-program"
printf '# nothing but a comment\n\n' >"$files/no-ticks"
mkdir "$files/a-folder"
printf -- '- x161\n' >"$files/unreadable" && chmod 000 "$files/unreadable"
declare -A SAYS=(
  [unknown-key]='line 2: unknown keys "space\+left"'
  [huge-repeat]='line 3: "x9+" repeats the line more than 324000 times'
  [too-long]='line 2: the file holds more than 324000 ticks'
  [unknown-expectation]='line 2: unknown expectation "intro starts"'
  [expectation-first]='line 1: an expectation before the first tick'
  [a-program]='line [0-9]+: unknown (keys|expectation)'
  [no-ticks]='holds no tick'
  [missing]='is missing'
  [a-folder]='is not a regular file'
)
for name in "${!SAYS[@]}"; do
  replay_refused "$name" "${SAYS[$name]}"
done
# Root reads any file, so the mode alone refuses nothing there.
if [ "$(id -u)" -ne 0 ]; then
  replay_refused unreadable 'cannot be opened: permission denied'
fi

# A record file that cannot be written is said before anything starts (no display is asked for).
GAME_ARGS=(--record "$files/no-such-folder/game.replay")
start_game record-refused "$TAPSPRINT_BUILD" -u DISPLAY
expect_exit 1 20
grep -qE "Cannot record the game into $files/no-such-folder/game.replay: No such file" "$GAME_ERR" ||
  fail "an unwritable record file is not said: $(cat "$GAME_ERR")"

start_xvfb

# A whole race played from a file: the walk-on's trace once, status 0.
note "a replay of fast tapping, on the display"
GAME_ARGS=(--replay "$REPLAYS/tap_every_other_tick.replay")
start_game replay-whole "$TAPSPRINT_BUILD"
wait_for_window 60
expect_exit 0 120
expect_walk_on_traces 1

# The desktop can end a replay (here a termination signal): the game quits where the file does not.
note "a replay ended by SIGTERM"
GAME_ARGS=(--replay "$REPLAYS/tap_every_other_tick.replay")
start_game replay-terminated "$TAPSPRINT_BUILD"
wait_for_trace 30 60
kill -TERM "$(game_process)"
expect_exit 1 20
grep -qE 'parts from the game: tick [0-9]+ \(race tick [0-9]+, line [0-9]+\): the game says "quit", the file does not\.' \
  "$GAME_ERR" || fail "a replay ended by SIGTERM does not say so: $(grep -v '^ALSA' "$GAME_ERR")"

# Files the game parts from: status 1 and the sentence the unit replays print.
note "files the game parts from"
printf -- '- x161\n= intro ends\n' >"$files/only-the-intro"
printf -- '- x160\n= intro ends\n' >"$files/intro-a-tick-short"
declare -A PARTS=(
  [only-the-intro]='the file ends before a race does'
  [intro-a-tick-short]='tick 160 (intro tick 160, line 1): the file says "intro ends" (line 2), the game does not'
)
for name in "${!PARTS[@]}"; do
  GAME_ARGS=(--replay "$files/$name")
  start_game "parts-$name" "$TAPSPRINT_BUILD"
  expect_exit 1 120
  grep -qF -- "The replay $files/$name parts from the game: ${PARTS[$name]}." "$GAME_ERR" ||
    fail "$name: the game does not say where it parts from the file: $(grep -v '^ALSA' "$GAME_ERR")"
done
echo "PASS"
