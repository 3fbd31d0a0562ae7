#!/usr/bin/env bash
# Cross-builds Tap Sprint's Debian package for another Debian architecture, unit tests run under qemu-user.
# usage (from the repository root): scripts/build-debian-arch.sh ARCH [OUT_DIR]   (ARCH: arm64, armhf, s390x;
# OUT_DIR: build-ARCH). Writes OUT_DIR/tapsprint_<version>_<arch>.deb (and its -dbgsym, .changes, build.log).
# Debian's cross compiler (g++-<triplet>) and qemu-user-static run on this machine; the libraries of
# ARCH are that architecture's own Debian packages, downloaded with apt from the archive this machine's
# apt sources name (a private apt setup in the cache: the machine's apt setup is not touched) and
# unpacked into a sysroot. The sysroot is kept in OUT_DIR/cache (or TAPSPRINT_DEBIAN_ARCH_CACHE), keyed
# by the exact packages it holds, so later runs reuse it until the archive changes them. Jobs:
# TAPSPRINT_JOBS (default: the cores).
# dpkg-buildpackage runs debian/rules as it stands: CMake takes cmake/debian-cross.cmake from
# CMAKE_TOOLCHAIN_FILE (the sysroot, and qemu for the programs the build runs), and dpkg-shlibdeps
# finds the libraries' packages in a dpkg database written for the sysroot.
set -euo pipefail

die() { echo "build-debian-arch.sh: $*" >&2; exit 1; }
[ $# -ge 1 ] && [ $# -le 2 ] || die "usage: scripts/build-debian-arch.sh ARCH [OUT_DIR]"
if [ ! -f CMakeLists.txt ] || [ ! -f debian/control ] || [ ! -f cmake/debian-cross.cmake ]; then
  die "run me from the repository root"
fi
arch=$1
mkdir -p "${2:-build-$arch}"
out=$(cd "${2:-build-$arch}" && pwd)
cache=${TAPSPRINT_DEBIAN_ARCH_CACHE:-$out/cache}
mkdir -p "$cache"
cache=$(cd "$cache" && pwd)
jobs=${TAPSPRINT_JOBS:-$(nproc)}
started=$SECONDS

triplet=$(dpkg-architecture -a"$arch" -qDEB_HOST_GNU_TYPE 2>/dev/null) || die "dpkg knows no architecture $arch"
multiarch=$(dpkg-architecture -a"$arch" -qDEB_HOST_MULTIARCH 2>/dev/null)
case $(dpkg-architecture -a"$arch" -qDEB_HOST_GNU_CPU 2>/dev/null) in
  arm) qemu="qemu-arm-static" ;;
  i686) qemu="qemu-i386-static" ;;
  powerpc64le) qemu="qemu-ppc64le-static" ;;
  *) qemu=qemu-$(dpkg-architecture -a"$arch" -qDEB_HOST_GNU_CPU 2>/dev/null)-static ;;
esac
[ "$arch" != "$(dpkg --print-architecture)" ] || die "$arch is this machine's own architecture: build with dpkg-buildpackage"
for tool in "$triplet-g++" "$qemu" dpkg-buildpackage dh cmake pkg-config apt-get git sha256sum; do
  command -v "$tool" >/dev/null || die "missing $tool (scripts/install-deps.sh test installs it for arm64, armhf and s390x)"
done
version=$(dpkg-parsechangelog -l debian/changelog -S Version)
gcc_version=$("$triplet-gcc" -dumpversion | cut -d. -f1)

