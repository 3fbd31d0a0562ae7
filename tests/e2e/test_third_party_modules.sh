# Modules that nobody here wrote, taken from Debian's game data packages, load and play through the game's music code.
# labels: audio
set -euo pipefail
probe="$TAPSPRINT_BUILD/tests/module_probe"
# shellcheck source=tests/support/debian_modules.sh
source "$(dirname "$0")/../support/debian_modules.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
listed=$(debian_modules) || { echo "FAIL: could not download ${DEBIAN_MODULE_PACKAGES[*]}"; exit 1; }
mapfile -t modules <<<"$listed"
dali=$(printf '%s\n' "${modules[@]}" | grep -c '/dali\.xm$' || true)
[ "$dali" -eq 1 ] || { echo "FAIL: dali.xm not found in njam-data"; exit 1; }
[ "${#modules[@]}" -ge 3 ] || { echo "FAIL: expected bomberclone's modules too, found ${modules[*]}"; exit 1; }
failed=0
for module in "${modules[@]}"; do
  rm -rf play && mkdir -p play/xm && cp "$module" play/xm/bgmusic.xm
  if result=$("$probe" play 2>probe.err) && ! grep -q 'music off' probe.err; then
    echo "ok   $(basename "$module"): $result"
  else
    echo "FAIL $(basename "$module"): $result $(grep 'music off' probe.err)"; failed=1
  fi
done
exit $failed
