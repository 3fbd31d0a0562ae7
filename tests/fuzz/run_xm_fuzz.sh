#!/usr/bin/env bash
# Fuzzes the game's module path (header widening, the XM check, then DUMB's reader and player) for a bounded time; prints any failing input.
#
# Usage: tests/fuzz/run_xm_fuzz.sh [BUILD_DIR [SECONDS]]
#   SECONDS    fuzzing time (default 40)
#   BUILD_DIR  the main build folder (default: $TAPSPRINT_BUILD, else the repository's build); its xm/bgmusic.xm seeds the corpus
# DUMB is built from Debian's source package with clang, AddressSanitizer and UndefinedBehaviorSanitizer
# (left out there: shifts of negative numbers and signed overflow, which its mixer does by design, and
# adding 0 to the null cell list of an empty pattern, which real modules have),
# once, into BUILD_DIR/fuzz/xm; the corpus grows in BUILD_DIR/fuzz/xm/corpus from run to run, failing
# inputs go to BUILD_DIR/fuzz/xm/artifacts. Real modules from Debian's game data packages seed it too.
# An input fails when it passes the check and then crashes, reads or writes out of bounds, divides by
# zero, allocates more than 64 MB at once, grows the process past 1 GB or plays for over 30 s.
set -euo pipefail

# shellcheck source=fuzz_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/fuzz_lib.sh" "$@"
work="$build/fuzz/xm"
downloads=${TAPSPRINT_DOWNLOADS:-$build/downloads}  # the build folder's download cache
corpus="$work/corpus"
artifacts="$work/artifacts"
library="$work/libdumb-sanitized.a"
program="$work/xm_module_fuzz"
sanitizers=(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)

for tool in clang clang++ dpkg-deb apt-get python3; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/install-deps.sh test installs it)"; exit 1; }
done
[ -s "$build/xm/bgmusic.xm" ] || { echo "FAIL: no generated module at $build/xm/bgmusic.xm"; exit 1; }
mkdir -p "$work" "$corpus" "$artifacts" "$work/seeds" "$downloads/sources"

if [ ! -s "$library" ]; then
  echo "building DUMB from Debian's source package with sanitizers (once)"
  sources=$("$source_dir/scripts/fetch-debian-source.sh" libdumb "$downloads/sources")
  rm -rf "$work/dumb" "$work/objects" && mkdir -p "$work/dumb" "$work/objects"
  tar -xf "$sources"/libdumb_*.orig.tar.* -C "$work/dumb" --strip-components=1
  find "$work/dumb/src/core" "$work/dumb/src/helpers" "$work/dumb/src/it" -name '*.c' -print0 |
    xargs -0 -P "$(nproc)" -I{} sh -c 'clang -c -O1 -g "$@" -w -I"$0/dumb/include" "{}" -o "$0/objects/$(basename "{}" .c).o"' \
      "$work" "${sanitizers[@]}" -fsanitize=fuzzer-no-link -fno-sanitize=shift,signed-integer-overflow,pointer-overflow
  ar rcs "$library.part" "$work"/objects/*.o && mv "$library.part" "$library"
fi
# Debian's own dumb.h declares the same library as the upstream tarball's, in a form C++ compiles.
clang++ -std=c++17 -O1 -g -Wall -Wextra "${sanitizers[@]}" -fsanitize=fuzzer -I"$source_dir/src" \
  -I"$source_dir/tests/support" "$here/xm_module_fuzz.cpp" "$source_dir/tests/support/module_render.cpp" \
  "$source_dir/src/music/xm_check.cpp" "$source_dir/src/music/xm_load.cpp" "$library" -lm -o "$program"

# shellcheck source=tests/support/debian_modules.sh
source "$source_dir/tests/support/debian_modules.sh"
listed=$(debian_modules "$downloads/debian-modules") || { echo "FAIL: could not download ${DEBIAN_MODULE_PACKAGES[*]}"; exit 1; }
mapfile -t modules <<<"$listed"
cp "$build/xm/bgmusic.xm" "${modules[@]}" "$work/seeds/"
# Each seed once more with its header cut to 20 + its orders, as the most used tracker saves it, so that
# the widening of short headers is fuzzed as well.
python3 - "$work/seeds" <<'PYTHON'
import pathlib, struct, sys
for seed in sorted(pathlib.Path(sys.argv[1]).glob("*.xm")):
    data = seed.read_bytes()
    if len(data) < 336 or struct.unpack_from("<I", data, 60)[0] != 276:
        continue
    orders = min(struct.unpack_from("<H", data, 64)[0], 256)
    short = data[:60] + struct.pack("<I", 20 + orders) + data[64:80 + orders] + data[336:]
    seed.with_name(seed.stem + "-short-header.xm").write_bytes(short)
PYTHON

log="$work/xm_module_fuzz.log"
echo "fuzzing the module path for $seconds s (seeds: the game's module and ${#modules[@]} from Debian packages, each also with a short header)"
options=(-max_total_time="$seconds" -timeout=30 -rss_limit_mb=1024 -malloc_limit_mb=64 -max_len=160000
         -print_final_stats=1 -dict="$here/xm.dict" -artifact_prefix="$artifacts/")
fuzz_run "$program" "$log" $((seconds + 300)) \
  "an input passed the check and then crashed, read out of bounds, hung or took too much memory" \
  'ERROR|SUMMARY|runtime error|malloc' "${options[@]}" "$corpus" "$work/seeds"
