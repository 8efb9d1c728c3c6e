#!/usr/bin/env bash
# Rebuilds every asset of the game (pictures, sprite sheet, layouts, sounds, contact sheet)
# from assets-src/ into assets/. Needs the Debian tools that scripts/setup.sh installs.
# usage: tools/assets/build.sh [--only images|layouts|sounds|sheet]...
set -euo pipefail
cd "$(dirname "$0")/../.."

# The scramble key lives in the engine; use the project's own tool so both always agree.
scramble=""
for dir in build/release build/dev build/asan; do
  if [ -x "$dir/tools/lumbrix-scramble" ]; then
    cmake --build "$dir" --target lumbrix-scramble >/dev/null
    scramble="$dir/tools/lumbrix-scramble"
    break
  fi
done
if [ -z "$scramble" ]; then
  echo "assets: building lumbrix-scramble (release preset)"
  cmake --preset release >/dev/null
  cmake --build --preset release --target lumbrix-scramble -j6 >/dev/null
  scramble=build/release/tools/lumbrix-scramble
fi

python3 tools/assets/build.py --scramble "$scramble" "$@"
echo "assets: done"
