#!/usr/bin/env bash
# End-to-end: builds the Debian package from debian/ twice, in two folders, and checks that both
# builds are byte-identical, that the package holds what `cmake --install --prefix /usr` installs
# with the usual modes, that the program is hardened and that lintian accepts the source and the
# binary packages; then installs it with apt, plays /usr/games/tapsprint in a private X server,
# purges it and checks that nothing of it is left.
# It installs into the real system (root only), and purges the package again whatever happens.
# labels: packaging
set -euo pipefail

# The toolkit (lib.sh), and playing launchers in a private X server.
# shellcheck source-path=SCRIPTDIR source=launcher_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/launcher_lib.sh"
build=$TAPSPRINT_BUILD
source_dir=$TAPSPRINT_SOURCE

[ "$(id -u)" -eq 0 ] || skip "test_deb.sh installs the package into the system and needs root"
for tool in dpkg-buildpackage dpkg-source dpkg-parsechangelog dh lintian hardening-check readelf dpkg-deb \
  apt-get cmake sha256sum Xvfb xdotool xwd convert compare identify file; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps.sh test installs it)"
done

work=$E2E_WORK
chmod 755 "$work"  # apt reads the .deb as its unprivileged user
installed=no
purge_package() {
  if [ "$installed" = yes ]; then
    echo "cleaning up: purging tapsprint"
    dpkg --purge tapsprint >/dev/null 2>&1 || true
  fi
}
on_exit purge_package

# Everything the package puts on the system.
package_paths=(/usr/games/tapsprint /usr/lib/games/tapsprint /usr/share/games/tapsprint
  /usr/share/applications/tapsprint.desktop /usr/share/metainfo/io.github.tapsprint.TapSprint.metainfo.xml
  /usr/share/icons/hicolor/scalable/apps/tapsprint.svg /usr/share/man/man6/tapsprint.6.gz /usr/share/doc/tapsprint)
for size in 16 32 48 64 128 256; do
  package_paths+=("/usr/share/icons/hicolor/${size}x${size}/apps/tapsprint.png")
done

# A clean copy of the sources (no build folders) in a new folder: the files git knows, or else
# everything but build output.
copy_sources() {
  local destination=$1
  mkdir -p "$destination"
  if git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    (cd "$source_dir" && git ls-files -z --cached --others --exclude-standard | tar --null -T - -cf -) |
      tar -xf - -C "$destination"
  else
    tar -C "$source_dir" --exclude='./build*' --exclude='./obj-*' --exclude='./debian/tapsprint*' \
      --exclude='./debian/.debhelper' --exclude='./.git' -cf - . | tar -xf - -C "$destination"
  fi
}

# Builds the binary packages from the sources in $1 as a packager does, under umask $2 and with
# DEB_BUILD_OPTIONS $3; the packages and build.log go to the folder above, and the time taken is printed.
build_package() {
  local sources=$1 mask=$2 options=$3 started
  started=$(date +%s)
  (cd "$sources" && umask "$mask" && DEB_BUILD_OPTIONS=$options dpkg-buildpackage -us -uc -b) \
    >"$sources/../build.log" 2>&1 || fail "dpkg-buildpackage in $sources: $(tail -n 40 "$sources/../build.log")"
  echo "ok: package built in $sources (umask $mask, DEB_BUILD_OPTIONS='$options') in $(($(date +%s) - started)) s"
}

# How many unit test programs the build from the sources in $1 made.
unit_tests() {
  find "$1"/obj-* -type f -name '*_test' -perm -u+x | wc -l
}

