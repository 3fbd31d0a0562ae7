#!/usr/bin/env bash
# Prints a Linux build folder that holds the generated pictures and music (and whatever else is named),
# for the cross builds to take: $TAPSPRINT_HOST_BUILD when it has them, else one built in OUT_DIR/host.
# usage: scripts/host-assets.sh OUT_DIR JOBS [FILE...]   (FILE: a path inside the build folder, such as
# icons/hicolor; the game's data files, as src/formats/data_files.h names them, are always wanted)
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: host-assets.sh OUT_DIR JOBS [FILE...]" >&2; exit 2; }
out=$1 jobs=$2
shift 2
source_dir=$(cd "$(dirname "$0")/.." && pwd)
mapfile -t data_files < <(sed -n 's/^constexpr const char\* [A-Z_]*_PATH = "\([^"]*\)";.*/\1/p' \
  "$source_dir/src/formats/data_files.h")
[ ${#data_files[@]} -eq 5 ] || { echo "host-assets.sh: src/formats/data_files.h names ${#data_files[@]} data files, not 5" >&2; exit 1; }

host=${TAPSPRINT_HOST_BUILD:-}
for file in "${data_files[@]}" "$@"; do
  [ -n "$host" ] && [ -e "$host/$file" ] || host=""
done
if [ -z "$host" ]; then
  host=$out/host
  echo "-- generating the pictures and music with a Linux build in $host" >&2
  cmake -S "$source_dir" -B "$host" -DBUILD_TESTING=OFF >/dev/null
  cmake --build "$host" -j"$jobs" --target assets >/dev/null
fi
cd "$host" && pwd
