#!/usr/bin/env bash
# Prints a Linux build folder that holds the generated pictures and music (and whatever else is named),
# for the cross builds to take: $TAPSPRINT_HOST_BUILD when it has them, else one built in OUT_DIR/host.
# usage: scripts/host-assets.sh OUT_DIR JOBS FILE...   (FILE: a path inside the build folder, such as bmp/intro.bmp)
set -euo pipefail
[ $# -ge 3 ] || { echo "usage: host-assets.sh OUT_DIR JOBS FILE..." >&2; exit 2; }
out=$1 jobs=$2
shift 2
source_dir=$(cd "$(dirname "$0")/.." && pwd)

host=${TAPSPRINT_HOST_BUILD:-}
for file in "$@"; do
  [ -n "$host" ] && [ -e "$host/$file" ] || host=""
done
if [ -z "$host" ]; then
  host=$out/host
  echo "-- generating the pictures and music with a Linux build in $host" >&2
  cmake -S "$source_dir" -B "$host" -DBUILD_TESTING=OFF >/dev/null
  cmake --build "$host" -j"$jobs" --target assets >/dev/null
fi
cd "$host" && pwd
