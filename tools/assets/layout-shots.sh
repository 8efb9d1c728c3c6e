#!/usr/bin/env bash
# Draws every screen with the engine, offscreen, and keeps the pictures in docs/img/layouts/:
# each screen at 960 x 540, and the home screen also at 720 (4:3) and 1080 (2:1) wide.
set -euo pipefail
cd "$(dirname "$0")/../.."

preset=dev
[ -d build/dev ] || { [ -d build/release ] && preset=release; }
[ -d "build/$preset" ] || cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" --target assets_test -j6 >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LUMBRIX_LAYOUT_SHOTS="$work" \
  "build/$preset/game/tests/assets/assets_test" --gtest_filter='LayoutShots.*' >/dev/null

out=docs/img/layouts
rm -rf "$out"
mkdir -p "$out"
for f in "$work"/*-960.png "$work"/home-720.png "$work"/home-1080.png; do
  case "$(basename "$f")" in empty-*|battle-bar-alone-*|small-pen-*) continue ;; esac
  convert "$f" -strip -define png:exclude-chunks=date,time "$out/$(basename "$f")"
done
ls "$out"
