#!/usr/bin/env bash
# Takes a picture of every screen at 16:9, 2:1 and 4:3 into docs/img/screens/, by running the
# headless game on scripts. Usage: game/tests/screens/screenshots.sh [path/to/lumbrix]
set -euo pipefail
root="$(cd "$(dirname "$0")/../../.." && pwd)"
game="${1:-$root/build/dev/game/lumbrix}"
out="$root/docs/img/screens"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

# run SIZE PROGRESS SCRIPT...: one launch in a fresh data directory; PROGRESS -1 is a first launch.
run() {
    local size="$1" progress="$2"
    shift 2
    local dir
    dir="$(mktemp -d "$work/run-XXXX")"
    printf '%s\n' "$@" >"$dir/script.txt"
    if [ "$progress" -ge 0 ]; then
        sqlite3 "$dir/settings.sqlite" "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL,
            type TEXT NOT NULL CHECK (type IN ('bool','int','string')), value NOT NULL) WITHOUT ROWID;
            INSERT INTO settings VALUES ('isFirstTime','bool',0), ('taskFinished','int',1),
            ('data_lvl','int',$progress), ('backGroundMusic','bool',1), ('sound','bool',1);"
    fi
    (cd "$dir" && "$game" --headless --epoch 1767225600 --size "$size" --script script.txt \
        --data-dir . --log game.log >output.txt 2>&1) || {
        echo "screenshots: run failed, see $dir" >&2
        trap - EXIT
        exit 1
    }
}

# From the player's tutorial pen to the enemy's (field 230,241 and 645,250 as laid out for a
# 960-wide view), where the battle puts them on a screen WIDTH wide: scaled down to fit a
# narrower one, centred on a wider one.
tutorial_send() {
    awk -v w="$1" 'BEGIN { s = w < 960 ? w / 960 : 1; ox = (w - 960 * s) / 2; oy = (540 - 540 * s) / 2
        printf "drag %g %g %g %g\n", ox + s * 230, oy + s * 241, ox + s * 645, oy + s * 250 }'
}

for size in 960x540 1080x540 720x540; do
    send="$(tutorial_send "${size%x*}")"
    win_tutorial=("$send" "wait 5" "$send" "wait 5")
    run "$size" 25 "wait 0.6" "shot $out/home-$size.png" \
        "tap #102" "wait 1" "shot $out/groups-$size.png" \
        "tap #113" "wait 1" "shot $out/levels-$size.png" \
        "tap #1025" "wait 3" "shot $out/battle-$size.png"
    run "$size" -1 "tap #101" "wait 1.5" "shot $out/tutorial-$size.png" \
        "${win_tutorial[@]}" "wait 1" "shot $out/victory-$size.png"
    run "$size" 1 "tap #101" "wait 1" "wait 240" "shot $out/defeat-$size.png"
done
echo "screenshots: written to $out"
