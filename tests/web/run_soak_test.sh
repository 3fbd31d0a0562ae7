#!/usr/bin/env bash
# Runs tests/web/soak_test.js against the site tests/web/setup_web.sh built, in chromium, with a private
# PulseAudio server that records what the page plays. TAPSPRINT_WEB_SOAK_SECONDS sets the length
# (300 unless given; a stress run: TAPSPRINT_WEB_SOAK_SECONDS=1800 ctest -R web.soak).
# usage: tests/web/run_soak_test.sh BUILD_DIR
set -euo pipefail
build=$1
# shellcheck source-path=SCRIPTDIR source=../e2e/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/lib.sh" "$build"
for tool in chromium pulseaudio pactl parec; do
  command -v "$tool" >/dev/null || fail "missing $tool (scripts/install-deps.sh test installs it)"
done
seconds=${TAPSPRINT_WEB_SOAK_SECONDS:-300}
[[ $seconds =~ ^[0-9]+$ && $seconds -ge 150 ]] || fail "TAPSPRINT_WEB_SOAK_SECONDS is $seconds: 150 or more"
start_sound_server soak
export TAPSPRINT_PULSE_SINK=soak
export NODE_PATH=$build/web-node/node_modules
export TAPSPRINT_WEB_SITE=$build/web/site
status=0
"${FOREGROUND_PRIORITY[@]}" node "$(dirname "${BASH_SOURCE[0]}")/soak_test.js" "$seconds" || status=$?
exit "$status"
