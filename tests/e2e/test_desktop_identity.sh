#!/usr/bin/env bash
# End-to-end: what the desktop sees of the game. The command line answers --help and --version
# without a display or sound and refuses anything else; the window, full screen and in a window
# (--window), carries the title and the window class that the desktop entry names.
# labels: packaging
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
: "${TAPSPRINT_SOURCE:?TAPSPRINT_SOURCE must name the source folder}"
require_generated_files
for tool in xprop xwininfo xdotool; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps.sh test installs it)"
done
[ -x /usr/bin/python3 ] || fail "python3 is missing (scripts/install-deps.sh test installs it)"

version=$(sed -n 's/^project(tapsprint VERSION \([0-9.]*\).*/\1/p' "$TAPSPRINT_SOURCE/CMakeLists.txt")
[ -n "$version" ] || fail "cannot read the project's version from CMakeLists.txt"
window_class=$(sed -n 's/^StartupWMClass=//p' "$TAPSPRINT_SOURCE/packaging/tapsprint.desktop")
[ -n "$window_class" ] || fail "the desktop entry names no StartupWMClass"

start_xvfb
# ALSA is pointed at a card that does not exist, so that any attempt at sound shows on stderr.
mkdir -p "$E2E_WORK/config/alsa"
echo 'pcm.!default { type hw card "nosuchcard" }' >"$E2E_WORK/config/alsa/asoundrc"

# ---------------------------------------------------------------------------
# The command line, as the program answers it: which arguments ask for what, and what the usage
# says, is the unit test command_line_test's table; here each answer once, with and without a
# display. Each case: arguments, the exit status, and which stream gets the answer.
cases=(
  "--help|0|usage|nothing"
  "--version|0|version|nothing"
  "--help --version|2|nothing|usage"
)

# answer_is KIND FILE: FILE holds exactly what KIND says.
answer_is() {
  case $1 in
    nothing) [ ! -s "$2" ] ;;
    version) [ "$(cat "$2")" = "Tap Sprint $version" ] && [ "$(wc -l <"$2")" -eq 1 ] ;;
    usage) head -n 1 "$2" | grep -q '^Usage: tapsprint ' ;;
  esac
}

top_windows() { xwininfo -root -children | grep -c '^ *0x' || true; }
windows_before=$(top_windows)
for entry in "${cases[@]}"; do
  IFS='|' read -r words status out err <<<"$entry"
  read -r -a args <<<"$words"
  for display in without with; do
    env_args=(-u DISPLAY)
    [ "$display" = with ] && env_args=(DISPLAY="$DISPLAY")
    got=0
    (cd "$E2E_WORK" && env "${env_args[@]}" XDG_CONFIG_HOME="$E2E_WORK/config" timeout 10 "$GAME" "${args[@]}") \
      >"$E2E_WORK/cli.stdout" 2>"$E2E_WORK/cli.stderr" || got=$?
    what="tapsprint ${words} ($display DISPLAY)"
    [ "$got" -eq "$status" ] || fail "$what exited with $got instead of $status: $(head -c 300 "$E2E_WORK/cli.stderr")"
    answer_is "$out" "$E2E_WORK/cli.stdout" || fail "$what: standard output is not $out: $(head -c 300 "$E2E_WORK/cli.stdout")"
    answer_is "$err" "$E2E_WORK/cli.stderr" || fail "$what: standard error is not $err: $(head -c 300 "$E2E_WORK/cli.stderr")"
  done
done
[ "$(top_windows)" -eq "$windows_before" ] ||
  fail "answering the command line opened a window"
# The usage is the same text whether asked for or given after a mistake.
(cd "$E2E_WORK" && "$GAME" --help >"$E2E_WORK/help.stdout")
(cd "$E2E_WORK" && "$GAME" --bogus 2>"$E2E_WORK/bogus.stderr") || true
cmp -s "$E2E_WORK/help.stdout" "$E2E_WORK/bogus.stderr" || fail "the usage on standard error differs from --help"
note "the command line: ${#cases[@]} cases, each with and without DISPLAY"

# ---------------------------------------------------------------------------
# The window. WINDOW carries the game's title and class; no window is left with Allegro's own.
expect_identity() {
  local window=$1 name net_name class
  name=$(xprop -id "$window" WM_NAME)
  [ "$name" = 'WM_NAME(STRING) = "Tap Sprint"' ] || fail "$2: the window's title is wrong: $name"
  net_name=$(xprop -id "$window" _NET_WM_NAME)
  case $net_name in
    *'not found.' | *'= "Tap Sprint"') ;;
    *) fail "$2: the window's _NET_WM_NAME differs from its title: $net_name" ;;
  esac
  class=$(xprop -id "$window" WM_CLASS)
  [ "$class" = "WM_CLASS(STRING) = \"tapsprint\", \"$window_class\"" ] ||
    fail "$2: the window's class is not the desktop entry's $window_class: $class"
  [ -z "$(xdotool search --classname '^allegro$' 2>/dev/null || true)" ] || fail "$2: a window still has Allegro's class"
  note "$2: title \"Tap Sprint\", class tapsprint/$window_class"
}

# The one window of the game's class.
game_window() {
  local windows
  windows=$(xdotool search --class "^$window_class\$" 2>/dev/null || true)
  [ "$(wc -w <<<"$windows")" -eq 1 ] || fail "expected one window of class $window_class, found: ${windows:-none}"
  echo "$windows"
}

# Full screen: the one managed window the taskbar knows, covering the screen.
start_game full-screen "$TAPSPRINT_BUILD"
wait_for_intro full-screen || note "full screen: the intro had ended before a screenshot saw it; the title is up"
expect_identity "$(game_window)" "full screen"
hold_key Escape
expect_exit 0 20

# In a window, as the player asks with --window: a 640x480 window of the same name and class.
GAME_ARGS=(--window)
start_game windowed "$TAPSPRINT_BUILD"
window=""
for ((i = 0; i < 300; i++)); do
  window=$(xdotool search --onlyvisible --class "^$window_class\$" 2>/dev/null | head -n 1 || true)
  [ -n "$window" ] && break
  game_running || fail "the game ended instead of opening a window: $(grep -v '^ALSA' "$GAME_ERR" || true)"
  sleep 0.1
done
[ -n "$window" ] || fail "no window of class $window_class was shown within 30 s"
grep -q 'Width: 640' <<<"$(xwininfo -id "$window")" || fail "the shown window is not the game's 640x480 window"
expect_identity "$window" "windowed"
wait_for_intro windowed || note "windowed: the intro had ended before a screenshot saw it; the title is up"
hold_key Escape
expect_exit 0 20
echo "PASS: command line, and the window's title and class full screen and windowed"
