# What the fuzz runners share (sourced by run_fuzz.sh and run_xm_fuzz.sh): the build folder from
# their arguments, and one bounded run of a fuzz program that reports a failing input in hex.
# usage: source tests/fuzz/fuzz_lib.sh "$@"   (the runner's own BUILD_DIR [SECONDS])
# Leaves: here (this folder), source_dir, build (absolute), seconds (default 40), fuzz_run.

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
seconds=${2:-40}
build=$(cd "${1:-${TAPSPRINT_BUILD:-$source_dir/build}}" && pwd)

# fuzz_run PROGRAM LOG BOUND WHAT PATTERN ARGUMENT...: runs PROGRAM with its arguments (options,
# then corpus folders) until it ends by itself, or is killed after BOUND seconds (past its own time
# limit: the bound only matters if the fuzzer itself wedges). Prints its final counts and returns 0, or says WHAT it found, its log lines matching
# PATTERN and each input it wrote, in hex, and returns 1.
fuzz_run() {
  local program=$1 log=$2 bound=$3 what=$4 pattern=$5 input
  shift 5
  if timeout -s KILL "$bound" "$program" "$@" >"$log" 2>&1; then
    grep -E '^#[0-9]+ +DONE|stat::number_of_executed_units' "$log" | tail -n 2
    return 0
  fi
  echo "FAIL: $what:"
  # Whole outputs are read (sed, not head): a writer cut off early would fail under pipefail.
  grep -E "$pattern|Test unit written|deadly signal|timeout|out-of-memory" "$log" | sed -n 1,12p || true
  for input in $(grep -o 'Test unit written to .*' "$log" | sed 's/Test unit written to //'); do
    echo "input $input ($(wc -c <"$input") bytes), first bytes in hex:"
    od -An -tx1 -v "$input" | sed -n 1,40p
  done
  return 1
}
