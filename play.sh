#!/usr/bin/env bash
# Installs what is missing, builds Tap Sprint and starts it.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh game
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
cmake --build build -j"$(nproc)"
cd build
exec ./tapsprint
