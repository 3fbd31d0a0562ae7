# Three minutes of the real game under random real key events: no crash, no memory growth after the first race, whole walk-on traces.
# labels: stress
set -euo pipefail
source_dir=${TAPSPRINT_SOURCE:-$(cd "$(dirname "$0")/../.." && pwd)}
exec "$source_dir/scripts/soak.sh" 180
