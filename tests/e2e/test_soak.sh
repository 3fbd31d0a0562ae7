# Three minutes of the real game under random real key events: no crash, no memory growth after the first race, whole walk-on traces.
# labels: stress
set -euo pipefail
# scripts/soak.sh is the toolkit's long session (it sources lib.sh); its first argument is the build folder.
exec "$(dirname "$0")/../../scripts/soak.sh" "${1:-$(dirname "$0")/../../build}" 180
