#!/usr/bin/env bash
# Packs square PNG pictures into one Windows .ico file, each image stored as PNG.
# usage: make-ico.sh OUT.ico SIZE=PICTURE.png...   (SIZE in pixels, 1 to 256)
set -euo pipefail

out=$1
shift
# le BYTES VALUE: VALUE as BYTES little-endian bytes.
le() {
  local i
  for ((i = 0; i < $1; i++)); do
    # shellcheck disable=SC2059  # the format is the escaped byte itself
    printf "\\x$(printf %02x $((($2 >> (8 * i)) & 255)))"
  done
}
{
  le 2 0; le 2 1; le 2 $#
  offset=$((6 + 16 * $#))
  for entry in "$@"; do
    size=${entry%%=*}
    bytes=$(stat -c %s "${entry#*=}")
    le 1 $((size % 256)); le 1 $((size % 256)); le 1 0; le 1 0
    le 2 1; le 2 32; le 4 "$bytes"; le 4 "$offset"
    offset=$((offset + bytes))
  done
  for entry in "$@"; do cat "${entry#*=}"; done
} >"$out.part"
mv "$out.part" "$out"
