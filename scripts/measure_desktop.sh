#!/usr/bin/env bash
# The desktop game as a player meets it, measured: on a private Xvfb at 1920 x 1080 with a
# small window manager (Openbox), driven by real X input (xdotool). Prints the figures (first
# lit pixel, peak memory and threads, CPU at the title and in play, windowed and fullscreen,
# audio latency, the voice scheduler's joins) and leaves screenshots and the sound the game
# made in the folder given (build/measure by default). It checks nothing: the figures depend
# on how busy the computer is.
#
#   scripts/measure_desktop.sh [build folder] [output folder]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
out="${2:-$build/measure}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"

packages=(xvfb xdotool openbox x11-utils imagemagick)
bash "$root/scripts/apt_install.sh" "${packages[@]}"
cmake --build "$build" -j8 --target gubbos data gubbos-first-light gubbos-sdl-figures \
  gubbos-voice-joins >/dev/null

# The X server, on a display of its own choosing, and the window manager.
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
trap cleanup EXIT
exec 3< <(Xvfb -displayfd 1 -screen 0 1920x1080x24 -nolisten tcp -br 2>/dev/null)
pids+=($!)
read -r number <&3
export DISPLAY=":$number"
openbox --sm-disable >/dev/null 2>&1 &
pids+=($!)
sleep 1

cd "$build/data"
echo "== first lit pixel"
SDL_AUDIODRIVER=dummy "$build/gubbos-first-light" "$build/gubbos" 7 | grep -v "^Gubbos\|^$"

# ---- helpers for the game's run below
game=""
window=""
cpu_ticks() { awk '{print $14 + $15}' "/proc/$game/stat"; }
# Share of one core the game used over this many seconds.
cpu_over() {
  local before after hz
  hz="$(getconf CLK_TCK)"
  before="$(cpu_ticks)"
  sleep "$1"
  after="$(cpu_ticks)"
  awk -v a="$after" -v b="$before" -v s="$1" -v hz="$hz" 'BEGIN { printf "%.1f %%", (a - b) * 100 / (s * hz) }'
}
shot() { import -window root "$out/$1.png"; }
# The window's client area: width height.
geometry() {
  xdotool getwindowgeometry --shell "$window" | awk -F= '/WIDTH|HEIGHT/ {printf "%s ", $2} END {print ""}'
}
# Window pixel of a screen pixel (x, y) of the 320 x 200 picture, centred at 4:3.
to_window() {
  read -r w h < <(geometry)
  awk -v x="$1" -v y="$2" -v w="$w" -v h="$h" 'BEGIN {
    vw = w; vh = int(w * 3 / 4 + 0.5); if (w * 3 > h * 4) { vh = h; vw = int(h * 4 / 3 + 0.5) }
    printf "%d %d\n", (w - vw) / 2 + (x + 0.5) * vw / 320, (h - vh) / 2 + (y + 0.5) * vh / 200 }'
}
move_to() {
  local wx wy
  read -r wx wy < <(to_window "$1" "$2")
  xdotool mousemove --window "$window" "$wx" "$wy"
}
# The pointer in picture pixels, as the X server has it.
pointer() {
  local px py wx wy w h
  eval "$(xdotool getmouselocation --shell | sed -n 's/^X=/px=/p; s/^Y=/py=/p')"
  wx="$(xwininfo -id "$window" | awk '/Absolute upper-left X/ {print $NF}')"
  wy="$(xwininfo -id "$window" | awk '/Absolute upper-left Y/ {print $NF}')"
  read -r w h < <(geometry)
  awk -v px="$px" -v py="$py" -v wx="$wx" -v wy="$wy" -v w="$w" -v h="$h" 'BEGIN {
    vw = w; vh = int(w * 3 / 4 + 0.5); if (w * 3 > h * 4) { vh = h; vw = int(h * 4 / 3 + 0.5) }
    printf "(%d, %d)\n", (px - wx - (w - vw) / 2) * 320 / vw, (py - wy - (h - vh) / 2) * 200 / vh }'
}
key() { xdotool key --window "$window" "$1"; }
size() { geometry | awk '{print $1 "x" $2}'; }

echo "== the game under a window manager, played with X input"
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$out/sound.u8" SDL_DISKAUDIODELAY=16 "$build/gubbos" \
  >"$out/console.txt" 2>&1 &
