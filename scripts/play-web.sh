#!/usr/bin/env bash
# Builds Tap Sprint's web page and serves it on this machine (127.0.0.1 only) for a browser to play.
# usage: scripts/play-web.sh [OUT_DIR] [--port N]   (OUT_DIR: build-web; the page is OUT_DIR/site;
#        the port: a free one unless --port names it)
# Prints the address and opens the desktop's browser on it where there is one; Ctrl+C stops it.
# TAPSPRINT_NO_BUILD=1 serves OUT_DIR/site as it is, without building it first.
set -euo pipefail
cd "$(dirname "$0")/.."
out=build-web
port=0
while [ $# -gt 0 ]; do
  case "$1" in
    --port) [ $# -ge 2 ] || { echo "play-web.sh: --port needs a number" >&2; exit 2; }
            port=$2; shift 2 ;;
    --port=*) port=${1#--port=}; shift ;;
    -*) echo "usage: scripts/play-web.sh [OUT_DIR] [--port N]" >&2; exit 2 ;;
    *) out=$1; shift ;;
  esac
done
case "$port" in
  ''|*[!0-9]*) echo "play-web.sh: the port must be a number, not '$port'" >&2; exit 2 ;;
esac
if [ "${TAPSPRINT_NO_BUILD:-}" != 1 ]; then
  scripts/install-deps.sh web
  scripts/build-web.sh "$out"
fi
[ -f "$out/site/index.html" ] || { echo "play-web.sh: $out/site has no index.html" >&2; exit 1; }
exec python3 - "$out/site" "$port" <<'PY'
import http.server, os, shutil, signal, subprocess, sys

site, port = sys.argv[1], int(sys.argv[2])

class SiteHandler(http.server.SimpleHTTPRequestHandler):
    # The program is WebAssembly, which browsers compile as it streams in only under its own type.
    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map,
                          **{".wasm": "application/wasm", ".js": "text/javascript"})

    def __init__(self, *args, **kwargs):
        super().__init__(*args, directory=site, **kwargs)

    def log_message(self, format, *args):
        pass

try:
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), SiteHandler)
except OSError as error:
    sys.exit("play-web.sh: cannot serve on port %d: %s" % (port, error.strerror))
address = "http://127.0.0.1:%d/" % server.server_address[1]
print("Tap Sprint is at %s (Ctrl+C stops it)" % address, flush=True)
opener = shutil.which("xdg-open")
if opener and (os.environ.get("DISPLAY") or os.environ.get("WAYLAND_DISPLAY")):
    subprocess.Popen([opener, address], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
# Ctrl+C stops it even where it was started with interrupts ignored; so does a plain kill.
signal.signal(signal.SIGINT, signal.default_int_handler)
signal.signal(signal.SIGTERM, signal.default_int_handler)
try:
    server.serve_forever()
except KeyboardInterrupt:
    print("Stopped serving Tap Sprint.", flush=True)
PY