# The version comes from one place: the changelog names CMake's project version.
version=$(sed -n 's/^project(tapsprint VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")
changelog_version=$(dpkg-parsechangelog -l "$source_dir/debian/changelog" -S Version)
if [ -z "$version" ] || [ "$version" != "$changelog_version" ]; then
  fail "debian/changelog has version $changelog_version, CMake's project version is $version"
fi
arch=$(dpkg --print-architecture)

# Two builds from the same sources in folders of different names and depths: the first under a
# strict umask with the unit tests, the second as a packager who skips them.
second=$work/second/folder/tapsprint-$version
copy_sources "$work/one/tapsprint"
copy_sources "$second"
(cd "$second/.." && dpkg-source -b "tapsprint-$version") >"$work/source.log" 2>&1 ||
  fail "dpkg-source -b: $(cat "$work/source.log")"
build_package "$work/one/tapsprint" 077 "parallel=2"
build_package "$second" 022 "parallel=2 nocheck"

first=$work/one
deb=$first/tapsprint_${version}_$arch.deb
[ -f "$deb" ] || fail "the first build made no tapsprint_${version}_$arch.deb: $(ls "$first")"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package version is not $version"

# Reproducible: every .deb of the second build is byte-identical to the first one's.
count=0
for one in "$first"/*.deb; do
  two=$work/second/folder/$(basename "$one")
  [ -f "$two" ] || fail "the second build made no $(basename "$one")"
  [ "$(sha256sum <"$one")" = "$(sha256sum <"$two")" ] ||
    fail "$(basename "$one") differs between the two builds: $(diff <(dpkg-deb -c "$one") <(dpkg-deb -c "$two") |
      head -n 20; diff <(dpkg-deb -I "$one") <(dpkg-deb -I "$two") | head -n 20)"
  count=$((count + 1))
done
[ "$count" -eq "$(find "$work/second/folder" -maxdepth 1 -name '*.deb' | wc -l)" ] ||
  fail "the two builds made different sets of packages"
echo "ok: $count packages are byte-identical between the two builds: $(cd "$first" && sha256sum ./*.deb | tr '\n' ' ')"

# The unit tests ran in the first build only; neither build compiled benchmarks or fuzzers.
grep -q '^100% tests passed' "$first/build.log" || fail "the unit tests did not run during the first build"
if grep -q 'tests passed' "$work/second/folder/build.log"; then
  fail "the build with nocheck ran tests"
fi
for obj in "$first"/tapsprint/obj-* "$second"/obj-*; do
  for extra in bench fuzz; do
    [ ! -e "$obj/$extra" ] || fail "the package build made $obj/$extra"
  done
done
[ "$(unit_tests "$first/tapsprint")" -gt 0 ] || fail "the first build did not build the unit tests"
[ "$(unit_tests "$second")" -eq 0 ] || fail "the build with nocheck built unit tests"

# The files and folders are those `cmake --install --prefix /usr` installs; all but the program
# (built with the package's flags, and stripped) are byte-identical.
DESTDIR=$work/stage cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1 ||
  fail "cmake --install: $(cat "$work/install.log")"
dpkg-deb -x "$deb" "$work/contents"
(cd "$work/stage" && find . -mindepth 1 | sort) >"$work/installed.list"
(cd "$work/contents" && find . -mindepth 1 | sort) >"$work/packaged.list"
diff "$work/installed.list" "$work/packaged.list" >"$work/lists.diff" ||
  fail "the package and cmake --install differ (< cmake --install, > package): $(cat "$work/lists.diff")"
(cd "$work/stage" && find . -type f ! -path ./usr/lib/games/tapsprint/tapsprint -exec sha256sum {} + | sort) \
  >"$work/installed.sums"
(cd "$work/contents" && cut -c67- "$work/installed.sums" | xargs sha256sum | sort) >"$work/packaged.sums"
diff "$work/installed.sums" "$work/packaged.sums" >"$work/sums.diff" ||
  fail "files of the package differ from those cmake --install writes: $(cat "$work/sums.diff")"

# Modes and owners, whatever the umask of the build: folders 0755, the launcher and the program
# 0755, everything else 0644, all owned by root; and every time stamp is the changelog's.
changelog_time=$(TZ=UTC date -d "@$(dpkg-parsechangelog -l "$source_dir/debian/changelog" -S Timestamp)" '+%F %T')
dpkg-deb --fsys-tarfile "$deb" | TZ=UTC tar -tv --full-time -f - >"$work/tar.list"
while read -r mode owner _ day time path; do
  case "$path" in
    ./usr/games/tapsprint | ./usr/lib/games/tapsprint/tapsprint) expected=-rwxr-xr-x ;;
    */) expected=drwxr-xr-x ;;
    *) expected=-rw-r--r-- ;;
  esac
  [ "$mode" = "$expected" ] || fail "$path has mode $mode in the package, not $expected"
  [ "$owner" = root/root ] || fail "$path is owned by $owner in the package, not root/root"
  [ "$day $time" = "$changelog_time" ] || fail "$path is dated $day $time, not $changelog_time from the changelog"
done <"$work/tar.list"
echo "ok: $(wc -l <"$work/tar.list") entries with the usual modes, owned by root, dated $changelog_time"

