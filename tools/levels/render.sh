#!/bin/sh
# Rebuilds docs/img/levels.png from the built catalogue. Run from the repository root after
# building the dev preset: tools/levels/render.sh [build dir]
set -eu
build="${1:-build/dev}"
cmake --build "$build" --target lumbrix-levels
mkdir -p docs/img
svg="$(mktemp --suffix=.svg)"
trap 'rm -f "$svg"' EXIT
"$build/tools/levels/lumbrix-levels" "$svg"
rsvg-convert "$svg" -o docs/img/levels.png
echo "wrote docs/img/levels.png"
