#!/usr/bin/env bash
# Builds Tap Sprint for web browsers: OUT_DIR/site/ (index.html and what it loads) and
# OUT_DIR/tapsprint-<version>-web.zip (the same files, index.html at its root).
# usage (from the repository root): scripts/build-web.sh [OUT_DIR]     (OUT_DIR: build-web)
# Needs Debian's emscripten beside the game's own packages (scripts/install-deps.sh test installs
# it). Allegro 4.4 and DUMB come from Debian's source packages, checked against the archive, and are
# built once into OUT_DIR/deps (or TAPSPRINT_WEB_CACHE); later runs reuse them as long as the
# tarballs, the port's configuration and the build files are the same. The pictures and music are
# the Linux build's: from TAPSPRINT_HOST_BUILD when it names a build folder that has generated them,
# otherwise from a Linux build made in OUT_DIR/host.
set -euo pipefail

die() { echo "build-web.sh: $*" >&2; exit 1; }
if [ ! -f CMakeLists.txt ] || [ ! -f cmake/web.cmake ]; then
  die "run me from the repository root"
fi
source_dir=$PWD
mkdir -p "${1:-build-web}"
out=$(cd "${1:-build-web}" && pwd)
cache=${TAPSPRINT_WEB_CACHE:-$out/deps}
mkdir -p "$cache"
cache=$(cd "$cache" && pwd)
# Debian's source packages: the test build folder's download cache when the tests run this.
downloads=${TAPSPRINT_DOWNLOADS:-$out/downloads}/sources
mkdir -p "$downloads"
jobs=${TAPSPRINT_JOBS:-2}
port=$source_dir/src/platform/web/allegro

for tool in emcc emcmake emar cmake sha256sum; do
  command -v "$tool" >/dev/null || die "missing $tool (scripts/install-deps.sh test installs it)"
done
# emcc runs its JavaScript optimiser with node, which must find Debian's acorn module even when
# the node on the path is not Debian's own.
for modules in /usr/share/nodejs /usr/lib/nodejs /usr/share/javascript; do
  if [ -d "$modules/acorn" ]; then
    export NODE_PATH=$modules${NODE_PATH:+:$NODE_PATH}
    break
  fi
done

seconds_since() { echo $((SECONDS - $1)); }
started=$SECONDS

# --- Pictures and music from the Linux build -----------------------------------------------------
host=$(scripts/host-assets.sh "$out" "$jobs" bmp/intro.bmp xm/bgmusic.xm icons/web/tapsprint-512.png)

