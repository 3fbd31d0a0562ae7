#!/usr/bin/env bash
# Installs what is missing, builds Tap Sprint with its tests and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh test
cmake -S . -B build -DBUILD_TESTING=ON -DTAPSPRINT_REQUIRE_TESTS=ON
cmake --build build -j"$(nproc)"
cd build
exec ctest --output-on-failure
