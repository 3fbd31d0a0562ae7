#!/usr/bin/env bash
# Builds Tap Sprint's web page and serves it on this machine (127.0.0.1 only) for a browser to play.
# usage: scripts/play-web.sh [OUT_DIR]     (OUT_DIR: build-web; the page is OUT_DIR/site)
# Prints the address and opens the desktop's browser on it where there is one; Ctrl+C stops it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh web
scripts/build-web.sh "${1:-build-web}"
exec python3 - "${1:-build-web}/site" <<'PY'
import functools, http.server, shutil, subprocess, sys

site = sys.argv[1]
handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=site)
handler.extensions_map[".wasm"] = "application/wasm"
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
address = "http://127.0.0.1:%d/" % server.server_address[1]
print("Tap Sprint is at %s (Ctrl+C stops it)" % address, flush=True)
opener = shutil.which("xdg-open")
if opener:
    subprocess.Popen([opener, address], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
try:
    server.serve_forever()
except KeyboardInterrupt:
    pass
PY
