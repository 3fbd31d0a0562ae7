#!/usr/bin/env bash
# End-to-end: `cmake --install` into a staging folder (DESTDIR) and under a second prefix, checks the
# layout and the metadata, then plays each installed launcher in a private X server from an unrelated folder.
# labels: packaging
set -euo pipefail

# The toolkit (lib.sh), and playing launchers in a private X server.
# shellcheck source-path=SCRIPTDIR source=launcher_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/launcher_lib.sh"
build=$TAPSPRINT_BUILD
source_dir=$TAPSPRINT_SOURCE

for tool in cmake desktop-file-validate appstreamcli Xvfb xdotool xwd convert compare identify file; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps.sh test installs it)"
done

work=$E2E_WORK

# Every file that an install under /usr holds, and nothing else.
expected_files() {
  local size
  printf '%s\n' usr/games/tapsprint usr/lib/games/tapsprint/tapsprint \
    usr/share/games/tapsprint/bmp/{intro,title,background,spritesheet}.bmp usr/share/games/tapsprint/xm/bgmusic.xm \
    usr/share/applications/tapsprint.desktop usr/share/metainfo/io.github.tapsprint.TapSprint.metainfo.xml \
    usr/share/icons/hicolor/scalable/apps/tapsprint.svg usr/share/man/man6/tapsprint.6.gz \
    usr/share/doc/tapsprint/copyright usr/share/doc/tapsprint/changelog.gz
  for size in 16 32 48 64 128 256; do
    echo "usr/share/icons/hicolor/${size}x${size}/apps/tapsprint.png"
  done
}

# The metadata as written in the source tree (the AppStream metadata as the build writes it from there).
desktop-file-validate "$source_dir/packaging/tapsprint.desktop" || fail "the desktop entry is not valid"
appstreamcli validate --no-net "$build/packaging/io.github.tapsprint.TapSprint.metainfo.xml" ||
  fail "the AppStream metadata is not valid"

# The staged install, as a distribution would make it.
stage=$work/stage
DESTDIR=$stage cmake --install "$build" --prefix /usr >"$work/install.log" || fail "cmake --install: $(cat "$work/install.log")"
diff <(expected_files | sort) <(cd "$stage" && find . -type f -printf '%P\n' | sort) ||
  fail "the installed files differ from the expected layout (< expected, > installed)"
for program in usr/games/tapsprint usr/lib/games/tapsprint/tapsprint; do
  [ -x "$stage/$program" ] || fail "$program is not executable"
done
[ "$(head -n 1 "$stage/usr/games/tapsprint")" = "#!/bin/sh" ] || fail "the launcher is not a sh script"
grep -q ELF <<<"$(file "$stage/usr/lib/games/tapsprint/tapsprint")" || fail "the program is not an ELF executable"

desktop=$stage/usr/share/applications/tapsprint.desktop
desktop-file-validate "$desktop" || fail "the installed desktop entry is not valid"
for line in Exec=tapsprint Icon=tapsprint 'Categories=Game;SportsGame;' StartupWMClass=TapSprint; do
  grep -qxF "$line" "$desktop" || fail "the desktop entry lacks $line"
done
appstreamcli validate --no-net "$stage/usr/share/metainfo/io.github.tapsprint.TapSprint.metainfo.xml" ||
  fail "the installed AppStream metadata is not valid"

# The man page: gzip without name and time stamp (flag byte 0, time 0), section 6, controls and files.
man_page=$stage/usr/share/man/man6/tapsprint.6.gz
[ "$(od -An -tx1 -j3 -N5 "$man_page" | tr -d ' ')" = 0000000000 ] || fail "the man page is not gzipped with -n"
zcat "$man_page" >"$work/man.txt"
grep -q '^\.TH TAPSPRINT 6 ' "$work/man.txt" || fail "the man page is not in section 6"
for word in Space Up Down Esc bmp/intro.bmp bmp/title.bmp bmp/background.bmp bmp/spritesheet.bmp xm/bgmusic.xm \
  OPTIONS '\-\-help' '\-\-version' '\-\-replay' '\-\-record' .allegrorc digi_card; do
  grep -qF -- "$word" "$work/man.txt" || fail "the man page does not mention $word"
done

