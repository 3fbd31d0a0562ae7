#!/usr/bin/env bash
# End-to-end, for one Raspberry Pi architecture (arm64 or armhf): its package, cross-built with its unit tests run
# under qemu, lintian-clean, with the same pictures and music as this machine's build; then its program, run under
# qemu in Xvfb, plays a whole game as the amd64 one does (intro pixel for pixel, walk-on trace 1..721, a sprint to
# the result, Esc gives 0), turns a hostile module into one line and a refused picture into a message box and status 1.
# usage: pi_package.sh [BUILD_DIR] ARCH   (run by test_arm64_package.sh and test_armhf_package.sh)
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"
# shellcheck source-path=SCRIPTDIR source=debian_arch_lib.sh
source "$(dirname "$0")/debian_arch_lib.sh"

# The architectures: the processor CMake is configured for, and what file(1) says of the program.
arch=${2:-}
case $arch in
  arm64) processor=aarch64 program_kind='64-bit LSB .*ARM aarch64' ;;
  # Debian's armhf: 32-bit ARMv7 with hardware floating point (EABI5, the armhf loader).
  armhf) processor=armv7l program_kind='32-bit LSB .*ARM, EABI5.*ld-linux-armhf' ;;
  *) fail "usage: pi_package.sh [BUILD_DIR] arm64|armhf (got '$arch')" ;;
esac

require_generated_files
build_arch_package "$arch"
expect_unit_tests_passed "$processor"
# The checks of what is read from files, where a 32-bit long or size_t would show.
expect_suites_passed BmpCheck XmCheck DataFiles Pictures MusicModule
expect_same_assets "$arch"
expect_lintian_clean "$arch"
grep -Eq "$program_kind" "$E2E_WORK/file-$arch.txt" || fail "the packaged program is not an $arch one: $(cat "$E2E_WORK/file-$arch.txt")"
note "the package: $(stat -c %s "$ARCH_DEB") bytes"

# From here on "the game" is the packaged program under qemu, started like the amd64 one.
GAME=$E2E_WORK/tapsprint-$arch
printf '#!/bin/sh\nexec "%s" "%s" "$@"\n' "$ARCH_OUT/tools/run-$arch" "$ARCH_ROOT/usr/lib/games/tapsprint/tapsprint" >"$GAME"
chmod +x "$GAME"
# shellcheck disable=SC2119 # the display takes no argument here; the script's is the architecture
start_xvfb

started=$(now_ms)
play_whole_game "$arch"
note "whole game played in $((($(now_ms) - started) / 1000)) s; sprint $SPRINT_MS ms"

# A hostile module: the real one with its BPM (offset 78, 16 bits) set to 0. The music is off,
# one line says why, and the game goes on.
dir=$(scratch_copy)
printf '\000\000' | dd of="$dir/xm/bgmusic.xm" bs=1 seek=78 conv=notrunc status=none
start_game hostile-module "$dir"
wait_for_intro hostile-module || note "hostile module: the intro had ended before a screenshot saw it (slow machine)"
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
