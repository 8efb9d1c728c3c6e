#!/usr/bin/env bash
# Builds the libraries the browser build links (SDL2, SDL2_image, SDL2_mixer, libpng,
# libjpeg, pugixml, SQLite, zlib) with Emscripten from Debian's source packages, and copies
# rapidjson's headers beside them. Nothing comes from the net but apt.
#
#   scripts/web-deps.sh            prints the prefix they are installed in (built if needed)
#
# The prefix lives outside the build folder, under LUMBRIX_WEB_CACHE (default
# ~/.cache/lumbrix-web), named by a hash of this script, the compiler and the source
# package versions: a change to any of them builds a fresh prefix, an unchanged one is
# reused as it is. Progress goes to stderr; stdout is the prefix alone.
set -euo pipefail
. "$(dirname "$0")/web-env.sh"

SOURCES=(libsdl2 libsdl2-image libsdl2-mixer libpng1.6 libjpeg-turbo pugixml sqlite3 zlib)

sudo_if_needed() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# apt-get source needs deb-src lines; add Debian's own when none are configured.
have_deb_src() {
  apt-cache showsrc zlib 2>/dev/null | grep -q '^Version:'
}
if ! have_deb_src; then
  echo "web-deps: adding Debian's deb-src entries" >&2
  . /etc/os-release
  sudo_if_needed tee /etc/apt/sources.list.d/lumbrix-src.sources >/dev/null <<EOF
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: ${VERSION_CODENAME} ${VERSION_CODENAME}-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  sudo_if_needed apt-get update -qq
fi

versions=""
for s in "${SOURCES[@]}"; do
  v=$(apt-cache showsrc --only-source "$s" | sed -n 's/^Version: //p' | sort -V | tail -1)
  versions+="$s=$v;"
done
# One build at a time per cache: a second caller waits and then finds the prefix ready.
mkdir -p "$cache_root"
exec 9>"$cache_root/lock"
flock 9
key=$( (cat "$0" "$(dirname "$0")/web-env.sh"; emcc --version | head -1; echo "$versions") | sha256sum | cut -c1-16)
prefix=$cache_root/deps-$key
# Prefixes no checkout has used for a month are removed; this one is marked as used.
find "$cache_root" -mindepth 1 -maxdepth 1 -name 'deps-*' -mtime +30 -exec rm -rf {} +
if [ -e "$prefix/.complete" ]; then
  touch "$prefix"
  echo "$prefix"
  exit 0
fi

echo "web-deps: building into $prefix ($versions)" >&2
work=$(mktemp -d "$cache_root/work.XXXXXX")
trap 'rm -rf "$work"' EXIT
rm -rf "$prefix"
mkdir -p "$prefix"
jobs=$(nproc)

(
  cd "$work"
  # Newest version of each source package, Debian's patches applied.
  for s in "${SOURCES[@]}"; do
    v=$(apt-cache showsrc --only-source "$s" | sed -n 's/^Version: //p' | sort -V | tail -1)
    apt-get source -qq "$s=$v" >/dev/null 2>&1 || apt-get source -qq "$s=$v" >&2
  done
) >&2
src() { find "$work" -mindepth 1 -maxdepth 1 -type d -name "$1" | head -1; }

cmake_lib() {
  local dir=$1
  shift
  emcmake cmake -S "$dir" -B "$dir/build-web" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DBUILD_SHARED_LIBS=OFF "$@" >&2
  cmake --build "$dir/build-web" -j "$jobs" >&2
  cmake --install "$dir/build-web" >&2
}

# zlib's CMake file names Windows resources that Debian's tarball leaves out.
(
  cd "$(src 'zlib-*')"
  emconfigure ./configure --static --prefix="$prefix" >/dev/null
  emmake make -j "$jobs" install >/dev/null
) >&2
# Threads off: the page runs one thread, and SDL's emscripten audio needs none.
cmake_lib "$(src 'libsdl2-2*')" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
  -DSDL_THREADS=OFF -DSDL_PTHREADS=OFF
# Pictures through SDL_image's built-in decoder: PNG and JPEG are all the game reads.
cmake_lib "$(src 'libsdl2-image-*')" -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_VENDORED=OFF \
  -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF \
  -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_DEPS_SHARED=OFF
# Its installed package file asks for libjpeg and libpng even when the built-in decoder
# reads both; the library itself needs neither.
sed -i -e 's/^set(SDL2IMAGE_JPG \+ON)/set(SDL2IMAGE_JPG OFF)/' \
  -e 's/^set(SDL2IMAGE_PNG \+ON)/set(SDL2IMAGE_PNG OFF)/' "$prefix/lib/cmake/SDL2_image/SDL2_imageConfig.cmake"
# Music and effects are mp3: the built-in dr_mp3 decoder, nothing else.
cmake_lib "$(src 'libsdl2-mixer-*')" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF \
  -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_MP3=ON -DSDL2MIXER_MP3_DRMP3=ON \
  -DSDL2MIXER_MP3_MPG123=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF \
  -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVPACK=OFF -DSDL2MIXER_CMD=OFF
# The game finds SDL2_mixer with pkg-config, as on Debian; its CMake build writes no .pc file.
mixer_version=$(sed -n 's/^set(PACKAGE_VERSION "\(.*\)")/\1/p' \
  "$prefix/lib/cmake/SDL2_mixer/SDL2_mixerConfigVersion.cmake")
cat >"$prefix/lib/pkgconfig/SDL2_mixer.pc" <<EOF
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include
Name: SDL2_mixer
Description: mixer library for SDL, built for the browser page
Version: $mixer_version
Requires: sdl2
Libs: -L\${libdir} -lSDL2_mixer
Cflags: -I\${includedir}/SDL2
EOF
# The engine decodes pictures with libpng and libjpeg itself.
cmake_lib "$(src 'libpng1.6-*')" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
  -DPNG_EXECUTABLES=OFF -DPNG_HARDWARE_OPTIMIZATIONS=OFF -DZLIB_ROOT="$prefix"
# CMake cannot read type sizes out of a wasm test program; the page's are 32-bit.
cmake_lib "$(src 'libjpeg-turbo-*')" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF \
  -DWITH_TURBOJPEG=OFF -DWITH_JAVA=OFF -DCMAKE_INSTALL_LIBDIR="$prefix/lib" \
  -DHAVE_SIZE_T=TRUE -DSIZE_T=4 -DHAVE_UNSIGNED_LONG=TRUE -DUNSIGNED_LONG=4
cmake_lib "$(src 'pugixml-*')" -DPUGIXML_BUILD_TESTS=OFF

# SQLite's tree makes its one-file amalgamation with tclsh and host tools; that file is
# then compiled for the page on its own. No WAL: the page has no shared memory to map;
# the store falls back to a rollback journal.
sqlite=$(src 'sqlite3-*')
(
  cd "$sqlite"
  mkdir -p build-host
  cd build-host
  ../configure --disable-tcl >/dev/null
  make -j "$jobs" sqlite3.c >/dev/null
  emcc -O2 -c sqlite3.c -o sqlite3.o -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION \
    -DSQLITE_DEFAULT_MEMSTATUS=0 \
    -DSQLITE_OMIT_WAL
  emar rcs "$prefix/lib/libsqlite3.a" sqlite3.o
  cp sqlite3.h sqlite3ext.h "$prefix/include/"
) >&2

cp -r /usr/include/rapidjson "$prefix/include/"
touch "$prefix/.complete"
echo "$prefix"
