#!/usr/bin/env bash
# A battle played in a real window with the mouse (xdotool under Xvfb), recorded by the game,
# then played again: headless it ends the same way with the same hash, and in a window at
# eight times the speed it does too.
# usage: xvfb-run -a window_replay_test.sh GAME_BINARY
set -euo pipefail
game=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/lumbrix-window-replay-XXXXXX")
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
export SDL_AUDIODRIVER=dummy
fail() {
  echo "FAIL $*"
  exit 1
}

"$game" --level 0 --size 960x540 --data-dir "$work/data" --log "$work/played.log" &
pid=$!
wid=$(timeout 20 xdotool search --sync --onlyvisible --name '^Lumbrix$' | tail -1)
xdotool windowfocus --sync "$wid" || true
sleep 1.5 # the field's pens are in place, the renderer settled
# The tutorial's pens as laid out on 960 x 540 (the window's pixels, y down): the player's at
# (230, 299), the enemy's at (645, 290). A drag from one to the other, until the pen falls.
for _ in 1 2 3 4; do
  xdotool mousemove --window "$wid" 230 299 mousedown 1
  for step in $(seq 1 20); do
    xdotool mousemove --window "$wid" $((230 + step * 415 / 20)) $((299 - step * 9 / 20))
    sleep 0.02
  done
  xdotool mouseup 1
  for _ in $(seq 40); do
    grep -q '^replay: level 0 won' "$work/played.log" && break 2
    sleep 0.1
  done
done
grep -q '^replay: level 0 won' "$work/played.log" || fail "the tutorial was not won: $(tail -3 "$work/played.log")"
kill -TERM "$pid"
wait "$pid" || fail "the game did not end cleanly"
pid=

file=$("$game" --last-replay --data-dir "$work/data")
end=$(tail -1 "$file")
case $end in
  "end won "*) ;;
  *) fail "the recording ends with: $end" ;;
esac
grep -q ' down 230 241$' "$file" || fail "no touch where the mouse went down: $(head -12 "$file")"
echo "recorded: $end"

said=$("$game" --headless --replay "$file") || fail "the headless replay: $said"
frame=$(echo "$end" | cut -d' ' -f3)
[ "$said" = "replay $file: level 0 won at frame $frame, as recorded" ] || fail "headless: $said"
echo "headless: $said"
said=$(timeout 60 "$game" --replay "$file" --replay-speed 8) || fail "the window's replay: $said"
[ "$said" = "replay $file: level 0 won at frame $frame, as recorded" ] || fail "window: $said"
echo "window: $said"
