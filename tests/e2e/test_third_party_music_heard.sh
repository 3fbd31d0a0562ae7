# End-to-end: with each real module from Debian's game data packages as xm/bgmusic.xm, the game prints no refusal
# line and its music is heard.
#
# For each module: a folder holding the build's pictures and the module; the game there in a private
# Xvfb with its sound recorded from a private PulseAudio null sink (audio_lib.sh); 5 s after the intro appears, Esc.
# The loudest 0.5 s window from 0.5 s to 5 s after the intro must be louder than the quietest the game's own tune
# allows (a module may open quietly), and stderr must hold no "music off" line. A quiet module on a recording
# full of dropouts is recorded again (audio_attempts).
# labels: audio
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=audio_lib.sh
source "$(dirname "$0")/audio_lib.sh"
# shellcheck source=tests/support/debian_modules.sh
source "$TAPSPRINT_SOURCE/tests/support/debian_modules.sh"

WINDOW_LEVEL=0.003  # least rms of the loudest 0.5 s window (the game's tune measures ~0.014-0.023)

listed=$(debian_modules) || fail "could not download ${DEBIAN_MODULE_PACKAGES[*]}"
mapfile -t modules <<<"$listed"
[ "${#modules[@]}" -ge 7 ] || fail "expected 7 modules from ${DEBIAN_MODULE_PACKAGES[*]}, found ${#modules[@]}"

# heard NAME: the game plays AUDIO_DIR's module, refuses nothing, and it is heard.
heard() {
  audio_setup
  audio_play_for 5
  ! grep 'music off' "$GAME_ERR" || fail "$1: the module was refused"
  local from to loudest
  from=$(audio_sum "$AUDIO_T_PICTURE" 0.5) to=$(audio_sum "$AUDIO_T_PICTURE" 5)
  loudest=$(audio_tool rms "$AUDIO_WORK/rec.wav" "$from" "$to" 0.5 | awk '$2 != "gap" && $2 > m {m = $2} END {printf "%.4f", m + 0}')
  audio_above "$loudest" "$WINDOW_LEVEL" ||
    audio_wrong "$AUDIO_WORK/rec.wav" "$from" "$to" "$1: no music heard: the loudest 0.5 s window has rms $loudest"
  echo "ok   $1: no refusal line; loudest 0.5 s window rms $loudest"
}

# Every module is tried, each with its own display, sound server and recording; the failures are
# listed at the end. A module whose every recording was starved is skipped, not failed.
failed=() skipped=()
for module in "${modules[@]}"; do
  name=$(basename "$module")
  AUDIO_DIR=$(scratch_copy)
  cp "$module" "$AUDIO_DIR/xm/bgmusic.xm"
  (audio_attempts heard "$name") &
  status=0
  wait $! || status=$?
  case $status in
    0) ;;
    "$SKIPPED") skipped+=("$name") ;;
    *) failed+=("$name") ;;
  esac
  rm -rf "$AUDIO_DIR"
done
((${#failed[@]} == 0)) || fail "modules not heard: ${failed[*]}"
((${#skipped[@]} < ${#modules[@]})) || skip "every module's recordings were starved of CPU time"
((${#skipped[@]} == 0)) || note "not judged (every recording starved): ${skipped[*]}"
echo "PASS"
