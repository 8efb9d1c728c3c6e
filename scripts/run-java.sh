#!/usr/bin/env bash
# Builds the game's native library and the Java host (release, without tests) and starts the
# game in the Java window. Extra arguments go to the host (--help lists them). Installs only
# what building and playing takes, with a JDK.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh java
cmake --preset play >/dev/null
cmake --build --preset play -j "$(nproc)" --target lumbrix_native lumbrix_host_jar
build=build/play/game
exec java -Djava.library.path="$PWD/$build" -Dlumbrix.assets="$PWD/assets" \
  -cp "$build/lumbrix-host.jar:$build/lumbrix-engine.jar" com.tarvolen.lumbrix.LumbrixActivity "$@"
