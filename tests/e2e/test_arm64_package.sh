#!/usr/bin/env bash
# End-to-end: the arm64 package (64-bit Raspberry Pi OS, Pi 3 and later), built, checked and played under qemu by pi_package.sh.
# labels: packaging cross
exec bash "$(dirname "$0")/pi_package.sh" "${1:-}" arm64
