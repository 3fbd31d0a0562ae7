# Modules that nobody here wrote, taken from Debian's game data packages, load and play through the game's music code.
# labels: audio
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"
# shellcheck source=tests/support/debian_modules.sh
source "$TAPSPRINT_SOURCE/tests/support/debian_modules.sh"
probe="$TAPSPRINT_BUILD/tests/module_probe"
[ -x "$probe" ] || fail "the build has no tests/module_probe"
cd "$E2E_WORK"
listed=$(debian_modules) || fail "could not download ${DEBIAN_MODULE_PACKAGES[*]}"
mapfile -t modules <<<"$listed"
dali=$(printf '%s\n' "${modules[@]}" | grep -c '/dali\.xm$' || true)
[ "$dali" -eq 1 ] || fail "dali.xm not found in njam-data"
[ "${#modules[@]}" -ge 3 ] || fail "expected bomberclone's modules too, found ${modules[*]}"
failed=0
for module in "${modules[@]}"; do
  rm -rf play && mkdir -p play/xm && cp "$module" play/xm/bgmusic.xm
  if result=$("$probe" play 2>probe.err) && ! grep -q 'music off' probe.err; then
    echo "ok   $(basename "$module"): $result"
  else
    echo "FAIL $(basename "$module"): $result $(grep 'music off' probe.err)"; failed=1
  fi
done
[ "$failed" -eq 0 ] || fail "a module did not play"
echo "PASS"
