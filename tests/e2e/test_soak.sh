#!/usr/bin/env bash
# A short session of the real game under random real key events: no crash, no memory growth after the first race, whole walk-on traces.
# labels: stress
# One minute and at least two races here (TAPSPRINT_SOAK_SECONDS sets another length, up to half an
# hour under ctest); a stress run by hand: tests/e2e/soak.sh build 1800.
set -euo pipefail
# soak.sh is the toolkit's long session (it sources lib.sh); its first argument is the build folder.
exec "$(dirname "$0")/soak.sh" "${1:-$(dirname "$0")/../../build}" "${TAPSPRINT_SOAK_SECONDS:-60}"
