#!/usr/bin/env bash
# Installs the Debian packages Tap Sprint needs: "game" to build and play, "web" to build the web
# page too, "test" for the tests.
# Installs nothing when everything is already there; uses sudo when not run as root.
set -euo pipefail

# The build's own packages are debian/control's Build-Depends, read from there so the two never
# differ: those marked <!nocheck> (the unit tests') go with the tests; debhelper-compat belongs to
# the package build (debhelper below), and the compiler and make to build-essential, which Debian
# assumes there.
control=$(dirname "${BASH_SOURCE[0]}")/../debian/control
build_depends() { # game | check
  awk -v want="$1" '
    /^Build-Depends:/ { on = 1; sub(/^Build-Depends:/, "") }
    on && /^[^ \t]/ && !/^Build-Depends:/ { on = 0 }
    on { line = line " " $0 }
    END {
      n = split(line, entries, ",")
      for (i = 1; i <= n; i++) {
        entry = entries[i]
        check = entry ~ /<!nocheck>/
        sub(/^[ \t]+/, "", entry); sub(/[ \t(<].*$/, "", entry)
        if (entry == "" || entry == "debhelper-compat") continue
        if ((want == "check") == check) print entry
      }
    }' "$control"
}
mapfile -t game_packages < <(build_depends game)
mapfile -t check_packages < <(build_depends check)
[ ${#game_packages[@]} -gt 0 ] || { echo "install-deps.sh: no Build-Depends in $control" >&2; exit 1; }
game_packages=(g++ make "${game_packages[@]}")
test_packages=("${check_packages[@]}" xvfb xdotool x11-apps x11-utils x11-xserver-utils imagemagick
               openbox weston xwayland kwin-wayland mutter dbus python3-gi xserver-xorg-core xserver-xorg-video-dummy wmctrl
               pulseaudio pulseaudio-utils libasound2-plugins sox procps
               desktop-file-utils appstream lintian dpkg-dev fakeroot file python3-numpy
               build-essential debhelper devscripts
               valgrind clang libclang-rt-14-dev libbenchmark-dev python3
               g++-mingw-w64-x86-64 mingw-w64-x86-64-dev wine wine64 patch
               g++-aarch64-linux-gnu g++-arm-linux-gnueabihf g++-s390x-linux-gnu qemu-user-static stress-ng
               emscripten chromium firefox-esr webkit2gtk-driver)

wanted=()
for set in "$@"; do
  case "$set" in
    game) wanted+=("${game_packages[@]}") ;;
    web) wanted+=("${game_packages[@]}" emscripten) ;;
    test)
      wanted+=("${game_packages[@]}" "${test_packages[@]}")
      # The browser tests install their driver with npm; Debian's comes with Debian's node, so it
      # is wanted only where no node and npm are installed already.
      command -v npm >/dev/null || wanted+=(npm) ;;
    *) echo "install-deps.sh: unknown package set '$set' (use game, web or test)" >&2; exit 2 ;;
  esac
done

missing=()
for package in "${wanted[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true)
  [ "$status" = installed ] || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if ! command -v apt-get >/dev/null; then
  echo "install-deps.sh: these packages are missing and there is no apt-get to install them: ${missing[*]}" >&2
  exit 1
fi
as_root=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "install-deps.sh: need root (or sudo) to install: ${missing[*]}" >&2; exit 1; }
  as_root=(sudo)
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
