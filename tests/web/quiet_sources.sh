#!/usr/bin/env bash
# A mirror without a library's Debian tarball is an expected case: fetching its sources prints no
# error lines, only one line of ours saying that the upstream sources are used.
# usage: tests/web/quiet_sources.sh BUILD_DIR SOURCE_DIR   (after web.setup, whose source index it reuses)
set -euo pipefail
build=$1
source_dir=$2
index=$build/downloads/sources/apt
[ -s "$index/updated" ] || { echo "no source index in $index: web.setup reads it first"; exit 1; }
work=$(mktemp -d "$build/quiet-sources.XXXXXX")
trap 'rm -rf "$work"' EXIT
# The index only, so that every file of the package is fetched again as on a first build.
cp -r "$index" "$work/apt"
"$source_dir/scripts/fetch-debian-source.sh" libdumb "$work" >"$work/stdout" 2>"$work/stderr" ||
  { cat "$work/stderr"; echo "fetching libdumb failed"; exit 1; }
cat "$work/stderr"
if ! ls "$work"/libdumb/*.debian.tar.*.missing >/dev/null 2>&1; then
  echo "this mirror has libdumb's Debian tarball: the case cannot arise here"
  exit 77
fi
if grep -E '^(E|W|Err|Ign):|404|Failed|failed' "$work/stderr"; then
  echo "error lines above, for an expected case"
  exit 1
fi
[ "$(grep -c 'upstream sources' "$work/stderr")" = 1 ] || { echo "no one line saying the upstream sources are used"; exit 1; }
[ "$(wc -l <"$work/stderr")" = 1 ] || { echo "more than that one line"; exit 1; }
echo "quiet: $(cat "$work/stderr")"
