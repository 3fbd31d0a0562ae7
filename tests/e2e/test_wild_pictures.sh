# Pictures saved the way other programs save theirs, shown right by the real game: a 16-bit picture with a palette before its pixels, and an 8-bit one using colours beyond its palette, the same on every run.
# labels: faults
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"

require_generated_files
FIXTURE="$TAPSPRINT_BUILD/tests/bmp_fixture"
[ -x "$FIXTURE" ] || fail "no picture rewriter at $FIXTURE; build the tests first"
start_xvfb

# KIND RUNS: the intro rewritten as KIND (see tests/tools/bmp_fixture.cpp), and how many runs must show it.
for case in "rgb565-palette 1" "short-palette 2"; do
  read -r kind runs <<<"$case"
  dir=$(scratch_copy)
  expected="$E2E_WORK/$kind-expected"
  "$FIXTURE" "$kind" "$TAPSPRINT_BUILD/bmp/intro.bmp" "$dir/bmp/intro.bmp" "$expected.bmp" ||
    fail "cannot rewrite the intro as $kind"
  convert "$expected.bmp" -filter point -resize 800% png:"$expected.png"
  for ((run = 1; run <= runs; run++)); do
    note "bmp/intro.bmp as $kind, run $run"
    # The rewritten intro must itself be seen: when a loaded machine showed only the title after
    # it, the game is started again, up to three times.
    for attempt in 1 2 3; do
      start_game "$kind-$run" "$dir"
      seen=yes
      wait_for_intro "$kind-$run" "$expected.png" || seen=""
      cp "$LAST_SHOT" "$E2E_WORK/$kind-$run.xwd"
      hold_key Escape
      expect_exit 0 20
      [ -z "$seen" ] || break
      ((attempt < 3)) || fail "three times the intro ($kind) had ended before a screenshot saw it"
      note "the intro had ended before a screenshot saw it (slow machine); starting again"
    done
  done
  if ((runs == 2)); then
    n=$(differing_pixels "$E2E_WORK/$kind-1.xwd" "$E2E_WORK/$kind-2.xwd")
    ((n == 0)) || fail "the two runs showed $kind differently in $n pixels"
  fi
done
echo "PASS"
