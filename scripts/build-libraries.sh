#!/usr/bin/env bash
# Builds Allegro 4.4 and DUMB once for the web or Windows build into a prefix keyed by all that decides them.
# usage (from the repository root): scripts/build-libraries.sh [--print-key] TARGET CACHE_DIR
#   (TARGET: web or windows; --print-key prints the key alone and builds nothing)
# Prints the prefix (CACHE_DIR/prefix-<key>: include/, lib/, share/licences/); what it does goes to
# standard error. Both come from Debian's source packages, fetched and checked against the archive by
# scripts/fetch-debian-source.sh into TAPSPRINT_DOWNLOADS/sources (default CACHE_DIR/../downloads).
# Debian's patches are applied where the archive has the Debian tarball, then the target's own
# (cmake/windows/allegro-*.patch to Allegro for Windows, cmake/web/dumb-*.patch to DUMB for the web);
# DUMB is built by cmake/dumb for both. A later run with the
# same tarballs, patches, build files and compiler reuses the prefix at once; a changed one builds
# them again and drops the prefixes of other keys. Jobs: TAPSPRINT_JOBS (default: the cores).
# Commands whose output is read are read whole: a reader that stops early (head) would end the
# writer with a broken pipe, a failure under pipefail.
#   web      emscripten: Allegro's portable sources (cmake/web/allegro) for the browser port in
#            src/platform/web/allegro, whose configuration headers (every file under its include/,
#            by name and content) are part of the key
#   windows  MinGW-w64 (cmake/mingw-w64-x86_64.cmake): Allegro's own build, static, the library alone
set -euo pipefail

die() { echo "build-libraries.sh: $*" >&2; exit 1; }
print_key=no
if [ "${1:-}" = --print-key ]; then
  print_key=yes
  shift
fi
[ $# -eq 2 ] || die "usage: scripts/build-libraries.sh [--print-key] web|windows CACHE_DIR"
if [ ! -f CMakeLists.txt ] || [ ! -f cmake/dumb/CMakeLists.txt ]; then
  die "run me from the repository root"
fi
target=$1
source_dir=$PWD
mkdir -p "$2"
cache=$(cd "$2" && pwd)
downloads=${TAPSPRINT_DOWNLOADS:-$(dirname "$cache")/downloads}/sources
mkdir -p "$downloads"
jobs=${TAPSPRINT_JOBS:-$(nproc)}
port=$source_dir/src/platform/web/allegro
toolchain=$source_dir/cmake/mingw-w64-x86_64.cmake
windows_files=$source_dir/cmake/windows

# What differs between the targets: the tools, the files beside the tarballs that decide the
# libraries, the target's own patches, and how CMake is run and Allegro configured.
case $target in
  web)
    tools=(emcc emcmake emar)
    key_files=(cmake/web/allegro/CMakeLists.txt)
    key_folder=$port  # its include/ stands in for what Allegro's own build would write
    own_patches=()
    own_dumb_patches=("$source_dir"/cmake/web/dumb-*.patch)
    compiler_version() { first_line emcc --version; }
    run_cmake() { emcmake cmake "$@"; }
    allegro_project() { echo "$source_dir/cmake/web/allegro"; }
    allegro_options=(-DPORT_DIR="$port")
    what="for the browser"
    ;;
  windows)
    tools=(x86_64-w64-mingw32-gcc-win32 x86_64-w64-mingw32-g++-win32)
    key_files=("$toolchain")
    key_folder=""
    own_patches=("$windows_files"/allegro-*.patch)
    own_dumb_patches=()
    compiler_version() { first_line x86_64-w64-mingw32-gcc-win32 --version; }
    run_cmake() { cmake -DCMAKE_TOOLCHAIN_FILE="$toolchain" "$@"; }
    allegro_project() { echo "$1"; }  # Allegro's own CMake build
    allegro_options=(-DCMAKE_POLICY_VERSION_MINIMUM=3.5 -DSHARED=OFF -DWANT_EXAMPLES=OFF -DWANT_TOOLS=OFF
      -DWANT_TESTS=OFF -DWANT_DOCS=OFF -DWANT_ALLEGROGL=OFF -DWANT_LOADPNG=OFF -DWANT_LOGG=OFF
      -DWANT_JPGALLEG=OFF -Wno-dev)
    what="for Windows"
    ;;
  *) die "unknown target $target (web or windows)" ;;
