#!/usr/bin/env bash
# The browser's libraries are reused only while the key of scripts/build-libraries.sh stays the same,
# so the key must change with every configuration header of the port: one changed, added or renamed
# under src/platform/web/allegro/include gets a new key (libraries built again, never stale ones).
# usage: tests/web/library_key.sh BUILD_DIR SOURCE_DIR   (after web.setup, whose downloads it reuses)
set -euo pipefail
build=$1
source_dir=$2
[ -s "$build/downloads/sources/apt/updated" ] || { echo "no source index in $build/downloads: web.setup reads it first"; exit 1; }
command -v emcc >/dev/null || { echo "no emcc here (scripts/install-deps.sh test installs it)"; exit 77; }
work=$(mktemp -d "$build/library-key.XXXXXX")
trap 'rm -rf "$work"' EXIT

# A copy of what the script reads, so that its headers can be changed.
tree=$work/tree
port=src/platform/web/allegro
mkdir -p "$tree/src/platform/web"
cp -r "$source_dir/CMakeLists.txt" "$source_dir/cmake" "$source_dir/scripts" "$tree/"
key() {
  (cd "$tree" && TAPSPRINT_DOWNLOADS=$build/downloads scripts/build-libraries.sh --print-key web "$work/cache")
}
fresh_port() {
  rm -rf "${tree:?}/$port"
  cp -r "$source_dir/$port" "$tree/$port"
}

fresh_port
base=$(key)
[[ $base =~ ^[0-9a-f]{16}$ ]] || { echo "the key is not 16 hex digits: '$base'"; exit 1; }
[ "$(key)" = "$base" ] || { echo "the same files give another key"; exit 1; }
[ -z "$(ls "$work/cache")" ] || { echo "--print-key built something: $(ls "$work/cache")"; exit 1; }

# Each case: what is done to the port's headers in a fresh copy.
cases=(
  "a changed header|echo '/* changed */' >>include/allegro/platform/alplatf.h"
  "a header added beside them|echo '#define EXTRA 1' >include/allegro/platform/alextra.h"
  "a header added in another folder|mkdir -p include/allegro/internal && echo '#define EXTRA 1' >include/allegro/internal/alextra.h"
  "a renamed header|mv include/allegro/platform/alunixac.h include/allegro/platform/alunixac2.h"
)
failed=0
for entry in "${cases[@]}"; do
  name=${entry%%|*}
  fresh_port
  (cd "$tree/$port" && eval "${entry#*|}")
  if [ "$(key)" = "$base" ]; then
    echo "FAIL: $name keeps the key $base: the stale libraries would be reused"
    failed=1
  else
    echo "ok: $name gets a new key"
  fi
done
exit $failed
