#!/usr/bin/env bash
# The game in a browser page: builds it with Emscripten (the libraries from Debian's source
# packages, built once and cached, see scripts/web-deps.sh) and serves it on 127.0.0.1.
#
#   scripts/web.sh                 build, then serve; prints the address to open
#   scripts/web.sh --build-only    build only (the page is in build/web/site)
#   scripts/web.sh --port N        serve on port N (default: any free port)
set -euo pipefail
cd "$(dirname "$0")/.."
build_only=0
port=0
while [ $# -gt 0 ]; do
  case $1 in
    --build-only) build_only=1 ;;
    --port) port=$2; shift ;;
    *) echo "web.sh: unknown option $1 (see the comment at the top)" >&2; exit 2 ;;
  esac
  shift
done

./scripts/setup.sh web
prefix=$(./scripts/web-deps.sh)
. scripts/web-env.sh
export PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig PKG_CONFIG_PATH=

build=build/web
# Configured every time (a second or two); afresh when the libraries' prefix has changed,
# so that nothing found in the old one is kept.
fresh=()
if [ "$(cat "$build/deps-prefix" 2>/dev/null)" != "$prefix" ]; then
  fresh=(--fresh)
fi
emcmake cmake "${fresh[@]}" -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DLUMBRIX_WERROR=ON >/dev/null
echo "$prefix" >"$build/deps-prefix"
cmake --build "$build" -j "$(nproc)"
echo "web.sh: the page is in $build/site"
[ "$build_only" -eq 1 ] && exit 0

exec python3 - "$build/site" "$port" <<'PY'
import functools, http.server, sys
site, port = sys.argv[1], int(sys.argv[2])
handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=site)
handler.func.extensions_map[".wasm"] = "application/wasm"
server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
print(f"web.sh: serving the game on http://127.0.0.1:{server.server_address[1]}/", flush=True)
try:
    server.serve_forever()
except KeyboardInterrupt:
    pass
PY