# Control fields, and a stripped program.
[ "$(dpkg-deb -f "$deb" Package)" = tapsprint ] || fail "the package is not named tapsprint"
[ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "the package is not in section games"
[ "$(dpkg-deb -f "$deb" Maintainer)" = "The Tap Sprint developers <tapsprint@example.org>" ] ||
  fail "the package's maintainer is $(dpkg-deb -f "$deb" Maintainer)"
grep -q 'liballegro4' <<<"$(dpkg-deb -f "$deb" Depends)" || fail "the dependencies were not computed from the program"
program=$work/contents/usr/lib/games/tapsprint/tapsprint
grep -q ', stripped' <<<"$(file "$program")" || fail "the program is not stripped"

# Hardening: every protection hardening-check can see in the program. Stack clash probes appear
# only in functions with frames larger than a page, so the check may find none to look at; the
# compiler flags behind it are checked in the debugging information instead.
hardening-check "$program" >"$work/hardening.txt" 2>&1 || true
cat "$work/hardening.txt"
for line in "Position Independent Executable: yes" "Stack protected: yes" "Fortify Source functions: yes" \
  "Read-only relocations: yes" "Immediate binding: yes"; do
  grep -qF " $line" "$work/hardening.txt" || fail "hardening-check does not say '$line'"
done
grep -qE ' Stack clash protection: (yes|unknown, no -fstack-clash-protection instructions found)' \
  "$work/hardening.txt" || fail "hardening-check finds no stack clash protection"
dpkg-deb -x "$first/tapsprint-dbgsym_${version}_$arch.deb" "$work/dbgsym"
debug_file=$(find "$work/dbgsym/usr/lib/debug" -name '*.debug' -print -quit)
[ -n "$debug_file" ] || fail "the debug symbols package holds no .debug file"
readelf --debug-dump=info "$debug_file" 2>/dev/null | grep 'DW_AT_producer' >"$work/producers.txt" || true
[ -s "$work/producers.txt" ] || fail "the program's debugging information names no compiler"
for flag in -fstack-protector-strong -fstack-clash-protection -fcf-protection; do
  if grep -v -q -e "$flag" "$work/producers.txt"; then
    fail "parts of the program were compiled without $flag: $(grep -v -e "$flag" "$work/producers.txt" | head -n 3)"
  fi
done
for folder in "$first/tapsprint" "$second"; do
  if grep -a -q -F "$folder" "$program" "$debug_file"; then
    fail "the program or its debugging information names the build folder $folder"
  fi
done

# Lintian, pedantic, on the source package and the binary packages: no errors and no warnings
# (informational, pedantic and experimental tags are printed but allowed).
lintian --pedantic --display-info --display-experimental --fail-on error,warning \
  "$work/second/folder/tapsprint_$version.dsc" "$first/tapsprint_${version}_$arch.changes" ||
  fail "lintian found problems in the packages"

# Install it as a user would; replace a copy left installed by an earlier run.
if [ "$(dpkg-query -W -f='${db:Status-Status}' tapsprint 2>/dev/null)" = installed ]; then
  echo "note: tapsprint was already installed; this test reinstalls it and purges it at the end"
fi
installed=yes
DEBIAN_FRONTEND=noninteractive apt-get install -y "$deb" >"$work/apt.log" 2>&1 ||
  fail "apt-get install: $(tail -n 30 "$work/apt.log")"
for path in "${package_paths[@]}"; do
  [ -e "$path" ] || fail "$path is missing after the install"
done
grep -qx /usr/games/tapsprint <<<"$(dpkg -L tapsprint)" || fail "dpkg does not list /usr/games/tapsprint"

start_xvfb
play /usr/games/tapsprint /usr/share/games/tapsprint

# Purge, and check that nothing of the package is left.
DEBIAN_FRONTEND=noninteractive apt-get remove --purge -y tapsprint >"$work/apt.log" 2>&1 ||
  fail "apt-get remove --purge: $(tail -n 30 "$work/apt.log")"
installed=no
for path in "${package_paths[@]}"; do
  [ ! -e "$path" ] || fail "$path is left after the purge"
done
[ -z "$(dpkg -L tapsprint 2>/dev/null)" ] || fail "dpkg still lists files of tapsprint"
# dpkg-query says nothing at all of a package it has forgotten, and not-installed of one it keeps.
status=$(dpkg-query -W -f='${db:Status-Status}' tapsprint 2>/dev/null || true)
if [ -n "$status" ] && [ "$status" != not-installed ]; then
  fail "dpkg still knows tapsprint after the purge (status $status)"
fi
echo "PASS: the package builds reproducibly, matches cmake --install, is hardened, passes lintian,"
echo "      installs, runs and purges cleanly"
