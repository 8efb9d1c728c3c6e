#!/usr/bin/env bash
# Installs the Debian packages the project needs.
# usage: setup.sh          everything: the game, its tests, packaging checks and asset tools,
#                          the browser build and the browser its test drives
#        setup.sh play     only what building and playing the game takes
#        setup.sh window   the X tools tools/desktop/window-check.sh drives a window with
#        setup.sh web      only what building the browser build takes (scripts/web.sh)
set -euo pipefail

PLAY=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libmpg123-dev libpng-dev libjpeg-dev
  libpugixml-dev rapidjson-dev libsqlite3-dev libcurl4-openssl-dev zlib1g-dev
  file # cpack's .deb generator reads the binaries' dependencies with it
)
DEVELOP=(
  git sqlite3
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  ccache clang libclang-rt-14-dev clang-tidy clang-format
  default-jdk
  xvfb xauth python3 xdotool openbox
  librsvg2-bin sox libsox-fmt-mp3 lame fonts-dejavu-core imagemagick
  desktop-file-utils appstream lintian
)
WINDOW=(xvfb xauth openbox xdotool x11-utils wmctrl imagemagick)
# The Java window (scripts/run-java.sh): a JDK with AWT, not only the headless one.
JAVA=(default-jdk)
# The browser build: the compiler, and what builds its libraries from Debian's sources.
WEB=(emscripten dpkg-dev tcl)
BROWSER=(chromium)

case "${1:-all}" in
  play) PACKAGES=("${PLAY[@]}") ;;
  java) PACKAGES=("${PLAY[@]}" "${JAVA[@]}") ;;
  all) PACKAGES=("${PLAY[@]}" "${DEVELOP[@]}" "${WEB[@]}" "${BROWSER[@]}") ;;
  window) PACKAGES=("${WINDOW[@]}") ;;
  web) PACKAGES=("${PLAY[@]}" "${WEB[@]}") ;;
  *)
    echo "usage: $0 [play|java|window|web]" >&2
    exit 2
    ;;
esac

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all packages present"
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then
    SUDO=sudo
  else
    echo "setup: these Debian packages are missing: ${missing[*]}" >&2
    echo "setup: run this script as root (or install sudo) so that apt-get can install them" >&2
    exit 1
  fi
else
  SUDO=
fi

echo "setup: installing ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