# --- Allegro 4.4 and DUMB, built once ------------------------------------------------------------
sources=$(scripts/fetch-debian-source.sh allegro4.4 "$downloads")
allegro_tarball=$(ls "$sources"/allegro4.4_*.orig.tar.*)
allegro_debian=$(ls "$sources"/allegro4.4_*.debian.tar.* 2>/dev/null | grep -v '\.missing$' || true)
sources=$(scripts/fetch-debian-source.sh libdumb "$downloads")
dumb_tarball=$(ls "$sources"/libdumb_*.orig.tar.*)
dumb_debian=$(ls "$sources"/libdumb_*.debian.tar.* 2>/dev/null | grep -v '\.missing$' || true)
# Everything that decides what the libraries become; a change to any of it builds them again.
key=$( (cat "$allegro_tarball" "$dumb_tarball" ${allegro_debian:+"$allegro_debian"} ${dumb_debian:+"$dumb_debian"} \
  "$port"/include/allegro/platform/*.h cmake/web/allegro/CMakeLists.txt cmake/windows/dumb/CMakeLists.txt;
  emcc --version | head -n 1) | sha256sum | cut -c1-16)
prefix=$cache/prefix-$key

# Debian's fixes, where the archive has its Debian tarball: the quilt series, in order.
apply_debian_patches() { # SOURCE_FOLDER DEBIAN_TARBALL
  [ -n "$2" ] || return 0
  local unpacked
  unpacked=$(mktemp -d "$cache/debian.XXXXXX")
  tar -xf "$2" -C "$unpacked"
  if [ -f "$unpacked/debian/patches/series" ]; then
    grep -v '^[[:space:]]*\(#\|$\)' "$unpacked/debian/patches/series" | while read -r fix _; do
      patch -d "$1" -p1 --quiet <"$unpacked/debian/patches/$fix" || die "Debian's $fix does not apply"
    done
  fi
  rm -rf "$unpacked"
}

if [ -e "$prefix/built" ]; then
  echo "-- Allegro and DUMB: reusing $prefix"
else
  work=$cache/work-$key
  # Libraries built from other sources or files are out of date; a finished Allegro is kept even
  # when DUMB failed after it.
  find "$cache" -maxdepth 1 \( -name 'work-*' -o -name 'prefix-*' -o -name 'debian.*' \) ! -name "*-$key" \
    -exec rm -rf {} +
  rm -rf "$work"
  mkdir -p "$work"
  tar -xf "$allegro_tarball" -C "$work"
  tar -xf "$dumb_tarball" -C "$work"
  allegro_source=$(echo "$work"/allegro-4.4*)
  dumb_source=$(echo "$work"/dumb-0.9*)
  apply_debian_patches "$allegro_source" "$allegro_debian"
  apply_debian_patches "$dumb_source" "$dumb_debian"
  if [ ! -e "$prefix/allegro-built" ]; then
    libraries_started=$SECONDS
    echo "-- building Allegro 4.4 for the browser (its portable sources)"
    emcmake cmake -S cmake/web/allegro -B "$work/allegro-build" -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_INSTALL_PREFIX="$prefix" -DALLEGRO_SOURCE="$allegro_source" -DPORT_DIR="$port" \
      >"$work/allegro-configure.log" 2>&1 || die "configuring Allegro failed: see $work/allegro-configure.log"
    cmake --build "$work/allegro-build" -j"$jobs" >"$work/allegro-build.log" 2>&1 ||
      die "building Allegro failed: see $work/allegro-build.log"
    cmake --install "$work/allegro-build" >/dev/null
    echo "allegro $(seconds_since "$libraries_started") s" >"$prefix/allegro-built"
  fi
  echo "-- building DUMB for the browser (library and Allegro glue)"
  dumb_started=$SECONDS
  emcmake cmake -S cmake/windows/dumb -B "$work/dumb-build" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DALLEGRO_INCLUDE_DIR="$prefix/include" -DDUMB_SOURCE="$dumb_source" \
    >"$work/dumb-configure.log" 2>&1 || die "configuring DUMB failed: see $work/dumb-configure.log"
  cmake --build "$work/dumb-build" -j"$jobs" >"$work/dumb-build.log" 2>&1 || die "building DUMB failed: see $work/dumb-build.log"
  cmake --install "$work/dumb-build" >/dev/null
  mkdir -p "$prefix/share/licences"
  cp "$allegro_source/docs/txt/license.txt" "$prefix/share/licences/Allegro.txt"
  cp "$dumb_source/licence.txt" "$prefix/share/licences/DUMB.txt"
  echo "$(cat "$prefix/allegro-built"), dumb $(seconds_since "$dumb_started") s" >"$prefix/built"
  rm -rf "$work"
fi
echo "-- libraries: $(cat "$prefix/built")"

# --- The game, its site and its .zip -------------------------------------------------------------
game_started=$SECONDS
# Configured once for these libraries and pictures; the build itself notices any other change.
configured="$prefix $host $out"
if [ "$(cat "$out/game/configured-for" 2>/dev/null)" != "$configured" ]; then
  emcmake cmake -S "$source_dir" -B "$out/game" -DCMAKE_BUILD_TYPE=Release \
    -DTAPSPRINT_WEB_LIBRARIES="$prefix" -DTAPSPRINT_HOST_BUILD="$host" -DTAPSPRINT_PACKAGE_DIR="$out" \
    >"$out/game-configure.log" 2>&1 || die "configuring the game failed: see $out/game-configure.log"
  echo "$configured" >"$out/game/configured-for"
fi
cmake --build "$out/game" -j"$jobs" --target web_site || die "building the game failed"
echo "-- game $(seconds_since "$game_started") s; all $(seconds_since "$started") s"
ls "$out"/site/index.html "$out"/tapsprint-*-web.zip
