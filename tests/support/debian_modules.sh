# Sourced by tests that need real XM modules nobody here wrote: they come from Debian's game data packages.
# debian_modules CACHE_DIR downloads the packages into CACHE_DIR (once; later calls reuse them),
# unpacks them and prints the path of every .xm module in them, one a line, sorted.
# Returns non-zero, with apt-get's output on standard error, if a package cannot be downloaded.
DEBIAN_MODULE_PACKAGES=(njam-data bomberclone-data)

debian_modules() {
  local cache=$1 package
  mkdir -p "$cache/debs" "$cache/extracted"
  for package in "${DEBIAN_MODULE_PACKAGES[@]}"; do
    compgen -G "$cache/debs/${package}_*.deb" >/dev/null && continue
    if ! (cd "$cache/debs" && apt-get download "$package") >"$cache/download.log" 2>&1; then
      cat "$cache/download.log" >&2
      return 1
    fi
  done
  for deb in "$cache"/debs/*.deb; do
    [ -e "$cache/extracted/$(basename "$deb").done" ] && continue
    dpkg-deb -x "$deb" "$cache/extracted/$(basename "$deb" .deb)" && touch "$cache/extracted/$(basename "$deb").done"
  done
  find "$cache/extracted" -name '*.xm' | sort
}
