#!/usr/bin/env bash
# Downloads a Debian source package's .dsc, upstream tarball and (where the mirror has it) Debian
# tarball into a cache folder, checked against the archive.
# usage: scripts/fetch-debian-source.sh SOURCE_PACKAGE CACHE_DIR   (libdumb, allegro4.4)
# Prints the folder that holds the verified files; the Debian tarball is optional, as some mirrors
# lack it, so callers must build from the upstream tarball when it is absent. The archive is the one this machine's own apt
# sources name; a private sources list with a deb-src line for it is kept in CACHE_DIR, so the
# machine's apt setup is never touched. The chain of trust is apt's: the signed Release file vouches
# for the Sources index, the index for the .dsc, the .dsc for the tarball (SHA-256 each). Files
# already downloaded and verified are reused.
set -euo pipefail

die() { echo "fetch-debian-source.sh: $*" >&2; exit 1; }
[ $# -eq 2 ] || die "usage: fetch-debian-source.sh PACKAGE CACHE_DIR"
package=$1
mkdir -p "$2"
cache=$(cd "$2" && pwd)
apt_dir=$cache/apt
out=$cache/$package
mkdir -p "$apt_dir/lists/partial" "$apt_dir/archives/partial" "$out"

# shellcheck source=debian-archive.sh
source "$(dirname "${BASH_SOURCE[0]}")/debian-archive.sh"
# The first archive named, its list read whole (a reader that stops early breaks the writer's pipe).
read -r uri suite keyring <<<"$(archive_line)"
[ -n "$uri" ] || die "no Debian archive found in this machine's apt sources"
options=""
[ -n "${keyring:-}" ] && options="[signed-by=$keyring] "
echo "deb-src ${options}$uri $suite main" >"$apt_dir/sources.list"

apt_options=(-o Dir::Etc::SourceList="$apt_dir/sources.list" -o Dir::Etc::SourceParts=/dev/null
             -o Dir::State::Lists="$apt_dir/lists" -o Dir::Cache="$apt_dir" -o Dir::Cache::archives="$apt_dir/archives"
             -o Debug::NoLocking=1 -o APT::Get::List-Cleanup=0 -qq)
if [ ! -s "$apt_dir/updated" ]; then
  apt-get "${apt_options[@]}" update >&2 || die "could not read the source index of $uri $suite"
  echo "$uri $suite" >"$apt_dir/updated"
fi

# Lines of: 'URI' FILE SIZE SHA256:HASH (apt checks each file against the index when it downloads it).
uris=$(apt-get "${apt_options[@]}" source --print-uris "$package" | grep "^'") ||
  die "the archive has no source package $package"
dsc=""
while read -r file_uri file _ hash; do
  file_uri=${file_uri//\'/}
  required=yes
  case "$file" in
    *.dsc) dsc=$file ;;
    *.orig.tar.*) ;;
    *.debian.tar.*) required=no ;;
    *) continue ;;
  esac
  [ -s "$out/$file" ] || [ -e "$out/$file.missing" ] && continue
  # apt's own lines are shown only when a file the build needs cannot be had: a mirror without
  # the Debian tarball is an expected case, told once in a line of ours.
  if /usr/lib/apt/apt-helper -o APT::Sandbox::User=root -qq download-file "$file_uri" "$out/$file.part" "$hash" \
       >"$out/download.log" 2>&1; then
    mv "$out/$file.part" "$out/$file"
  elif [ $required = yes ]; then
    cat "$out/download.log" >&2
    die "could not download $file"
  else
    rm -f "$out/$file.part"
    touch "$out/$file.missing"
    echo "-- $package: this mirror has no Debian patches ($file); building from the upstream sources as they are" >&2
  fi
  rm -f "$out/download.log"
done <<<"$uris"
[ -n "$dsc" ] || die "no .dsc for $package"

# Every upstream tarball must match the .dsc's SHA-256 list, even when it came from the cache.
awk '/^Checksums-Sha256:/ { on = 1; next } /^[^ ]/ { on = 0 } on && $3 ~ /\.orig\.tar\./ { print $1 "  " $3 }' \
  "$out/$dsc" >"$out/SHA256SUMS"
[ -s "$out/SHA256SUMS" ] || die "$dsc lists no upstream tarball"
(cd "$out" && sha256sum --quiet -c SHA256SUMS >&2) || die "an upstream tarball of $package does not match $dsc"
echo "$out"
