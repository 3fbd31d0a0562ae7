#!/usr/bin/env bash
# End-to-end: the arm64 (Raspberry Pi) package, cross-built with its unit tests run under qemu, lintian-clean,
# with the same pictures and music as this machine's build; then its program, run under qemu in Xvfb,
# plays a whole game as the amd64 one does (intro pixel for pixel, walk-on trace 1..721, a sprint to the
# result, Esc gives 0), turns a hostile module into one line and a refused picture into a message box and status 1.
# labels: packaging cross
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"
# shellcheck source-path=SCRIPTDIR source=debian_arch_lib.sh
source "$(dirname "$0")/debian_arch_lib.sh"

require_generated_files
build_arch_package arm64
expect_unit_tests_passed aarch64
expect_same_assets arm64
expect_lintian_clean arm64
grep -q 'ARM aarch64' "$E2E_WORK/file-arm64.txt" || fail "the packaged program is not an arm64 one: $(cat "$E2E_WORK/file-arm64.txt")"
note "the package: $(stat -c %s "$ARCH_DEB") bytes"

# From here on "the game" is the packaged arm64 program under qemu, started like the amd64 one.
GAME=$E2E_WORK/tapsprint-arm64
printf '#!/bin/sh\nexec "%s" "%s" "$@"\n' "$ARCH_OUT/tools/run-arm64" "$ARCH_ROOT/usr/lib/games/tapsprint/tapsprint" >"$GAME"
chmod +x "$GAME"
start_xvfb

started=$(now_ms)
play_whole_game arm64
note "whole game played in $((($(now_ms) - started) / 1000)) s; intro seen $((INTRO_SEEN_MS - started)) ms after the start; sprint $SPRINT_MS ms"

# A hostile module: the real one with its BPM (offset 78, 16 bits) set to 0. The music is off,
# one line says why, and the game goes on.
dir=$(scratch_copy)
printf '\000\000' | dd of="$dir/xm/bgmusic.xm" bs=1 seek=78 conv=notrunc status=none
start_game hostile-module "$dir"
wait_for_screen hostile-module-intro 60 same_picture "$(enlarged intro)"
expect_no_message_box
hold_key Escape
expect_exit 0 20
[ "$(grep -c 'music off' "$GAME_ERR")" -eq 1 ] || fail "not one 'music off' line: $(game_errors)"
grep -qxF "tapsprint: music off: xm/bgmusic.xm has BPM 0, outside 1-255" "$GAME_ERR" ||
  fail "the refusal line is '$(grep 'music off' "$GAME_ERR")'"
note "$(grep 'music off' "$GAME_ERR")"

# A refused picture: the intro's header claims 100 x -2147483647 pixels (width at offset 18, height at 22).
dir=$(scratch_copy)
printf '\144\000\000\000\001\000\000\200' | dd of="$dir/bmp/intro.bmp" bs=1 seek=18 conv=notrunc status=none
start_game refused-picture "$dir"
dismiss_message_box 60
grep -qF "bmp/intro.bmp" <<<"$MESSAGE_TEXT" || fail "the message box does not name bmp/intro.bmp: $MESSAGE_TEXT"
expect_exit 1 20
grep -qF "bmp/intro.bmp" "$GAME_ERR" || fail "stderr does not name bmp/intro.bmp: $(game_errors)"
note "$(grep -F 'bmp/intro.bmp' "$GAME_ERR")"
expect_no_message_box
echo "PASS"
