# Modules that nobody here wrote, taken from Debian's game data packages, load and play through the game's music code.
set -euo pipefail
probe="$TAPSPRINT_BUILD/tests/module_probe"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
if ! apt-get download njam-data bomberclone-data >download.log 2>&1; then
  echo "FAIL: could not download njam-data and bomberclone-data:"; cat download.log; exit 1
fi
for deb in ./*.deb; do dpkg-deb -x "$deb" extracted; done
mapfile -t modules < <(find extracted -name '*.xm' | sort)
dali=$(printf '%s\n' "${modules[@]}" | grep -c '/dali\.xm$' || true)
[ "$dali" -eq 1 ] || { echo "FAIL: dali.xm not found in njam-data"; exit 1; }
[ "${#modules[@]}" -ge 3 ] || { echo "FAIL: expected bomberclone's modules too, found ${modules[*]}"; exit 1; }
failed=0
for module in "${modules[@]}"; do
  rm -rf play && mkdir -p play/xm && cp "$module" play/xm/bgmusic.xm
  if result=$("$probe" play 2>/dev/null); then
    echo "ok   $(basename "$module"): $result"
  else
    echo "FAIL $(basename "$module"): $result"; failed=1
  fi
done
exit $failed
