#!/usr/bin/env bash
# Cross-builds Tap Sprint for 64-bit Windows and packs build-windows/TapSprint-<version>-win64.zip.
# usage (from the repository root): scripts/build-windows.sh [OUT_DIR]     (OUT_DIR: build-windows)
# Needs g++-mingw-w64-x86-64 and mingw-w64-x86-64-dev beside the game's own packages
# (scripts/install-deps.sh test installs them). Allegro 4.4 and DUMB are cross-built once by
# scripts/build-libraries.sh into OUT_DIR/deps (or TAPSPRINT_WINDOWS_CACHE), Debian's source packages
# downloaded into OUT_DIR/downloads (or TAPSPRINT_DOWNLOADS); later runs reuse them as long as the
# tarballs, the patches and the build files are the same. The pictures and music are the Linux
# build's: from TAPSPRINT_HOST_BUILD when it names a build folder that has generated them, otherwise
# from a Linux build made in OUT_DIR/host. Jobs: TAPSPRINT_JOBS (default: the cores).
set -euo pipefail

# shellcheck source=build-prologue.sh
source "$(dirname "${BASH_SOURCE[0]}")/build-prologue.sh" build-windows.sh cmake/mingw-w64-x86_64.cmake \
  TAPSPRINT_WINDOWS_CACHE "${1:-build-windows}" x86_64-w64-mingw32-g++-win32 x86_64-w64-mingw32-windres cmake
toolchain=$source_dir/cmake/mingw-w64-x86_64.cmake

# --- Pictures, music and icons from the Linux build ---------------------------------------------
host=$(scripts/host-assets.sh "$out" "$jobs" icons/hicolor)

# --- Allegro 4.4 and DUMB, cross-built once ------------------------------------------------------
prefix=$(scripts/build-libraries.sh windows "$cache")
echo "-- libraries: $(cat "$prefix/built")"

# --- The game and its .zip -----------------------------------------------------------------------
game_started=$SECONDS
cmake -S "$source_dir" -B "$out/game" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
  -DTAPSPRINT_WINDOWS_LIBRARIES="$prefix" -DTAPSPRINT_HOST_BUILD="$host" -DTAPSPRINT_PACKAGE_DIR="$out" \
  >"$out/game-configure.log" 2>&1 || die "configuring the game failed: see $out/game-configure.log"
cmake --build "$out/game" -j"$jobs" --target windows_zip || die "building the game failed"
echo "-- game $(seconds_since "$game_started") s; all $(seconds_since "$started") s"
ls "$out"/TapSprint-*-win64.zip
