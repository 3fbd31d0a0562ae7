#!/usr/bin/env bash
# Fuzzes the picture-header check and Allegro's reader behind it for a bounded time; prints any failing input in hex.
#
# Usage: tests/fuzz/run_fuzz.sh [BUILD_DIR [SECONDS]]
#   SECONDS    total fuzzing time, split between the two fuzz programs (default 40)
#   BUILD_DIR  the main build folder (default: $TAPSPRINT_BUILD, else the repository's build); its bmp/*.bmp seed the
#              corpus and its fuzz/ folder holds the fuzz programs (built by the main build with clang)
# The corpus grows in BUILD_DIR/fuzz/corpus from run to run; failing inputs go to BUILD_DIR/fuzz/artifacts.
set -euo pipefail

# shellcheck source=fuzz_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/fuzz_lib.sh" "$@"
fuzz_dir="$build/fuzz"
corpus="$fuzz_dir/corpus"
artifacts="$fuzz_dir/artifacts"
seeds=$(mktemp -d "${TMPDIR:-/tmp}/tapsprint-fuzz-seeds.XXXXXX")
trap 'rm -rf "$seeds"' EXIT

for program in bmp_header_fuzz bmp_load_fuzz; do
  [ -x "$fuzz_dir/$program" ] || { echo "FAIL: $fuzz_dir/$program is missing: build the main project with clang installed"; exit 1; }
done
shopt -s nullglob
generated=("$build"/bmp/*.bmp)
[ ${#generated[@]} -gt 0 ] || { echo "FAIL: no generated pictures in $build/bmp"; exit 1; }
cp "${generated[@]}" "$seeds/"

# Little-endian fields as printf escapes.
le16() { printf '\\x%02x\\x%02x' $(($1 & 255)) $((($1 >> 8) & 255)); }
le32() { printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 & 255)) $((($1 >> 8) & 255)) $((($1 >> 16) & 255)) $((($1 >> 24) & 255)); }
repeat() { local i out=; for ((i = 0; i < $2; i++)); do out+=$1; done; printf '%s' "$out"; }

# write_seed NAME WIDTH HEIGHT BITS COMPRESSION PALETTE_ENTRIES PIXELS [SPARE]: a Windows 3.x BMP
# (PIXELS in printf escapes), with SPARE bytes between its palette and its pixels.
write_seed() {
  local name=$1 width=$2 height=$3 bits=$4 compression=$5 colours=$6 pixels=$7 spare=${8:-0}
  local pixel_bytes offset size masks=
  pixel_bytes=$(printf "$pixels" | wc -c)
  if [ "$compression" -eq 3 ] && [ "$bits" -eq 16 ]; then masks=$(le32 0xf800)$(le32 0x07e0)$(le32 0x001f); fi
  if [ "$compression" -eq 3 ] && [ "$bits" -eq 32 ]; then masks=$(le32 0xff0000)$(le32 0xff00)$(le32 0xff); fi
  offset=$((54 + ${#masks} / 4 + colours * 4 + spare))
  size=$((offset + pixel_bytes))
  printf "BM$(le32 $size)$(le32 0)$(le32 $offset)$(le32 40)$(le32 "$width")$(le32 "$height")$(le16 1)$(le16 "$bits")$(le32 "$compression")$(le32 "$pixel_bytes")$(le32 2835)$(le32 2835)$(le32 "$colours")$(le32 0)${masks}$(repeat '\x10\x80\xf0\x00' "$colours")$(repeat '\x77' "$spare")${pixels}" >"$seeds/$name.bmp"
}
# Small pictures in every format the check lets through, so the reader's other paths are reached.
write_seed mono 8 8 1 0 2 "$(repeat '\xa5\x00\x00\x00' 8)"
write_seed four_bit 8 8 4 0 16 "$(repeat '\x01\x23\x45\x67' 8)"
write_seed eight_bit 8 8 8 0 256 "$(repeat '\x01\x02\x03\x04\x05\x06\x07\x08' 8)"
write_seed rle8 8 8 8 1 256 "$(repeat '\x08\x05\x00\x00' 8)\x00\x01"
write_seed rle4 8 8 4 2 16 "$(repeat '\x08\x35\x00\x00' 8)\x00\x01"
write_seed rle8_absolute 8 2 8 1 256 "\x00\x04\x01\x02\x03\x04\x04\x09\x00\x00\x00\x02\x01\x01\x00\x01"
write_seed bitfields16 8 8 16 3 0 "$(repeat '\x1f\xf8' 64)"
write_seed true32 8 8 32 0 0 "$(repeat '\x10\x20\x30\x00' 64)"
write_seed bitfields16_palette 8 8 16 3 256 "$(repeat '\x1f\xf8' 64)"
write_seed bitfields32_spare 8 8 32 3 0 "$(repeat '\x10\x20\x30\x00' 64)" 100
write_seed eight_bit_300_colours 8 8 8 0 300 "$(repeat '\x01\xff\x03\x80\x05\x06\x07\x08' 8)"
write_seed eight_bit_spare 8 8 8 0 2 "$(repeat '\x00\x01\x02\xff\x05\x06\x07\x08' 8)" 100
printf "BM$(le32 $((26 + 24 * 2)))$(le32 0)$(le32 26)$(le32 12)$(le16 8)$(le16 2)$(le16 1)$(le16 24)$(repeat '\x40\x80\xc0' 16)" >"$seeds/os2_24.bmp"

mkdir -p "$corpus" "$artifacts"
half=$(((seconds + 1) / 2))
options=(-max_total_time="$half" -timeout=10 -rss_limit_mb=2048 -max_len=131072 -print_final_stats=1
         -dict="$here/bmp.dict" -artifact_prefix="$artifacts/")

status=0
for program in bmp_header_fuzz bmp_load_fuzz; do
  echo "fuzzing $program for $half s (seeds: ${#generated[@]} generated pictures and $(($(ls "$seeds" | wc -l) - ${#generated[@]})) small ones)"
  fuzz_run "$fuzz_dir/$program" "$fuzz_dir/$program.log" $((half + 120)) \
    "$program found an input that crashes, hangs or exhausts memory" 'ERROR|SUMMARY|corrupt' \
    "${options[@]}" "$corpus" "$seeds" || status=1
done
exit $status
