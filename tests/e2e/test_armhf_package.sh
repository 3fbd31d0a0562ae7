#!/usr/bin/env bash
# End-to-end: the armhf package (32-bit Raspberry Pi OS, ARMv7 and later), built, checked and played under qemu by pi_package.sh.
# labels: packaging cross
exec bash "$(dirname "$0")/pi_package.sh" "${1:-}" armhf
