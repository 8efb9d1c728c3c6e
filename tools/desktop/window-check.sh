#!/usr/bin/env bash
# Plays the desktop conventions through in a real window under Xvfb with a window manager
# (openbox), checks each one and retakes the window pictures in docs/img/desktop/:
# title and icon, F11 and Alt+Enter, the focus pause, the window's place kept between runs
# (maximised too).
# usage: tools/desktop/window-check.sh [GAME_BINARY]     (default: build/dev/game/lumbrix)
# Installs its X tools with scripts/setup.sh window.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
if [ "${1:-}" != --inside ]; then
  ./scripts/setup.sh window >/dev/null
  game=$(realpath "${1:-build/dev/game/lumbrix}")
  exec xvfb-run -a -s "-screen 0 1600x900x24" "$0" --inside "$game"
fi
game=$2
out=$root/docs/img/desktop
mkdir -p "$out"
work=$(mktemp -d "${TMPDIR:-/tmp}/lumbrix-window-XXXXXX")
openbox >/dev/null 2>&1 &
wm=$!
trap 'kill $wm 2>/dev/null; rm -rf "$work"' EXIT
# A window mapped before the window manager runs stays unmanaged.
for _ in $(seq 50); do wmctrl -m >/dev/null 2>&1 && break || sleep 0.1; done
failures=0
check() { # check WHAT CONDITION...
  local what=$1
  shift
  if "$@"; then echo "ok    $what"; else echo "FAIL  $what"; failures=$((failures + 1)); fi
}
# shot NAME [WINDOW]: the screen at half size, or the window with its frame and some desktop
shot() {
  import -window root "$work/root.png"
  if [ $# -eq 2 ]; then
    read -r x y w h < <(geometry "$2")
    convert "$work/root.png" -crop "$((w + 80))x$((h + 90))+$((x - 40))+$((y - 60))" +repage "$out/$1.png"
  else
    convert "$work/root.png" -resize 50% "$out/$1.png"
  fi
}
geometry() { xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4}
  /Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}'; }
start() { # start LOG: the game in a window, its window id in $wid
  SDL_AUDIODRIVER=dummy "$game" --data-dir "$work/data" --log "$work/$1" &
  pid=$!
  find_window
}
# The renderer may recreate the first window it is given, so wait until one stays.
find_window() {
  sleep 2
  wid=$(xdotool search --sync --onlyvisible --name '^Lumbrix$' | tail -1)
}
stop() { wmctrl -c Lumbrix && wait "$pid"; }
count() { grep -c -x "$1" "$work/$2" || true; }

start run1.log
check 'the window is titled "Lumbrix"' test "$(xdotool getwindowname "$wid")" = Lumbrix
check "the window has the game's 128x128 icon" \
  bash -c "xprop -id $wid _NET_WM_ICON | head -1 | grep -q 'Icon (128 x 128)'"
shot window "$wid"
xdotool windowactivate --sync "$wid"
xdotool key --window "$wid" F11
sleep 1
check "F11 makes it fullscreen (1600x900)" test "$(geometry "$wid" | cut -d' ' -f3-)" = "1600 900"
shot fullscreen
xdotool key --window "$wid" alt+Return
sleep 1
check "Alt+Enter brings the window back (960x540)" test "$(geometry "$wid" | cut -d' ' -f3-)" = "960 540"
xdotool windowmove "$wid" 300 200 windowsize "$wid" 800 500
sleep 0.5
xmessage -geometry 360x90+700+560 "another program has the focus" 2>/dev/null &
other=$!
xdotool search --sync --name xmessage windowactivate --sync >/dev/null
sleep 0.5
check "losing the focus pauses the game and its music" test "$(count 'GameData::ControlSound  0' run1.log)" = 1
shot unfocused "$wid"
# Paused, the game draws nothing new, but uncovered it must show itself again.
note=$(xdotool search --name xmessage | head -1)
xdotool windowmove "$note" 1200 750
sleep 0.5
import -window "$wid" "$work/paused.png"
xdotool windowmove "$note" 400 300
sleep 0.5
xdotool windowmove "$note" 1200 750
sleep 0.5
import -window "$wid" "$work/uncovered.png"
differing=$(compare -metric AE "$work/paused.png" "$work/uncovered.png" null: 2>&1 || true)
check "uncovered while paused, the window shows the game again" test "$differing" = 0
xdotool windowactivate --sync "$wid"
sleep 0.5
check "the focus regained resumes it" test "$(count 'GameData::ControlSound  1' run1.log)" = 1
kill $other
placed=$(geometry "$wid")
stop
start run2.log
check "the next window opens where the last one closed ($placed)" test "$(geometry "$wid")" = "$placed"
# Resized alone, then maximised: the next window opens maximised and goes back to that size.
xdotool windowsize "$wid" 700 420
sleep 0.5
sized=$(geometry "$wid")
wmctrl -i -r "$wid" -b add,maximized_vert,maximized_horz
sleep 1
stop
start run2b.log
check "a window closed maximised opens maximised" \
  bash -c "xprop -id $wid _NET_WM_STATE | grep -q _NET_WM_STATE_MAXIMIZED_VERT"
wmctrl -i -r "$wid" -b remove,maximized_vert,maximized_horz
sleep 1
check "and goes back to the place it had before ($sized)" test "$(geometry "$wid")" = "$sized"
stop
SDL_AUDIODRIVER=dummy "$game" --data-dir "$work/data" --log "$work/run3.log" --no-focus-pause &
pid=$!
find_window
xmessage -geometry 360x90+700+560 "another program has the focus" 2>/dev/null &
other=$!
xdotool search --sync --name xmessage windowactivate --sync >/dev/null
sleep 0.5
check "with --no-focus-pause the game plays on" test "$(count 'GameData::ControlSound  0' run3.log)" = 0
kill $other
stop
echo "window pictures in docs/img/desktop/"
[ $failures -eq 0 ]