game=$!
pids+=("$game")
for _ in $(seq 100); do
  window="$(xdotool search --name '^Gubbos$' 2>/dev/null | head -1 || true)"
  [ -n "$window" ] && break
  sleep 0.1
done
sleep 6  # the intro, then the title
echo "title, window $(size): CPU $(cpu_over 10)"
xdotool mousemove 5 5
sleep 0.3
echo "title: pointer moved to the desktop's corner, at $(xdotool getmouselocation | cut -d' ' -f1-2) (free)"
shot title-pointer-free
key alt+Return
sleep 2
echo "title, fullscreen $(size): CPU $(cpu_over 10)"
key alt+Return
sleep 2

key F1
sleep 0.5
key Return
sleep 0.8
shot level1-intro
move_to 300 180
xdotool click 1
sleep 1.6  # the level's set-up waits 0.8 s, then play
echo "level start: the game's mouse at (160, 50); the pointer at $(pointer)"
shot level1-start-pointer
# As a mouse moves it (relative motion, which the confinement stops; an absolute warp by
# another program would not be).
xdotool mousemove_relative -- -3000 -3000
sleep 0.3
echo "in play: pointer pushed far up and left, held at $(pointer) (confined to the picture)"
shot in-play-pointer-held
move_to 160 100
sleep 0.3
# Short, so that the gubbos (left to themselves) are still about.
echo "in play, window: CPU $(cpu_over 4)"
key alt+Return
sleep 1
echo "in play, fullscreen $(size): CPU $(cpu_over 4)"
key alt+Return
sleep 1

# Another window takes the focus: the game's time holds.
xmessage -geometry +50+50 "another window" &
other=$!
pids+=("$other")
sleep 0.5
xdotool search --pid "$other" 2>/dev/null | tail -1 | xargs -r xdotool windowactivate || true
sleep 0.5
shot held-1
echo "another window has the focus: CPU $(cpu_over 3)"
shot held-2
if cmp -s <(convert "$out/held-1.png" -crop 1280x900+320+100 rgb:-) \
  <(convert "$out/held-2.png" -crop 1280x900+320+100 rgb:-); then
  echo "held: the game's picture 3 s apart is the same"
else
  echo "held: the game's picture changed while another window had the focus"
fi
kill "$other" || true
xdotool windowactivate "$window" || true
sleep 1.5
shot back-in-play

# A bomb held over the view, the pointer taken onto the panel and let go there: the arrow.
move_to 43 167
xdotool click 1
sleep 0.6
move_to 160 100
sleep 0.3
xdotool mousedown 1
sleep 0.3
move_to 160 175
sleep 0.3
xdotool mouseup 1
sleep 0.5
shot bomb-released-over-panel

# Out of the level with Esc; the click that leaves the result screen stays down.
key Escape
sleep 1.5
shot result-screen
move_to 160 100
xdotool mousedown 1
sleep 1.5
shot next-intro-button-held
xdotool mouseup 1
sleep 1
shot next-intro-after-release
echo "intro after a held click and its release: see next-intro-*.png (it waits for a click)"
xdotool click 1
sleep 1.6
shot level1-again

status="/proc/$game/status"
echo "peak memory $(awk '/VmHWM/ {printf "%.1f MB", $2 / 1024}' "$status"), threads $(awk '/Threads/ {print $2}' "$status")"
xdotool windowclose "$window" 2>/dev/null || kill "$game"
wait "$game" || true

# The first tick of each level's start in the sound the disk driver recorded: the longest
# run of full negative scale (0) anywhere in it.
echo "sound: longest run of samples at 0 (full negative scale): $(od -An -v -tu1 -w1 "$out/sound.u8" |
  awk '$1 == 0 { run++; if (run > best) best = run; next } { run = 0 } END { print best + 0 }') samples of $(stat -c %s "$out/sound.u8")"

echo "== audio latency and the voice scheduler"
for driver in dummy disk; do
  SDL_AUDIODRIVER=$driver SDL_DISKAUDIOFILE=/dev/null "$build/gubbos-sdl-figures" --tick-seconds 1 |
    grep -i "latency\|stamp"
done
"$build/gubbos-voice-joins" 300
echo "screenshots and the sound in $out"
