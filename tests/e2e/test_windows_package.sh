# Cross-builds the Windows game and checks its .zip: what it holds, and that TapSprint.exe is a GUI program with icon and version that needs only system DLLs.
# labels: windows packaging
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"
# shellcheck source-path=SCRIPTDIR source=windows_lib.sh
source "$(dirname "$0")/windows_lib.sh"

require_generated_files
build_windows_package
version=$(sed -n 's/^project(tapsprint VERSION \([0-9.]*\).*/\1/p' "$TAPSPRINT_SOURCE/CMakeLists.txt")
[ "$(basename "$WINDOWS_ZIP")" = "TapSprint-$version-win64.zip" ] || fail "the .zip is named $(basename "$WINDOWS_ZIP")"

note "what the .zip holds"
for file in TapSprint.exe README.txt LICENSE.txt licences/Allegro.txt licences/DUMB.txt \
  bmp/intro.bmp bmp/title.bmp bmp/background.bmp bmp/spritesheet.bmp xm/bgmusic.xm; do
  [ -s "$WINDOWS_DIR/$file" ] || fail "the .zip holds no $file"
done
for file in bmp/intro.bmp bmp/title.bmp bmp/background.bmp bmp/spritesheet.bmp xm/bgmusic.xm; do
  cmp -s "$TAPSPRINT_BUILD/$file" "$WINDOWS_DIR/$file" || fail "$file in the .zip is not the Linux build's"
done
cmp -s "$TAPSPRINT_SOURCE/LICENSE" "$WINDOWS_DIR/LICENSE.txt" || fail "LICENSE.txt is not the game's licence"
grep -q "Tap Sprint $version" "$WINDOWS_DIR/README.txt" || fail "README.txt does not name Tap Sprint $version"
grep -q $'\r$' "$WINDOWS_DIR/README.txt" || fail "README.txt lacks Windows line ends"
extra=$(find "$WINDOWS_DIR" -type f -printf '%P\n' |
  grep -vxE 'TapSprint\.exe|README\.txt|LICENSE\.txt|licences/[A-Za-z]+\.txt|bmp/[a-z]+\.bmp|xm/[a-z]+\.xm' || true)
[ -z "$extra" ] || fail "the .zip holds files a player does not need: $extra"

note "TapSprint.exe"
exe="$WINDOWS_DIR/TapSprint.exe"
headers=$(x86_64-w64-mingw32-objdump -p "$exe")
grep -q '^Magic.*020b' <<<"$headers" || fail "TapSprint.exe is not a 64-bit program"
grep -qE '^Subsystem\s+0+2\s' <<<"$headers" || fail "TapSprint.exe is not a GUI program: $(grep "^Subsystem" <<<"$headers")"
# Only DLLs that come with every Windows: no compiler runtime, no Allegro or DUMB DLL.
dlls=$(awk '/DLL Name:/ { print tolower($3) }' <<<"$headers" | sort -u)
note "imports: $(tr '\n' ' ' <<<"$dlls")"
unexpected=$(grep -vxE 'kernel32\.dll|user32\.dll|gdi32\.dll|comdlg32\.dll|ole32\.dll|dinput\.dll|ddraw\.dll|winmm\.dll|dsound\.dll|msvcrt\.dll|advapi32\.dll|shell32\.dll|api-ms-win-[a-z0-9-]+\.dll' <<<"$dlls" || true)
[ -z "$unexpected" ] || fail "TapSprint.exe needs DLLs that Windows does not have: $unexpected"

# The resources: the icon packed from the build's PNG icons, and the version strings.
resources="$E2E_WORK/resources.rc"
x86_64-w64-mingw32-windres -i "$exe" -O rc -o "$resources" || fail "cannot read the resources of TapSprint.exe"
grep -qE 'FILEVERSION +'"${version//./, *}"', *0' "$resources" ||
  fail "the version information is not $version: $(grep -m1 FILEVERSION "$resources")"
grep -qE 'VALUE "ProductVersion", "'"$version"'"' "$resources" || fail "no product version $version in the resources"
grep -q 'VALUE "ProductName", "Tap Sprint"' "$resources" || fail "no product name Tap Sprint in the resources"
icons=$(grep -c '^[0-9]* 3 /\* RT_ICON \*/' "$resources" || true)
png_sizes=$(find "$TAPSPRINT_BUILD/icons/hicolor" -name tapsprint.png | wc -l)
((icons == png_sizes)) || fail "the icon holds $icons pictures, the build made $png_sizes PNG icons"
grep -q '^1 14 /\* RT_GROUP_ICON \*/' "$resources" || fail "TapSprint.exe has no icon"
note "$(stat -c %s "$exe") bytes; icon of $icons pictures; version $version"
echo "PASS"
