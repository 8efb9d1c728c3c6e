#!/usr/bin/env bash
# Takes a picture of every screen at 16:9, 2:1 and 4:3 into docs/img/screens/, by running the
# headless game on scripts; also the pictures of window shapes outside the layouts' range
# (docs/img/shapes/) and a battle beside its three colour-vision simulations
# (docs/img/colour-vision.png). Usage: game/tests/screens/screenshots.sh [path/to/lumbrix]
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

# Outside 4:3 to 64:27 the screens show between bars: upright, small, and an ultrawide
# monitor (halved, to keep the picture small).
shapes="$root/docs/img/shapes"
mkdir -p "$shapes"
run 450x800 25 "wait 0.6" "shot $shapes/home-450x800.png"
run 640x360 25 "tap #102" "wait 1" "tap #113" "wait 1" "tap #1025" "wait 3" \
    "shot $shapes/battle-640x360.png"
run 3440x1080 25 "tap #102" "wait 1" "tap #113" "wait 1" "shot $work/levels-3440x1080.png"
convert "$work/levels-3440x1080.png" -resize 50% -strip "$shapes/levels-3440x1080.png"

# Level 20 after a few seconds, enemies in small pens, the player's drag line held out.
run 960x540 25 "tap #102" "wait 1" "tap #112" "wait 1" "tap #1019" "wait 1" \
    "drag 132 84 270 180" "wait 14" "down 132 84" "move 200 150" "move 300 200" \
    "move 385 254" "wait 0.1" "shot $work/colour-vision.png"
python3 "$root/tools/assets/cvd_check.py" --sheet "$work/colour-vision.png" \
    "$root/docs/img/colour-vision.png"
echo "screenshots: written to $out, $shapes and docs/img/colour-vision.png"
