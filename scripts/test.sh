#!/usr/bin/env bash
# Sets everything up and runs every test: a normal build, the thread sanitizer over the
# timer and audio threads, then address and undefined sanitizers with the fuzzers.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/deps.sh"
jobs="$(nproc)"
export CTEST_OUTPUT_ON_FAILURE=1

echo "== normal build"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGUBBOS_WERROR=ON >/dev/null
cmake --build "$root/build" -j"$jobs"
(cd "$root/build" && ctest -j"$jobs" --timeout 600 -LE fuzz)

echo "== thread sanitizer"
cmake -S "$root" -B "$root/build-tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGUBBOS_WERROR=ON \
  -DGUBBOS_SANITIZE=thread -DGUBBOS_BENCH=OFF >/dev/null
cmake --build "$root/build-tsan" -j"$jobs"
(cd "$root/build-tsan" && TSAN_OPTIONS=halt_on_error=1 ctest -j"$jobs" --timeout 600 -L tsan)

# The browser build, when one has been made (scripts/web.sh) and Chromium is there: brought up
# to date, then played in headless Chromium.
if [ -d "$root/build-web/site" ] && command -v chromium >/dev/null 2>&1 && command -v node >/dev/null 2>&1; then
  echo "== web page in headless Chromium"
  if [ -f "$root/build-web/CMakeCache.txt" ] && command -v emcc >/dev/null 2>&1; then
    NODE_PATH="${NODE_PATH:-/usr/share/nodejs}" cmake --build "$root/build-web" -j"$jobs"
  fi
  (cd "$root/tests/web" && { [ -d node_modules/playwright-core ] || npm ci --no-audit --no-fund; } &&
    node run.mjs)
fi

echo "== address and undefined sanitizers, fuzzers"
cmake -S "$root" -B "$root/build-asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGUBBOS_WERROR=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DGUBBOS_SANITIZE=address,undefined -DGUBBOS_FUZZ=ON -DGUBBOS_BENCH=OFF >/dev/null
cmake --build "$root/build-asan" -j"$jobs"
cd "$root/build-asan"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest -j"$jobs" --timeout 900
