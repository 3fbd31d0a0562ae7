#!/usr/bin/env bash
# Builds the web site for the browser tests (once: later runs reuse what has not changed) and
# installs the pinned browser driver from package-lock.json with npm ci.
# usage: tests/web/setup_web.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source_dir=$2
cd "$source_dir"
TAPSPRINT_HOST_BUILD=$build TAPSPRINT_DOWNLOADS=$build/downloads scripts/build-web.sh "$build/web"

modules=$build/web-node
mkdir -p "$modules"
stamp=$(cat tests/web/package.json tests/web/package-lock.json | sha256sum | cut -c1-16)
if [ "$(cat "$modules/installed" 2>/dev/null)" != "$stamp" ]; then
  cp tests/web/package.json tests/web/package-lock.json "$modules/"
  (cd "$modules" && npm ci --ignore-scripts --no-audit --no-fund)
  echo "$stamp" >"$modules/installed"
fi
echo "web site and browser driver ready"
