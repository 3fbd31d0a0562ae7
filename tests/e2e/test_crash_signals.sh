# Checks that a crash signal (SIGSEGV, SIGFPE, SIGBUS, SIGILL, SIGABRT, SIGQUIT) on any screen ends the game at once, never a hang.
# labels: faults
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"

# Every signal on each screen in turn, then SIGSEGV once more on each: 21 runs.
RUNS=${TAPSPRINT_CRASH_RUNS:-21}
SCREENS=(intro title race)
SIGNALS=(SEGV FPE BUS ILL ABRT QUIT)

require_generated_files
start_xvfb

# No core files in the build folder, whatever the machine's core settings.
ulimit -c 0

for ((runs = 0; runs < RUNS; runs++)); do
  screen=${SCREENS[runs % 3]}
  signal=${SIGNALS[(runs / 3) % 6]}
  name="$signal-$screen-$runs"
  fault_run "$name" "$screen" kill -s "$signal"
  # The timeout wrapper passes the signal on, so the status is the shell's 128 + signal number.
  expected=$((128 + $(kill -l "$signal")))
  [ "$GAME_STATUS" -eq "$expected" ] || fail "$name: status $GAME_STATUS instead of $expected (SIG$signal)"
  expect_display_released
  note "$name: status $GAME_STATUS, gone $GONE_MS ms after the signal"
done
note "$runs runs; the slowest was gone $SLOWEST_MS ms after its signal"
echo "PASS"
