# Sourced by tests that need real XM modules nobody here wrote: they come from Debian's game data packages.
# debian_modules [CACHE_DIR] downloads the packages into CACHE_DIR (default: the build folder's download
# cache, $TAPSPRINT_DOWNLOADS/debian-modules) once, unpacks them and prints the path of every .xm module
# in them, one a line, sorted; later calls, also from tests running at the same time, reuse them.
# Returns non-zero, with apt-get's output on standard error, if a package cannot be downloaded.
DEBIAN_MODULE_PACKAGES=(njam-data bomberclone-data)

debian_modules() {
  local cache=${1:-${TAPSPRINT_DOWNLOADS:?TAPSPRINT_DOWNLOADS must name the download cache}/debian-modules}
  mkdir -p "$cache/debs" "$cache/extracted"
  (
    flock 9
    local package deb
    for package in "${DEBIAN_MODULE_PACKAGES[@]}"; do
      compgen -G "$cache/debs/${package}_*.deb" >/dev/null && continue
      if ! (cd "$cache/debs" && apt-get download "$package") >"$cache/download.log" 2>&1; then
        cat "$cache/download.log" >&2
        exit 1
      fi
    done
    for deb in "$cache"/debs/*.deb; do
      [ -e "$cache/extracted/$(basename "$deb").done" ] && continue
      dpkg-deb -x "$deb" "$cache/extracted/$(basename "$deb" .deb)" && touch "$cache/extracted/$(basename "$deb").done"
    done
  ) 9>"$cache/lock" || return 1
  find "$cache/extracted" -name '*.xm' | sort
}
