# Checks that broken pictures and a missing display end the game with status 1 and a clear message, and a broken module only silences it.
# labels: faults
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"

require_generated_files
start_xvfb

# put_le32 FILE OFFSET VALUE: overwrites four bytes of FILE with VALUE (32-bit, little-endian).
put_le32() {
  local v=$(($3 & 0xFFFFFFFF))
  # shellcheck disable=SC2059  # the format is the escaped bytes themselves
  printf "$(printf '\\x%02x' $((v & 255)) $((v >> 8 & 255)) $((v >> 16 & 255)) $((v >> 24)))" |
    dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}

# break_picture FILE DEFECT: damages a copy of a generated picture in place.
break_picture() {
  local file=$1 size
  size=$(stat -c %s "$file")
  case $2 in
    missing) rm "$file" ;;
    truncated) truncate -s $((size / 2)) "$file" ;;
    text) printf 'This is a text file, not a picture.\n' >"$file" ;;
    small) convert "$file" -crop 40x30+0+0 +repage -type TrueColor BMP3:"$file" ;;
    # BITMAPINFOHEADER width at offset 18, height at 22
    tall) put_le32 "$file" 18 100 && put_le32 "$file" 22 -2147483647 ;;
    long) put_le32 "$file" 18 1 && put_le32 "$file" 22 2147483647 ;;
    # One row more than the largest picture the game reads (2000000 pixels), written whole.
    large) convert "$file" -resize '1600x1251!' -type TrueColor BMP3:"$file" ;;
    fifo) rm "$file" && mkfifo "$file" ;;
    unreadable) chmod 000 "$file" ;;
    # What ImageMagick writes unless told otherwise: a BMP with a version 5 header.
    v5) convert "$file" BMP:"$file" ;;
    rle) convert "$file" -colors 16 -type Palette -compress RLE BMP3:"$file" ;;
    # colour planes (offset 26) 30000, beside the 24 bits a pixel of the generated pictures
    planes) put_le32 "$file" 26 $((24 << 16 | 30000)) ;;
  esac
}

# The game, unable to read a file its mode forbids even when the tests run as root.
unprivileged_game() {
  local wrapper="$E2E_WORK/unprivileged-tapsprint"
  if [ "$(id -u)" -eq 0 ]; then
    printf '#!/bin/sh\nexec setpriv --bounding-set=-dac_override,-dac_read_search %q "$@"\n' "$GAME" >"$wrapper"
  else
    printf '#!/bin/sh\nexec %q "$@"\n' "$GAME" >"$wrapper"
  fi
  chmod +x "$wrapper"
  echo "$wrapper"
}

# What the message must say for each defect (extended regular expression, any case).
declare -A SAYS=(
  [missing]='missing|not found|cannot be opened|does not exist'
  [truncated]='cut short|truncated|too short|incomplete'
  [text]='not a BMP|not a picture|not a bitmap'
  [small]='too small'
  [tall]='size|height|impossible|invalid'
  [long]='is 1x2147483647 pixels, too large: .* at most 2000000 pixels'
  [large]='is 1600x1251 pixels, too large: .* at most 2000000 pixels'
  [fifo]='not a regular file'
  [unreadable]='cannot be opened: permission denied'
  [v5]='convert picture.png -type TrueColor BMP3:picture.bmp'
  [rle]='convert picture.png -type TrueColor BMP3:picture.bmp'
  [planes]='30000 colour planes, where a BMP picture always has 1'
)

# Each picture with every defect, and the rarer defects on one or two pictures each.
CASES=()
for picture in intro title background spritesheet; do
  for defect in missing truncated text small tall long; do
    CASES+=("$picture $defect")
  done
done
CASES+=("intro fifo" "spritesheet fifo" "title unreadable" "background large" "background v5" "spritesheet rle"
  "title planes")

for case in "${CASES[@]}"; do
  read -r picture defect <<<"$case"
  note "bmp/$picture.bmp $defect"
  dir=$(scratch_copy)
  break_picture "$dir/bmp/$picture.bmp" "$defect"
  saved_game=$GAME
  [ "$defect" != unreadable ] || GAME=$(unprivileged_game)
  start_game "$picture-$defect" "$dir"
  GAME=$saved_game
  dismiss_message_box 30
  grep -qF "bmp/$picture.bmp" <<<"$MESSAGE_TEXT" || fail "the message box does not name bmp/$picture.bmp: $MESSAGE_TEXT"
  expect_message_box_fits
  note "message box $MESSAGE_BOX_SIZE"
  expect_exit 1 20
  grep -qF "bmp/$picture.bmp" "$GAME_ERR" ||
    fail "stderr does not name bmp/$picture.bmp: $(grep -v '^ALSA' "$GAME_ERR" || true)"
  said=$(grep -F "bmp/$picture.bmp" "$GAME_ERR")
  grep -qiE "${SAYS[$defect]}" <<<"$said" || fail "stderr does not say what is wrong ($defect): $said"
  note "$said"
  expect_no_message_box
done

note "started from a folder without the game's files"
start_game elsewhere "$E2E_WORK"
dismiss_message_box 30
expect_message_box_fits
note "message box $MESSAGE_BOX_SIZE"
expect_exit 1 20
said=$(grep -F "bmp/intro.bmp" "$GAME_ERR" || true)
grep -qF "bmp/intro.bmp is missing in $E2E_WORK; the game runs from its data folder: start it with the tapsprint command" \
  <<<"$said" || fail "the message does not say where the game looked and how to start it: $said"
expect_no_message_box

for case in unset absent; do
  note "no X display ($case)"
  if [ "$case" = unset ]; then
    start_game "display-$case" "$TAPSPRINT_BUILD" -u DISPLAY
  else
    start_game "display-$case" "$TAPSPRINT_BUILD" DISPLAY="$(unused_display)"
  fi
  expect_exit 1 30
  grep -qi 'display' "$GAME_ERR" || fail "stderr does not say that a display is missing: $(cat "$GAME_ERR")"
done

# break_module FILE DEFECT: damages a copy of the generated module in place.
break_module() {
  case $2 in
    missing) rm "$1" ;;
    text) printf 'This is a text file, not a module.\n' >"$1" ;;
    truncated) truncate -s $(($(stat -c %s "$1") / 2)) "$1" ;;
    header-only) truncate -s 100 "$1" ;;
  esac
}

for defect in missing text truncated header-only; do
  note "xm/bgmusic.xm $defect"
  dir=$(scratch_copy)
  break_module "$dir/xm/bgmusic.xm" "$defect"
  start_game "module-$defect" "$dir"
  wait_for_intro "module-$defect" || note "the intro had ended before a screenshot saw it; the title is up"
  expect_no_message_box
  hold_key Escape
  expect_exit 0 20
done
echo "PASS"
