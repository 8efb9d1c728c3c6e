#!/usr/bin/env bash
# Makes the .deb of a build tree, checks it with lintian (no error and no warning), unpacks it
# into a temporary folder as a player's system would lay it out, and plays a level with the
# unpacked game: its dependencies must be the runtime libraries, its desktop files must
# validate, and the binary must find its assets beside it (a binary outside its build tree
# has no other place to look).
# usage: deb_test.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/lumbrix-deb-XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() {
  echo "deb test: $*" >&2
  exit 1
}

cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.txt" || {
  cat "$work/cpack.txt"
  fail "cpack failed"
}
debs=("$work"/out/lumbrix_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "no single .deb in $work/out"
deb=${debs[0]}

depends=$(dpkg-deb -f "$deb" Depends)
for lib in libsdl2-2.0-0 libsdl2-image-2.0-0 libsdl2-mixer-2.0-0 libsqlite3-0 libcurl4 zlib1g \
  libpugixml1v5 libstdc++6 libc6; do
  [[ ",$depends," == *", $lib ("* || ",$depends," == *",$lib ("* ]] || fail "Depends lacks $lib: $depends"
done
[[ $depends != *-dev* ]] || fail "Depends names a development package: $depends"

command -v lintian >/dev/null || fail "lintian is not installed (scripts/setup.sh installs it)"
lintian --fail-on error,warning "$deb" >"$work/lintian.txt" 2>&1 ||
  { cat "$work/lintian.txt"; fail "lintian finds fault with the package"; }

root=$work/root
dpkg-deb -x "$deb" "$root"
id=com.tarvolen.lumbrix
for f in usr/games/lumbrix usr/share/lumbrix/dy_sy.json usr/share/lumbrix/icon/lumbrix.png \
  usr/share/applications/$id.desktop usr/share/metainfo/$id.metainfo.xml \
  usr/share/icons/hicolor/scalable/apps/$id.svg usr/share/doc/lumbrix/copyright \
  usr/share/doc/lumbrix/changelog.gz usr/share/man/man6/lumbrix.6.gz; do
  [ -f "$root/$f" ] || fail "the package has no $f"
done
# The manual page says what --help says: every option of the one is in the other.
for option in $("$root/usr/games/lumbrix" --help | grep -o '^  --[a-z-]*'); do
  zcat "$root/usr/share/man/man6/lumbrix.6.gz" | grep -qF ".B ${option//-/\\-}" ||
    fail "the manual page lacks $option"
done
for size in 16 24 32 48 64 128 256 512; do
  icon=$root/usr/share/icons/hicolor/${size}x$size/apps/$id.png
  [ "$(identify -format %wx%h "$icon")" = "${size}x$size" ] || fail "icon $icon is not ${size}x$size"
done
desktop-file-validate "$root/usr/share/applications/$id.desktop"
appstreamcli validate --no-net --pedantic "$root/usr/share/metainfo/$id.metainfo.xml" >"$work/appstream.txt" ||
  { cat "$work/appstream.txt"; fail "the metainfo does not validate"; }

# From the home screen into the first battle; the bot wins it and the victory screen stores
# the progress.
cd "$work"
printf 'wait 0.5\ntap #101\nwait 40\nshot end.png\n' >script.txt
"$root/usr/games/lumbrix" --headless --autoplay --data-dir data --script script.txt --trace trace.txt ||
  fail "the unpacked game failed (exit $?): $(cat data/log.txt)"
grep -q "^scene replaced transition=turnofftiles" trace.txt || fail "the battle did not end: $(cat trace.txt)"
"$root/usr/games/lumbrix" --data-dir data --print-settings | grep -qx "data_lvl=1" ||
  fail "the won level was not stored"
[ "$(identify -format %wx%h end.png)" = 960x540 ] || fail "no screenshot of the end"
echo "deb test: $(basename "$deb") ($(du -k "$deb" | cut -f1) kB) installs and plays"
