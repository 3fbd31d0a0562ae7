#!/usr/bin/env bash
# End-to-end: builds the .deb with CPack, checks it with lintian, installs it with apt, plays
# /usr/games/tapsprint in a private X server, then purges it and checks that nothing of it is left.
# It installs into the real system (root only), and purges the package again whatever happens.
set -euo pipefail

build=${TAPSPRINT_BUILD:?TAPSPRINT_BUILD must name the build folder}

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

if [ "$(id -u)" -ne 0 ]; then
  echo "SKIP: test_deb.sh installs the package into the system and needs root"
  exit 0
fi
for tool in cpack lintian dpkg-deb dpkg-shlibdeps fakeroot apt-get Xvfb xdotool xwd convert compare identify file; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps.sh test installs it)"
done

work=$(mktemp -d)
chmod 755 "$work"  # apt reads the .deb as its unprivileged user
xvfb_pid=
game_pid=
installed=no
cleanup() {
  local pid
  for pid in $game_pid $xvfb_pid; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  if [ "$installed" = yes ]; then
    echo "cleaning up: purging tapsprint"
    dpkg --purge tapsprint >/dev/null 2>&1 || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

# Starting and playing launchers in a private X server.
# shellcheck source=launcher_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/launcher_lib.sh"

# Everything the package puts on the system.
package_paths=(/usr/games/tapsprint /usr/lib/games/tapsprint /usr/share/games/tapsprint
  /usr/share/applications/tapsprint.desktop /usr/share/metainfo/io.github.tapsprint.TapSprint.metainfo.xml
  /usr/share/icons/hicolor/scalable/apps/tapsprint.svg /usr/share/man/man6/tapsprint.6.gz /usr/share/doc/tapsprint)
for size in 16 32 48 64 128 256; do
  package_paths+=("/usr/share/icons/hicolor/${size}x${size}/apps/tapsprint.png")
done

# Build the package (into the scratch folder, so the build folder keeps no stale .deb).
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/deb" >"$work/cpack.log" 2>&1 ||
  fail "cpack: $(tail -n 30 "$work/cpack.log")"
debs=("$work"/deb/tapsprint_*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
  fail "cpack made no single tapsprint_*.deb"
fi
deb=${debs[0]}

# Its control fields, and stripped programs.
[ "$(dpkg-deb -f "$deb" Package)" = tapsprint ] || fail "the package is not named tapsprint"
[ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "the package is not in section games"
dpkg-deb -f "$deb" Maintainer | grep -q '<.*@.*>' || fail "the package has no maintainer address"
dpkg-deb -f "$deb" Depends | grep -q 'liballegro4' || fail "the dependencies were not computed from the program"
dpkg-deb -x "$deb" "$work/contents"
file "$work/contents/usr/lib/games/tapsprint/tapsprint" | grep -q ', stripped' || fail "the program is not stripped"

# Lintian: no errors and no warnings (informational tags are printed but allowed).
lintian --fail-on error,warning --display-info "$deb" || fail "lintian found problems in the package"

# Install it as a user would; replace a copy left installed by an earlier run.
if dpkg-query -W -f='${db:Status-Status}' tapsprint 2>/dev/null | grep -qx installed; then
  echo "note: tapsprint was already installed; this test reinstalls it and purges it at the end"
fi
installed=yes
DEBIAN_FRONTEND=noninteractive apt-get install -y "$deb" >"$work/apt.log" 2>&1 ||
  fail "apt-get install: $(tail -n 30 "$work/apt.log")"
for path in "${package_paths[@]}"; do
  [ -e "$path" ] || fail "$path is missing after the install"
done
dpkg -L tapsprint | grep -qx /usr/games/tapsprint || fail "dpkg does not list /usr/games/tapsprint"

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
if dpkg-query -W -f='${db:Status-Status}' tapsprint 2>/dev/null | grep -qvx not-installed; then
  fail "dpkg still knows tapsprint after the purge"
fi
echo "PASS: the .deb passes lintian, installs, runs and purges cleanly"
