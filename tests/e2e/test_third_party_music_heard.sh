# End-to-end: with each real module from Debian's game data packages as xm/bgmusic.xm, the game prints no refusal
# line and its music is heard.
#
# For each module: a folder holding the build's pictures, the module and a link to the game; the game in a private
# Xvfb with its sound recorded from a private PulseAudio null sink (audio_lib.sh); 5 s after the intro appears, Esc.
# The loudest 0.5 s window from 0.5 s to 5 s after the intro must be louder than the quietest the game's own tune
# allows (a module may open quietly), and stderr must hold no "music off" line.
# labels: audio
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
: "${TAPSPRINT_BUILD:?TAPSPRINT_BUILD must name the build folder}"
build=$(cd "$TAPSPRINT_BUILD" && pwd)
# shellcheck source=tests/support/debian_modules.sh
source "$here/../support/debian_modules.sh"

WINDOW_LEVEL=0.003  # least rms of the loudest 0.5 s window (the game's tune measures ~0.014-0.023)

work=$(mktemp -d "${TMPDIR:-/tmp}/tapsprint-modules.XXXXXX")
trap 'rm -rf "$work"' EXIT
listed=$(debian_modules) || { echo "FAIL: could not download ${DEBIAN_MODULE_PACKAGES[*]}"; exit 1; }
mapfile -t modules <<<"$listed"
[ "${#modules[@]}" -ge 7 ] || { echo "FAIL: expected 7 modules from ${DEBIAN_MODULE_PACKAGES[*]}, found ${#modules[@]}"; exit 1; }

failed=0
for module in "${modules[@]}"; do
  name=$(basename "$module")
  play="$work/play-${name%.xm}"
  mkdir -p "$play/xm"
  cp -r "$build/bmp" "$play/"
  cp "$module" "$play/xm/bgmusic.xm"
  ln -s "$build/tapsprint" "$play/tapsprint"
  # One private display, sound server and recording per module, ended when the subshell exits.
  if ! (
    TAPSPRINT_BUILD=$play
    # shellcheck source=tests/e2e/audio_lib.sh
    source "$here/audio_lib.sh"
    audio_setup
    audio_play_for 5
    ! grep 'music off' "$AUDIO_WORK/game.err" || audio_fail "the module was refused"
    LOUDEST=$(audio_tool rms "$AUDIO_WORK/rec.wav" "$(audio_sum "$AUDIO_T_PICTURE" 0.5)" "$(audio_sum "$AUDIO_T_PICTURE" 5)" 0.5 |
      awk '$2 != "gap" && $2 > m {m = $2} END {printf "%.4f", m + 0}')
    audio_above "$LOUDEST" "$WINDOW_LEVEL" || audio_fail "no music heard: the loudest 0.5 s window has rms $LOUDEST"
    echo "ok   $name: no refusal line; loudest 0.5 s window rms $LOUDEST"
  ); then
    echo "FAIL $name"
    failed=1
  fi
done
[ "$failed" -eq 0 ] && echo "PASS"
exit $failed
