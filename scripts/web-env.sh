# Sourced by scripts/web.sh and scripts/web-deps.sh: where the browser build's caches live
# and what Debian's Emscripten needs around it.
cache_root=${LUMBRIX_WEB_CACHE:-$HOME/.cache/lumbrix-web}
# Debian's compiler ships a frozen cache of its system libraries; a writable copy lets it
# build the variants the package lacks, offline.
export EM_CACHE=$cache_root/emcache-$(emcc --version | head -1 | sha256sum | cut -c1-12)
export EM_FROZEN_CACHE=0
if [ ! -e "$EM_CACHE/.seeded" ]; then
  mkdir -p "$EM_CACHE"
  cp -r /usr/share/emscripten/cache/. "$EM_CACHE/"
  touch "$EM_CACHE/.seeded"
fi
# The compiler's JavaScript tools need Debian's node modules (acorn) whichever node runs them.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
