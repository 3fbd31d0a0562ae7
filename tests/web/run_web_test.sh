#!/usr/bin/env bash
# Runs one case of tests/web/web_test.js against the site tests/web/setup_web.sh built.
# usage: tests/web/run_web_test.sh BUILD_DIR CASE
set -euo pipefail
build=$1
case_name=$2
command -v chromium >/dev/null || { echo "chromium is missing (scripts/install-deps.sh test installs it)" >&2; exit 1; }
export NODE_PATH=$build/web-node/node_modules
export TAPSPRINT_WEB_SITE=$build/web/site
TAPSPRINT_WEB_ZIP=$(ls "$build"/web/tapsprint-*-web.zip)
export TAPSPRINT_WEB_ZIP
exec node --test --test-reporter=tap --test-name-pattern="^${case_name}\$" "$(dirname "$0")/web_test.js"
