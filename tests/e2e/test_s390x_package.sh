#!/usr/bin/env bash
# End-to-end: the s390x package, cross-built with its unit tests run under qemu: on a big-endian machine the
# picture and module checks, the module player and the asset generator's little-endian readers and writers all
# pass, the generator writes byte for byte this machine's pictures and music, and lintian accepts the package.
# labels: packaging cross
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"
# shellcheck source-path=SCRIPTDIR source=debian_arch_lib.sh
source "$(dirname "$0")/debian_arch_lib.sh"

require_generated_files
build_arch_package s390x
expect_unit_tests_passed s390x
expect_suites_passed BmpCheck XmCheck Pictures PicturePixelMaps MusicModule MusicScore
expect_same_assets s390x
expect_lintian_clean s390x
grep -q 'MSB .*IBM S/390' "$E2E_WORK/file-s390x.txt" || fail "the packaged program is not a big-endian s390x one: $(cat "$E2E_WORK/file-s390x.txt")"
note "the package: $(stat -c %s "$ARCH_DEB") bytes"
echo "PASS"
