#!/usr/bin/env bash
# Builds Tap Sprint for web browsers: OUT_DIR/site/ (index.html and what it loads) and
# OUT_DIR/tapsprint-<version>-web.zip (the same files, index.html at its root).
# usage (from the repository root): scripts/build-web.sh [OUT_DIR]     (OUT_DIR: build-web)
# Needs Debian's emscripten beside the game's own packages (scripts/install-deps.sh test installs
# it). Allegro 4.4 and DUMB are built once by scripts/build-libraries.sh into OUT_DIR/deps (or
# TAPSPRINT_WEB_CACHE), Debian's source packages downloaded into OUT_DIR/downloads (or
# TAPSPRINT_DOWNLOADS); later runs reuse them as long as the tarballs, the port's configuration and
# the build files are the same. The pictures and music are the Linux build's: from
# TAPSPRINT_HOST_BUILD when it names a build folder that has generated them, otherwise from a Linux
# build made in OUT_DIR/host. Jobs: TAPSPRINT_JOBS (default: the cores).
set -euo pipefail

# shellcheck source=build-prologue.sh
source "$(dirname "${BASH_SOURCE[0]}")/build-prologue.sh" build-web.sh cmake/web.cmake TAPSPRINT_WEB_CACHE \
  "${1:-build-web}" emcc emcmake cmake

# emcc runs its JavaScript optimiser with node, which must find Debian's acorn module even when
# the node on the path is not Debian's own.
for modules in /usr/share/nodejs /usr/lib/nodejs /usr/share/javascript; do
  if [ -d "$modules/acorn" ]; then
    export NODE_PATH=$modules${NODE_PATH:+:$NODE_PATH}
    break
  fi
done

# --- Pictures and music from the Linux build -----------------------------------------------------
host=$(scripts/host-assets.sh "$out" "$jobs" icons/web/tapsprint-512.png)

# --- Allegro 4.4 and DUMB, built once ------------------------------------------------------------
prefix=$(scripts/build-libraries.sh web "$cache")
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
