#!/usr/bin/env bash
# Builds the game (release, without tests) and starts it in a window. Extra arguments go to
# the game. Installs only what building and playing takes; scripts/test.sh installs the rest.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh play
cmake --preset play >/dev/null
cmake --build --preset play -j "$(nproc)" --target lumbrix
exec ./build/play/game/lumbrix "$@"