# --- The sysroot: ARCH's -dev packages of the build dependencies, and everything they need ----------
apt_dir=$cache/apt-$arch
# apt only lists the packages (into an empty folder, or it leaves out those it has); the downloads
# are kept in archives/.
mkdir -p "$apt_dir/lists/partial" "$apt_dir/none/partial" "$apt_dir/archives"
: >"$apt_dir/status"  # an empty dpkg database: apt resolves every dependency down to libc
# shellcheck source=debian-archive.sh
source "$(dirname "${BASH_SOURCE[0]}")/debian-archive.sh"
# The first archive named, its list read whole (a reader that stops early breaks the writer's pipe).
read -r uri suite keyring <<<"$(archive_line)"
[ -n "$uri" ] || die "no Debian archive found in this machine's apt sources"
echo "deb [arch=$arch${keyring:+ signed-by=$keyring}] $uri $suite main" >"$apt_dir/sources.list"
apt_options=(-o APT::Architecture="$arch" -o APT::Architectures="$arch"
  -o Dir::Etc::SourceList="$apt_dir/sources.list" -o Dir::Etc::SourceParts=/dev/null
  -o Dir::Etc::Preferences=/dev/null -o Dir::Etc::PreferencesParts=/dev/null
  -o Dir::State::Lists="$apt_dir/lists" -o Dir::State::status="$apt_dir/status"
  -o Dir::Cache="$apt_dir" -o Dir::Cache::archives="$apt_dir/none"
  -o Debug::NoLocking=1 -o APT::Get::List-Cleanup=0 -o APT::Install-Recommends=0 -o APT::Sandbox::User=root -qq)
update_index() {
  apt-get "${apt_options[@]}" update >&2 || die "could not read the package index of $uri $suite for $arch"
  echo "$uri $suite" >"$apt_dir/updated"
}
[ -s "$apt_dir/updated" ] || update_index

# The libraries among the build dependencies (the tools are this machine's), with the C and C++
# libraries of the cross compiler's version.
packages=$(sed -n '/^Build-Depends:/,/^[^ ]/p' debian/control | grep -o '\blib[a-z0-9.+-]*-dev\b' | sort -u)
packages="$packages libc6-dev libstdc++-$gcc_version-dev"
# shellcheck disable=SC2086
package_uris() { apt-get "${apt_options[@]}" install --print-uris -y $packages | grep "^'" | sort; }
uris=$(package_uris 2>/dev/null) || { update_index; uris=$(package_uris) || die "the archive cannot satisfy $packages for $arch"; }
# The key: the packages' files and hashes, and the way this script lays them out.
key=$( (echo "$uris"; sed -n '/^sysroot=/,/^fi$/p' "$0") | sha256sum | cut -c1-16)
sysroot=$cache/sysroot-$arch-$key
if [ -e "$sysroot/var/lib/dpkg/complete" ]; then
  echo "-- sysroot for $arch: reusing $sysroot ($(wc -l <<<"$uris") packages)"
else
  sysroot_started=$SECONDS
  rm -rf "$cache/sysroot-$arch-"*
  echo "-- sysroot for $arch: downloading $(wc -l <<<"$uris") packages"
  # apt checks each file against the signed index as it downloads it; four downloads at a time.
  while read -r file_uri file _ hash; do
    [ -s "$apt_dir/archives/$file" ] || printf '%s\n' "${file_uri//\'/}" "$apt_dir/archives/$file" "$hash"
  done <<<"$uris" | xargs -r -n 3 -P 4 sh -c '/usr/lib/apt/apt-helper -o APT::Sandbox::User=root -qq download-file "$1" "$2.part" "$3" && mv "$2.part" "$2"' download ||
    die "could not download the packages for $arch"
  # Downloads the archive has replaced since are dropped.
  find "$apt_dir/archives" -maxdepth 1 -name '*.deb' | { grep -vF -f <(awk '{print "/" $2}' <<<"$uris") || true; } | xargs -r rm -f
  download_seconds=$((SECONDS - sysroot_started))
  echo "-- sysroot for $arch: unpacking"
  admin=$sysroot/var/lib/dpkg
  mkdir -p "$admin/info" "$admin/updates"
  : >"$admin/status"
  echo 1 >"$admin/info/format"  # the multiarch layout: info/PACKAGE:ARCH.list for Multi-Arch: same
  while read -r _ file _; do
    deb=$apt_dir/archives/$file
    control=$(dpkg-deb -f "$deb")
    name=$(sed -n 's/^Package: //p' <<<"$control")
    grep -q '^Multi-Arch: same' <<<"$control" && name=$name:$arch
    printf '%s\nStatus: install ok installed\n\n' "$control" >>"$admin/status"
    # The files, unpacked and listed as they lie in the sysroot, so that dpkg-shlibdeps, which
    # finds the libraries there, finds their packages too; and the packages' shlibs and symbols files.
    dpkg-deb --fsys-tarfile "$deb" | tar -x -v -C "$sysroot" |
      sed -e 's|^\./|/|' -e 's|/$||' -e '/^$/d' -e "s|^|$sysroot|" >"$admin/info/$name.list"
    dpkg-deb --ctrl-tarfile "$deb" | tar -x -C "$admin/info" --transform "s|^\./|$name.|" --wildcards './shlibs' './symbols' 2>/dev/null || true
  done <<<"$uris"
  # Links that point to absolute paths point into the sysroot instead.
  find "$sysroot" -type l -lname '/*' | while read -r link; do
    ln -sfn "$(realpath -m --relative-to="$(dirname "$link")" "$sysroot$(readlink "$link")")" "$link"
  done
  echo "download ${download_seconds} s, unpack $((SECONDS - sysroot_started - download_seconds)) s" >"$admin/complete"
