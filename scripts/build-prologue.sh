# The start both builds of other platforms share; sourced by scripts/build-web.sh and build-windows.sh.
# usage: source scripts/build-prologue.sh NAME MARKER CACHE_VARIABLE OUT_DIR TOOL...
#   NAME     the script's name in its messages
#   MARKER   a file only the repository root has, relative to it
#   CACHE_VARIABLE  the variable that may name another folder for the libraries (default OUT_DIR/deps)
#   OUT_DIR  the output folder, made if missing
#   TOOL     the programs the script runs, each of which must be installed
# Leaves: die, seconds_since, source_dir (the repository root), out, cache (both absolute), jobs,
# started; exports TAPSPRINT_DOWNLOADS (Debian's source packages, default OUT_DIR/downloads) and
# TAPSPRINT_JOBS (default: the cores) for scripts/build-libraries.sh.
prologue_name=$1
die() { echo "$prologue_name: $*" >&2; exit 1; }
if [ ! -f CMakeLists.txt ] || [ ! -f "$2" ]; then
  die "run me from the repository root"
fi
source_dir=$PWD
mkdir -p "$4"
out=$(cd "$4" && pwd)
cache=${!3:-$out/deps}
mkdir -p "$cache"
cache=$(cd "$cache" && pwd)
# Debian's source packages: the test build folder's download cache when the tests run this.
export TAPSPRINT_DOWNLOADS=${TAPSPRINT_DOWNLOADS:-$out/downloads}
export TAPSPRINT_JOBS=${TAPSPRINT_JOBS:-$(nproc)}
jobs=$TAPSPRINT_JOBS

for tool in "${@:5}"; do
  command -v "$tool" >/dev/null || die "missing $tool (scripts/install-deps.sh test installs it)"
done

seconds_since() { echo $((SECONDS - $1)); }
started=$SECONDS
