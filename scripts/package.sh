#!/usr/bin/env bash
# Makes what a player installs, in build-pkg/: gubbos_VERSION_amd64.deb, built with CPack, and
# gubbos-windows.zip, cross-compiled with Debian's MinGW-w64 against SDL2 built from Debian's
# own source package. The SDL2 build is kept between runs in ~/.cache/gubbos (GUBBOS_CACHE).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$root/build-pkg"
cache="${GUBBOS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/gubbos}"
jobs="$(nproc)"
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi

bash "$root/scripts/deps.sh"
# The packaging tools, the cross compiler and what the package checks use.
packages=(dpkg-dev lintian appstream desktop-file-utils g++-mingw-w64-x86-64-posix zip unzip
  wine wine64 imagemagick librsvg2-bin file x11-utils)
bash "$root/scripts/apt_install.sh" "${packages[@]}"
mkdir -p "$out"

echo "== Debian package"
# Debian's own compiler and linker flags, hardening included.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cd "$root"
cppflags="$(dpkg-buildflags --get CPPFLAGS)"
cmake -S "$root" -B "$out/linux" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
  -DGUBBOS_TESTS=OFF -DGUBBOS_WERROR=ON -DCMAKE_INSTALL_BINDIR=games \
  -DGUBBOS_INSTALL_LIBDIR=lib/games/gubbos -DGUBBOS_INSTALL_SHAREDIR=share/games/gubbos \
  "-DCMAKE_C_FLAGS=$(dpkg-buildflags --get CFLAGS) $cppflags" \
  "-DCMAKE_CXX_FLAGS=$(dpkg-buildflags --get CXXFLAGS) $cppflags" \
  "-DCMAKE_EXE_LINKER_FLAGS=$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build "$out/linux" -j"$jobs"
rm -f "$out"/gubbos_*.deb
(cd "$out/linux" && rm -f gubbos_*.deb && cpack -G DEB >/dev/null && mv gubbos_*.deb "$out/")

echo "== SDL2 for Windows"
# The SDL2 the desktop build uses, from Debian's source package, built once for each version of
# it and of the cross compiler.
sdl_version="$(dpkg-query -W -f='${source:Version}' libsdl2-dev)"
gcc_version="$(x86_64-w64-mingw32-gcc-posix -dumpversion)"
sdl="$cache/sdl2-$sdl_version-mingw-w64-$gcc_version"
if [ ! -f "$sdl/lib/cmake/SDL2/SDL2Config.cmake" ]; then
  if ! apt-cache showsrc libsdl2 2>/dev/null | grep -q '^Package: libsdl2'; then
    # Source lines beside each of Debian's binary ones.
    list=/etc/apt/sources.list.d/gubbos-deb-src
    for f in /etc/apt/sources.list.d/*.sources; do
      [ -f "$f" ] || continue
      awk 'BEGIN { RS = ""; ORS = "\n\n" }
        /(^|\n)Types:[^\n]*deb([ \n]|$)/ && /(^|\n)URIs:[^\n]*debian/ {
          sub(/Types:[^\n]*/, "Types: deb-src"); print }' "$f"
    done | $sudo tee "$list.sources" >/dev/null
    if [ -f /etc/apt/sources.list ]; then
      sed -n 's/^deb \(.*debian.*\)$/deb-src \1/p' /etc/apt/sources.list | $sudo tee "$list.list" >/dev/null
    fi
    $sudo apt-get update -qq
  fi
  work="$(mktemp -d)"
  trap 'rm -rf "$work"' EXIT
  (cd "$work" && apt-get source -qq "libsdl2=$sdl_version")
  src="$(find "$work" -mindepth 1 -maxdepth 1 -type d -name 'libsdl2-*' | head -n1)"
  cmake -S "$src" -B "$work/build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$work/prefix" \
    -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TEST=OFF >/dev/null
  cmake --build "$work/build" -j"$jobs" >/dev/null
  cmake --install "$work/build" --strip >/dev/null
  cp "$src/LICENSE.txt" "$work/prefix/LICENSE.txt"
  mkdir -p "$cache"
  rm -rf "$sdl"
  mv "$work/prefix" "$sdl"
fi

echo "== Windows build"
cmake -S "$root" -B "$out/windows" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGUBBOS_WERROR=ON -DSDL2_DIR="$sdl/lib/cmake/SDL2" \
  -DGUBBOS_FORGED_DATA_DIR="$out/linux/data" -DGUBBOS_SDL_LICENSE="$sdl/LICENSE.txt" >/dev/null
cmake --build "$out/windows" -j"$jobs"
(cd "$out/windows" && rm -f gubbos-windows.zip && cpack -G ZIP >/dev/null &&
  mv gubbos-windows.zip "$out/")

ls -l "$out"/gubbos_*.deb "$out/gubbos-windows.zip"