fi
echo "-- sysroot for $arch: $(cat "$sysroot/var/lib/dpkg/complete")"

# dpkg-shlibdeps reads the sysroot's libraries and database.
tools=$out/tools
mkdir -p "$tools"
cat >"$tools/dpkg-shlibdeps" <<EOF
#!/bin/sh
exec /usr/bin/dpkg-shlibdeps --admindir="$sysroot/var/lib/dpkg" -l"$sysroot/lib/$multiarch" -l"$sysroot/usr/lib/$multiarch" "\$@"
EOF
# OUT_DIR/tools/run-ARCH PROGRAM [ARGS...] runs a program of ARCH under qemu with the sysroot's
# libraries. The program sees as its own path a small script that runs it the same way, so that a
# program that starts itself again by that path (as a death test does) runs under qemu too, with
# no binfmt_misc handler on this machine.
{
  echo '#!/bin/sh'
  echo "qemu=$qemu sysroot='$sysroot' shims='$tools/shims' self='$tools/run-$arch'"
  cat <<'EOF'
program=$(realpath "$1")
shift
shim=$shims$program
if [ ! -x "$shim" ]; then
  mkdir -p "$(dirname "$shim")"
  printf '#!/bin/sh\nexec "%s" "%s" "$@"\n' "$self" "$program" >"$shim.$$"
  chmod +x "$shim.$$"
  mv "$shim.$$" "$shim"
fi
exec "$qemu" -L "$sysroot" -0 "$shim" "$program" "$@"
EOF
} >"$tools/run-$arch"
chmod +x "$tools/dpkg-shlibdeps" "$tools/run-$arch"

# --- The package ------------------------------------------------------------------------------------
package_started=$SECONDS
work=$out/source
rm -rf "$work"
mkdir -p "$work/tapsprint-$version"
(git ls-files -z --cached --others --exclude-standard | tar --null -T - -cf -) | tar -xf - -C "$work/tapsprint-$version"
rm -f "$out"/tapsprint*_"$arch".deb "$out"/tapsprint*_"$arch".changes "$out"/tapsprint*_"$arch".buildinfo
(cd "$work/tapsprint-$version" &&
  PATH=$tools:$PATH CMAKE_TOOLCHAIN_FILE=$PWD/cmake/debian-cross.cmake \
  TAPSPRINT_SYSROOT=$sysroot TAPSPRINT_EMULATOR=$tools/run-$arch \
  PKG_CONFIG_SYSROOT_DIR=$sysroot PKG_CONFIG_LIBDIR=$sysroot/usr/lib/$multiarch/pkgconfig:$sysroot/usr/share/pkgconfig \
  DEB_BUILD_OPTIONS="parallel=$jobs ${DEB_BUILD_OPTIONS:-}" \
  dpkg-buildpackage -a"$arch" -d -us -uc -b) >"$out/build.log" 2>&1 ||
  die "dpkg-buildpackage failed: see $out/build.log: $(tail -n 30 "$out/build.log")"
mv "$work"/tapsprint*_"$arch".deb "$work"/tapsprint*_"$arch".changes "$work"/tapsprint*_"$arch".buildinfo "$out"/
rm -rf "$work"
grep -E '^[0-9]+% tests passed' "$out/build.log" || echo "-- the unit tests did not run (DEB_BUILD_OPTIONS has nocheck)"
echo "-- package $((SECONDS - package_started)) s; all $((SECONDS - started)) s"
ls "$out/tapsprint_${version}_$arch.deb"
