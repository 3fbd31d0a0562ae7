#!/usr/bin/env bash
# Cross-builds Tap Sprint for 64-bit Windows and packs build-windows/TapSprint-<version>-win64.zip.
# usage (from the repository root): scripts/build-windows.sh [OUT_DIR]     (OUT_DIR: build-windows)
# Needs g++-mingw-w64-x86-64 and mingw-w64-x86-64-dev beside the game's own packages
# (scripts/install-deps.sh test installs them). Allegro 4.4 and DUMB come from Debian's source
# packages, checked against the archive, and are cross-built once into OUT_DIR/deps (or
# TAPSPRINT_WINDOWS_CACHE); later runs reuse them as long as the tarballs, the patches and the build
# files are the same. The pictures and music are the Linux build's: from TAPSPRINT_HOST_BUILD when it
# names a build folder that has generated them, otherwise from a Linux build made in OUT_DIR/host.
set -euo pipefail

die() { echo "build-windows.sh: $*" >&2; exit 1; }
if [ ! -f CMakeLists.txt ] || [ ! -f cmake/mingw-w64-x86_64.cmake ]; then
  die "run me from the repository root"
fi
source_dir=$PWD
mkdir -p "${1:-build-windows}"
out=$(cd "${1:-build-windows}" && pwd)
cache=${TAPSPRINT_WINDOWS_CACHE:-$out/deps}
mkdir -p "$cache"
cache=$(cd "$cache" && pwd)
# Debian's source packages: the test build folder's download cache when the tests run this.
downloads=${TAPSPRINT_DOWNLOADS:-$cache}/sources
mkdir -p "$downloads"
jobs=$(nproc)
toolchain=$source_dir/cmake/mingw-w64-x86_64.cmake
windows_files=$source_dir/cmake/windows

for tool in x86_64-w64-mingw32-g++-win32 x86_64-w64-mingw32-windres cmake patch sha256sum; do
  command -v "$tool" >/dev/null || die "missing $tool (scripts/install-deps.sh test installs it)"
done

seconds_since() { echo $((SECONDS - $1)); }
started=$SECONDS

# --- Pictures, music and icons from the Linux build ---------------------------------------------
host=$(scripts/host-assets.sh "$out" "$jobs" bmp/intro.bmp xm/bgmusic.xm icons/hicolor)

# --- Allegro 4.4 and DUMB, cross-built once ------------------------------------------------------
sources=$(scripts/fetch-debian-source.sh allegro4.4 "$downloads")
allegro_tarball=$(ls "$sources"/allegro4.4_*.orig.tar.*)
sources=$(scripts/fetch-debian-source.sh libdumb "$downloads")
dumb_tarball=$(ls "$sources"/libdumb_*.orig.tar.*)
# Everything that decides what the libraries become; a change to any of it builds them again.
key=$(cat "$allegro_tarball" "$dumb_tarball" "$toolchain" "$windows_files"/*.patch "$windows_files"/dumb/CMakeLists.txt |
  sha256sum | cut -c1-16)
prefix=$cache/prefix-$key
if [ -e "$prefix/built" ]; then
  echo "-- Allegro and DUMB: reusing $prefix"
else
  work=$cache/work-$key
  # Libraries built from other sources or patches are out of date.
  rm -rf "$cache"/work-* "$cache"/prefix-*
  mkdir -p "$work"
  libraries_started=$SECONDS
  tar -xf "$allegro_tarball" -C "$work"
  tar -xf "$dumb_tarball" -C "$work"
  allegro_source=$(echo "$work"/allegro-4.4*)
  dumb_source=$(echo "$work"/dumb-0.9*)
  for fix in "$windows_files"/allegro-*.patch; do
    patch -d "$allegro_source" -p1 --quiet <"$fix"
  done
  echo "-- cross-building Allegro 4.4 (static, the library alone)"
  cmake -S "$allegro_source" -B "$work/allegro-build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_POLICY_VERSION_MINIMUM=3.5 \
    -DSHARED=OFF -DWANT_EXAMPLES=OFF -DWANT_TOOLS=OFF -DWANT_TESTS=OFF -DWANT_DOCS=OFF \
    -DWANT_ALLEGROGL=OFF -DWANT_LOADPNG=OFF -DWANT_LOGG=OFF -DWANT_JPGALLEG=OFF \
    -Wno-dev >"$work/allegro-configure.log" 2>&1 || die "configuring Allegro failed: see $work/allegro-configure.log"
  cmake --build "$work/allegro-build" -j"$jobs" >"$work/allegro-build.log" 2>&1 ||
    die "building Allegro failed: see $work/allegro-build.log"
  cmake --install "$work/allegro-build" >/dev/null
  allegro_seconds=$(seconds_since "$libraries_started")
  echo "-- cross-building DUMB (library and Allegro glue)"
  dumb_started=$SECONDS
  cmake -S "$windows_files/dumb" -B "$work/dumb-build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DALLEGRO_INCLUDE_DIR="$prefix/include" \
    -DDUMB_SOURCE="$dumb_source" >"$work/dumb-configure.log" 2>&1 ||
    die "configuring DUMB failed: see $work/dumb-configure.log"
  cmake --build "$work/dumb-build" -j"$jobs" >"$work/dumb-build.log" 2>&1 || die "building DUMB failed: see $work/dumb-build.log"
  cmake --install "$work/dumb-build" >/dev/null
  mkdir -p "$prefix/share/licences"
  cp "$allegro_source/docs/txt/license.txt" "$prefix/share/licences/Allegro.txt"
  cp "$dumb_source/licence.txt" "$prefix/share/licences/DUMB.txt"
  echo "allegro $allegro_seconds s, dumb $(seconds_since "$dumb_started") s" >"$prefix/built"
  rm -rf "$work"
fi
echo "-- libraries: $(cat "$prefix/built")"

# --- The game and its .zip -----------------------------------------------------------------------
game_started=$SECONDS
cmake -S "$source_dir" -B "$out/game" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
  -DTAPSPRINT_WINDOWS_LIBRARIES="$prefix" -DTAPSPRINT_HOST_BUILD="$host" -DTAPSPRINT_PACKAGE_DIR="$out" \
  >"$out/game-configure.log" 2>&1 || die "configuring the game failed: see $out/game-configure.log"
cmake --build "$out/game" -j"$jobs" --target windows_zip || die "building the game failed"
echo "-- game $(seconds_since "$game_started") s; all $(seconds_since "$started") s"
ls "$out"/TapSprint-*-win64.zip