# The icons: the SVG holds the runner as one rect per pixel, and each PNG has the size its folder says.
svg=$stage/usr/share/icons/hicolor/scalable/apps/tapsprint.svg
[ "$(grep -c 'width="1" height="1"' "$svg")" -ge 20 ] || fail "the SVG icon does not hold the runner's pixels"
grep -q 'crispEdges' "$svg" || fail "the SVG icon's pixels are not drawn with crisp edges"
for size in 16 32 48 64 128 256; do
  png=$stage/usr/share/icons/hicolor/${size}x${size}/apps/tapsprint.png
  [ "$(identify -format %wx%h "$png")" = "${size}x${size}" ] || fail "$png is not ${size}x${size}"
done

# A second install under an unusual prefix, started through a symbolic link as from a personal bin folder.
other="$work/other prefix"
cmake --install "$build" --prefix "$other" >"$work/install.log" || fail "cmake --install: $(cat "$work/install.log")"
mkdir -p "$work/bin"
ln -s "$other/games/tapsprint" "$work/bin/tapsprint"

# A third prefix with the characters a desktop entry must quote or escape.
odd="$work/it's \"odd\" \$HOME \`x\` 100% (games)"
cmake --install "$build" --prefix "$odd" >"$work/install.log" || fail "cmake --install: $(cat "$work/install.log")"

# The launcher passes its arguments on: the program answers them, without a display.
version=$(sed -n 's/^project(tapsprint VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")
[ "$(env -u DISPLAY "$work/bin/tapsprint" --version)" = "Tap Sprint $version" ] ||
  fail "the launcher does not pass --version on"
# The build writes the version into the man page and the AppStream metadata: they must name the same one.
grep -q "^\.TH TAPSPRINT 6 .*\"Tap Sprint $version\"" "$work/man.txt" ||
  fail "the man page does not name version $version"
grep -q "<release version=\"$version\"" "$stage/usr/share/metainfo/io.github.tapsprint.TapSprint.metainfo.xml" ||
  fail "the AppStream metadata has no release $version"
status=0
env -u DISPLAY "$work/bin/tapsprint" --no-such-option 2>"$work/usage" || status=$?
if [ "$status" -ne 2 ] || ! grep -q '^Usage: tapsprint' "$work/usage"; then
  fail "the launcher does not pass a wrong argument on"
fi
# A replay file named relative to where the command was typed is looked for there, not in the data folder.
mkdir -p "$work/player's folder"
status=0
(cd "$work/player's folder" && env -u DISPLAY "$work/bin/tapsprint" --replay "my game.replay" 2>"$work/replay-said") ||
  status=$?
[ "$status" -eq 1 ] && grep -qF "Cannot play the replay $work/player's folder/my game.replay: the file is missing." \
  "$work/replay-said" || fail "the launcher does not keep a relative replay file where it was named: $(cat "$work/replay-said")"

# entry_command DESKTOP_FILE: a script that runs the entry's Exec command as a menu would, with a
# minimal environment whose PATH has only the system folders (and whatever PATH_FIRST adds); prints its path.
entry_command() {
  local script arguments=()
  script=$(mktemp "$work/entry.XXXXXX")
  desktop-file-validate "$1" || fail "$1 is not valid"
  mapfile -d '' arguments < <("$source_dir/tests/tools/desktop_exec.py" "$1")
  ((${#arguments[@]} > 0)) || fail "$1 has an empty Exec line"
  {
    echo '#!/bin/sh'
    printf 'exec env -i PATH=%q HOME=%q DISPLAY=%q' "${PATH_FIRST:+$PATH_FIRST:}/usr/bin:/bin" "$work" "$DISPLAY"
    printf ' %q' "${arguments[@]}"
    echo
  } >"$script"
  chmod +x "$script"
  echo "$script"
}

start_xvfb
play "$stage/usr/games/tapsprint" "$stage/usr/share/games/tapsprint"
play "$work/bin/tapsprint" "$other/share/games/tapsprint"
# Each installed desktop entry starts its own install. Under /usr, Exec names the command, found in
# the games folder that desktops have on PATH (here the staged one stands in for /usr/games).
play "$(PATH_FIRST=$stage/usr/games entry_command "$desktop")" "$stage/usr/share/games/tapsprint"
for prefix in "$other" "$odd"; do
  play "$(entry_command "$prefix/share/applications/tapsprint.desktop")" "$prefix/share/games/tapsprint"
done
echo "PASS: cmake --install layout, metadata, relocatable launcher and desktop entries for any prefix"
