# Sourced by scripts that run the real game unattended: a private Xvfb and a silent sound device.
# start_silent_display WORK_DIR starts Xvfb (its pid in xvfb_pid, for the caller's cleanup) and
# exports DISPLAY, and points ALSA's default device at its null device, so the music code
# really streams without a sound card. Returns non-zero, with a message, if Xvfb does not start.
start_silent_display() {
  local work=$1
  Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || { echo "Xvfb did not start: $(cat "$work/xvfb.log")"; return 1; }
  export DISPLAY=:$(head -n 1 "$work/display")
  mkdir -p "$work/config/alsa"
  echo 'pcm.!default { type null }' >"$work/config/alsa/asoundrc"
  export XDG_CONFIG_HOME="$work/config"
}
