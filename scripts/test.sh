#!/usr/bin/env bash
# Sets everything up and runs every test: the formatting and script checks, a normal build,
# the Debian package and the Windows build, the thread sanitizer over the timer and audio
# threads, the browser page in headless Chromium, then address and undefined sanitizers with
# the fuzzers.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/deps.sh"
jobs="$(nproc)"
export CTEST_OUTPUT_ON_FAILURE=1

echo "== formatting and scripts"
bash "$root/scripts/lint.sh"

echo "== normal build"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGUBBOS_WERROR=ON >/dev/null
cmake --build "$root/build" -j"$jobs"
(cd "$root/build" && ctest -j"$jobs" --timeout 600 -LE fuzz)

# The Debian package and the Windows zip, made and checked (the Windows build under Wine).
# GUBBOS_SKIP_PACKAGES=1 leaves them out.
if [ "${GUBBOS_SKIP_PACKAGES:-0}" != 1 ]; then
  echo "== packages"
  bash "$root/scripts/package.sh"
  bash "$root/tests/package/check.sh"
fi

echo "== thread sanitizer"
# The sanitizer builds keep line tables for their reports, and build quicker at -O1.
sanitized=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1"
  "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g1" -DGUBBOS_WERROR=ON -DGUBBOS_BENCH=OFF)
cmake -S "$root" -B "$root/build-tsan" "${sanitized[@]}" \
  -DGUBBOS_SANITIZE=thread >/dev/null
cmake --build "$root/build-tsan" -j"$jobs"
(cd "$root/build-tsan" && TSAN_OPTIONS=halt_on_error=1 ctest -j"$jobs" --timeout 600 -L tsan)

# The browser build, played in headless Chromium. GUBBOS_SKIP_WEB=1 leaves it out.
if [ "${GUBBOS_SKIP_WEB:-0}" != 1 ]; then
  echo "== web page in headless Chromium"
  bash "$root/scripts/web.sh"
  # A Node.js and npm from elsewhere count as well as Debian's.
  need=()
  command -v chromium >/dev/null 2>&1 || need+=(chromium)
  command -v npm >/dev/null 2>&1 || need+=(npm)
  bash "$root/scripts/apt_install.sh" "${need[@]}"
  (cd "$root/tests/web" && { [ -d node_modules/playwright-core ] || npm ci --no-audit --no-fund; } &&
    node run.mjs)
fi

echo "== address and undefined sanitizers, fuzzers"
cmake -S "$root" -B "$root/build-asan" "${sanitized[@]}" \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DGUBBOS_SANITIZE=address,undefined -DGUBBOS_FUZZ=ON -DGUBBOS_FUZZ_SECONDS=10 >/dev/null
cmake --build "$root/build-asan" -j"$jobs"
cd "$root/build-asan"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest -j"$jobs" --timeout 900
