#!/usr/bin/env bash
# Builds the game for the browser: the forge natively first (its data goes into the page's
# package), then the game with Debian's emscripten into build-web/; the page ends up in
# build-web/site/. Serve it with: python3 -m http.server -d build-web/site
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc)"
[ "$jobs" -gt 8 ] && jobs=8

need=()
command -v emcmake >/dev/null || need+=(emscripten)
command -v cmake >/dev/null || need+=(cmake)
bash "$root/scripts/apt_install.sh" "${need[@]}"

echo "== forge (native)"
if [ ! -f "$root/build/CMakeCache.txt" ]; then
  bash "$root/scripts/deps.sh"
  cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$root/build" -j"$jobs" --target data

echo "== game (emscripten)"
# Debian's emscripten finds its node modules here and needs no network.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
emcmake cmake -S "$root" -B "$root/build-web" -DCMAKE_BUILD_TYPE=Release -DGUBBOS_WERROR=ON \
  -DGUBBOS_WEB_DATA_DIR="$root/build/data" -DGUBBOS_WEB_ICON_DIR="$root/build/data/icons" >/dev/null
cmake --build "$root/build-web" -j"$jobs"

site="$root/build-web/site"
echo "== page in $site"
du -ch "$site"/* | tail -1 | sed 's/total/in all/'