esac
for tool in "${tools[@]}" cmake patch sha256sum tar; do
  command -v "$tool" >/dev/null || die "missing $tool (scripts/install-deps.sh test installs it)"
done

seconds_since() { echo $((SECONDS - $1)); }
# The first line of what a command prints, read whole.
first_line() {
  local output
  output=$("$@")
  echo "${output%%$'\n'*}"
}
# Every file under the folder's include/, each by its path there and its content, in a fixed order.
headers_of() { # FOLDER
  [ -n "$1" ] || return 0
  (cd "$1" && find include -type f -print0 | LC_ALL=C sort -z | xargs -0 sha256sum)
}

sources=$(scripts/fetch-debian-source.sh allegro4.4 "$downloads")
allegro_tarball=$(ls "$sources"/allegro4.4_*.orig.tar.*)
allegro_debian=$(ls "$sources"/allegro4.4_*.debian.tar.* 2>/dev/null | grep -v '\.missing$' || true)
sources=$(scripts/fetch-debian-source.sh libdumb "$downloads")
dumb_tarball=$(ls "$sources"/libdumb_*.orig.tar.*)
dumb_debian=$(ls "$sources"/libdumb_*.debian.tar.* 2>/dev/null | grep -v '\.missing$' || true)
# Everything that decides what the libraries become; a change to any of it builds them again.
key=$( (echo "$target"; cat "$allegro_tarball" "$dumb_tarball" ${allegro_debian:+"$allegro_debian"} ${dumb_debian:+"$dumb_debian"} \
  "${key_files[@]}" ${own_patches[@]+"${own_patches[@]}"} ${own_dumb_patches[@]+"${own_dumb_patches[@]}"} \
  cmake/dumb/CMakeLists.txt; headers_of "$key_folder"
  compiler_version) | sha256sum | cut -c1-16)
if [ $print_key = yes ]; then
  echo "$key"
  exit 0
fi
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
  echo "-- Allegro and DUMB: reusing $prefix" >&2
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
  for fix in ${own_patches[@]+"${own_patches[@]}"}; do
    patch -d "$allegro_source" -p1 --quiet <"$fix" || die "$(basename "$fix") does not apply"
  done
  for fix in ${own_dumb_patches[@]+"${own_dumb_patches[@]}"}; do
    patch -d "$dumb_source" -p1 --quiet <"$fix" || die "$(basename "$fix") does not apply"
  done
  if [ ! -e "$prefix/allegro-built" ]; then
    libraries_started=$SECONDS
    echo "-- building Allegro 4.4 $what" >&2
    run_cmake -S "$(allegro_project "$allegro_source")" -B "$work/allegro-build" -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_INSTALL_PREFIX="$prefix" -DALLEGRO_SOURCE="$allegro_source" "${allegro_options[@]}" \
      >"$work/allegro-configure.log" 2>&1 || die "configuring Allegro failed: see $work/allegro-configure.log"
    cmake --build "$work/allegro-build" -j"$jobs" >"$work/allegro-build.log" 2>&1 ||
      die "building Allegro failed: see $work/allegro-build.log"
    cmake --install "$work/allegro-build" >/dev/null
    echo "allegro $(seconds_since "$libraries_started") s" >"$prefix/allegro-built"
  fi
  echo "-- building DUMB $what (library and Allegro glue)" >&2
  dumb_started=$SECONDS
  run_cmake -S "$source_dir/cmake/dumb" -B "$work/dumb-build" -DCMAKE_BUILD_TYPE=Release \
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
echo "$prefix"
