# Shared by the tests of the packages for other Debian architectures: builds one with
# shellcheck shell=bash
# scripts/build-debian-arch.sh and checks what is the same on every architecture. Sourced after lib.sh.
# The sysroots are cached in the build folder (or TAPSPRINT_DEBIAN_ARCH_CACHE), so only the first run
# downloads them.

for tool in dpkg-buildpackage dpkg-deb lintian cmp git; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps.sh test installs it)"
done
: "${TAPSPRINT_SOURCE:?TAPSPRINT_SOURCE must name the source folder}"
export TAPSPRINT_DEBIAN_ARCH_CACHE=${TAPSPRINT_DEBIAN_ARCH_CACHE:-$TAPSPRINT_BUILD/debian-arch-cache}

# build_arch_package ARCH: builds the package into $TAPSPRINT_BUILD/debian-ARCH with its unit tests run
# under qemu, and sets ARCH_OUT, ARCH_DEB (the .deb) and ARCH_ROOT (the .deb unpacked). Under ctest the
# build is the fixture test e2e.debian_ARCH_build, which builds with two jobs while the checks and the
# game here need one (DEBIAN_ARCH_PREBUILT=1): then its package is taken as it is.
build_arch_package() {
  local arch=$1 version started
  version=$(dpkg-parsechangelog -l "$TAPSPRINT_SOURCE/debian/changelog" -S Version)
  ARCH_OUT=$TAPSPRINT_BUILD/debian-$arch
  ARCH_DEB=$ARCH_OUT/tapsprint_${version}_$arch.deb
  if [ "${DEBIAN_ARCH_PREBUILT:-0}" = 1 ] && [ -f "$ARCH_DEB" ]; then
    note "the $arch package is the fixture's, in $ARCH_OUT"
  else
    started=$(now_ms)
    (cd "$TAPSPRINT_SOURCE" && scripts/build-debian-arch.sh "$arch" "$ARCH_OUT") >"$E2E_WORK/build-$arch.log" 2>&1 ||
      fail "scripts/build-debian-arch.sh $arch: $(tail -n 40 "$E2E_WORK/build-$arch.log")"
    note "$(grep -- '^-- ' "$E2E_WORK/build-$arch.log" | tr '\n' ' ')"
    note "$arch package built in $((($(now_ms) - started) / 1000)) s"
  fi
  [ -f "$ARCH_DEB" ] || fail "no $(basename "$ARCH_DEB") in $ARCH_OUT"
  [ "$(dpkg-deb -f "$ARCH_DEB" Architecture)" = "$arch" ] || fail "$(basename "$ARCH_DEB") is not for $arch"
  grep -q 'liballegro4' <<<"$(dpkg-deb -f "$ARCH_DEB" Depends)" || fail "the dependencies were not computed from the $arch program"
  ARCH_ROOT=$E2E_WORK/root-$arch
  dpkg-deb -x "$ARCH_DEB" "$ARCH_ROOT"
  file "$ARCH_ROOT/usr/lib/games/tapsprint/tapsprint" >"$E2E_WORK/file-$arch.txt"
  note "$(cut -d: -f2- "$E2E_WORK/file-$arch.txt")"
}

# The unit tests ran, all of them, for that architecture: the test programs are that architecture's
# and they ran under qemu (dpkg-buildpackage runs the tests as it does on amd64).
expect_unit_tests_passed() {
  local log=$ARCH_OUT/build.log
  grep -q '^100% tests passed, 0 tests failed out of [1-9]' "$log" || fail "the unit tests did not all pass: $(grep 'tests passed' "$log")"
  grep -q -- "-DCMAKE_SYSTEM_PROCESSOR=$1" "$log" || fail "the build was not configured for a $1 processor"
  note "$(grep '^100% tests passed' "$log")"
}

# expect_suites_passed SUITE...: each named suite of unit tests ran in the package's build and passed
# (a suite's name begins the test's, as BmpCheck does BmpCheck.DefectiveFilesGetAClearReason).
expect_suites_passed() {
  local suite
  for suite in "$@"; do
    grep -q "Test *#[0-9]*: ${suite}[A-Za-z]*\.[A-Za-z]* .* Passed" "$ARCH_OUT/build.log" ||
      fail "no $suite test ran and passed: $(grep -o 'Test *#[0-9]*: [A-Za-z]*' "$ARCH_OUT/build.log" | sort -u | head -n 20)"
  done
}

# The pictures and music the package's asset generator made, run under qemu, are byte for byte those
# of this machine's build: the generator's writers and readers do not depend on the byte order.
expect_same_assets() {
  local file
  for file in bmp/intro.bmp bmp/title.bmp bmp/background.bmp bmp/spritesheet.bmp xm/bgmusic.xm; do
    cmp -s "$TAPSPRINT_BUILD/$file" "$ARCH_ROOT/usr/share/games/tapsprint/$file" ||
      fail "the $1 package's $file differs from this machine's build: $(cmp "$TAPSPRINT_BUILD/$file" "$ARCH_ROOT/usr/share/games/tapsprint/$file" || true)"
  done
}

# Lintian accepts the binary packages as it accepts this machine's: no errors, no warnings.
expect_lintian_clean() {
  lintian --pedantic --display-info --fail-on error,warning "$ARCH_OUT"/tapsprint_*_"$1".changes >"$E2E_WORK/lintian-$1.txt" 2>&1 ||
    fail "lintian found problems in the $1 packages: $(cat "$E2E_WORK/lintian-$1.txt")"
}
