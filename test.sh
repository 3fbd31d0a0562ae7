#!/usr/bin/env bash
# Installs what is missing, builds Tap Sprint with its tests (and its unit tests again with sanitizers) and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh test
# build-asan: AddressSanitizer + UndefinedBehaviorSanitizer; its unit tests (all it builds) run as the
# test asan.unit_tests of build.
cmake -S . -B build-asan -DBUILD_TESTING=ON -DTAPSPRINT_REQUIRE_TESTS=ON -DTAPSPRINT_SANITIZE=ON
cmake --build build-asan -j"$(nproc)" --target unit_tests
cmake -S . -B build -DBUILD_TESTING=ON -DTAPSPRINT_REQUIRE_TESTS=ON -DTAPSPRINT_ASAN_BUILD="$PWD/build-asan"
cmake --build build -j"$(nproc)"
cd build
# Independent tests run side by side, as many at once as the machine has cores; tests/CMakeLists.txt
# says what each one asks for and which ones must not overlap.
exec ctest --output-on-failure -j"$(nproc)"
