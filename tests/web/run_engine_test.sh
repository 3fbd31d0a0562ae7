#!/usr/bin/env bash
# Runs one case of tests/web/engines_test.js (ENGINE.CASE) against the site tests/web/setup_web.sh
# built, with a private PulseAudio server for the page's sound and, for WebKit, a private Xvfb for
# its browser window.
# usage: tests/web/run_engine_test.sh BUILD_DIR ENGINE.CASE
set -euo pipefail
build=$1
case_name=$2
engine=${case_name%%.*}
# shellcheck source-path=SCRIPTDIR source=../e2e/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/lib.sh" "$build"
for tool in pulseaudio pactl parec; do
  command -v "$tool" >/dev/null || fail "missing $tool (scripts/install-deps.sh test installs it)"
done
case "$engine" in
  firefox)
    TAPSPRINT_FIREFOX=$(command -v firefox-esr) ||
      fail "firefox-esr is missing (scripts/install-deps.sh test installs it)"
    export TAPSPRINT_FIREFOX ;;
  webkit)
    TAPSPRINT_WEBKIT_DRIVER=$(command -v WebKitWebDriver) ||
      fail "WebKitWebDriver is missing (scripts/install-deps.sh test installs webkit2gtk-driver)"
    export TAPSPRINT_WEBKIT_DRIVER
    start_xvfb ;;
  *) fail "no engine $engine" ;;
esac
start_sound_server engine
export TAPSPRINT_PULSE_SINK=engine
export NODE_PATH=$build/web-node/node_modules
export TAPSPRINT_WEB_SITE=$build/web/site
status=0
node "$(dirname "${BASH_SOURCE[0]}")/engines_test.js" "$case_name" || status=$?
exit "$status"
