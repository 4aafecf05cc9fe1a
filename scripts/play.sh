#!/usr/bin/env bash
# Sets everything up, builds the game and its data, and starts it in a window.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/deps.sh"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" -j"$(nproc)" --target gubbos data
cd "$root/build/data"
exec "$root/build/gubbos"
