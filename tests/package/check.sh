#!/usr/bin/env bash
# Checks what scripts/package.sh made in build-pkg/. The Debian package: its files, its
# control fields, lintian, the AppStream and desktop files, and the unpacked package's launcher
# started from / showing the title under Xvfb. The Windows zip: its files, the DLLs the game
# needs, the Windows headless runner under Wine playing the whole game exactly as the Linux one
# does, gubbos.exe from the unpacked zip under Wine and Xvfb showing the title and leaving with
# Esc, and a missing data file reported in a message box.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
pkg="$root/build-pkg"
cache="${GUBBOS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/gubbos}"
# ImageMagick by its own path: a stand-in of the same name may come first on the PATH.
convert=/usr/bin/convert compare=/usr/bin/compare import=/usr/bin/import
work="$(mktemp -d)"
xvfb_pid=""
cleanup() {
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  WINEPREFIX="$cache/wine" wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

debs=("$pkg"/gubbos_*_amd64.deb)
deb="${debs[0]}"
zip="$pkg/gubbos-windows.zip"
if [ ! -f "$deb" ] || [ ! -f "$zip" ]; then
  echo "no packages in $pkg: run scripts/package.sh" >&2
  exit 1
fi
version="$(sed -n 's/^project(gubbos VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")"
data="$pkg/linux/data"
# The files the game reads.
game_files() { (cd "$data" && ls -1 -- *.grf *.GRF *.smp *.fmf) | sort; }

passed=0
failed=0
check() {
  local name=$1
  shift
  if "$@" >"$work/check.log" 2>&1; then
    passed=$((passed + 1))
    echo "ok   $name"
  else
    failed=$((failed + 1))
    echo "FAIL $name"
    tail -n 30 "$work/check.log" | sed 's/^/     /'
  fi
}

# ---------------------------------------------------------------- the screen

start_xvfb() {
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 3>"$work/display" &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
  done
  DISPLAY=":$(head -n1 "$work/display")"
  export DISPLAY
}

# The visible window named Gubbos, waiting up to 20 s for it; empty if none came.
game_window() {
  for _ in $(seq 200); do
    local id
    id="$(xdotool search --onlyvisible --name '^Gubbos$' 2>/dev/null | head -n1 || true)"
    if [ -n "$id" ]; then
      echo "$id"
      return
    fi
    sleep 0.1
  done
}

# The window's 4:3 view as 320 x 200 game pixels.
grab_view() {
  local window=$1 png=$2
  $import -window "$window" "$png.full.png" || return 1
  local w h
  read -r w h <<<"$($convert "$png.full.png" -format '%w %h' info:)"
  local vw=$((h * 4 / 3))
  $convert "$png.full.png" -crop "${vw}x${h}+$(((w - vw) / 2))+0" +repage -sample '320x200!' "$png"
}

# Pixels that differ between two views within a band of rows.
changed() {
  $compare -metric AE "$1[320x$4+0+$3]" "$2[320x$4+0+$3]" null: 2>&1 || true
}

# The title as a player sees it: the picture the headless machine shows above the credits
# scroller, within 40 s of the start (the intro first; Wine may be slow to start), and nothing
# moving but the scroller in its band (rows 170-185 of 200). The window is kept in build-pkg/.
shows_title() {
  local window=$1 name=$2
  $convert "$pkg/linux/packaging/title.png" -sample '320x200!' "$work/title-view.png"
  local differs=""
  for _ in $(seq 40); do
    sleep 1
    grab_view "$window" "$work/$name-1.png" || continue
    differs="$(changed "$work/$name-1.png" "$work/title-view.png" 0 160)"
    [ "${differs%%.*}" -lt 320 ] && break
  done
  cp "$work/$name-1.png.full.png" "$pkg/$name.png"
  sleep 0.5
  grab_view "$window" "$work/$name-2.png"
  local above band
  above="$(changed "$work/$name-1.png" "$work/$name-2.png" 0 160)"
  band="$(changed "$work/$name-1.png" "$work/$name-2.png" 170 16)"
  echo "pixels unlike the headless title: $differs; then changed above the scroller: $above," \
    "in its band: $band"
  [ "${differs%%.*}" -lt 320 ] && [ "$above" = 0 ] && [ "${band%%.*}" -gt 50 ]
}

# ---------------------------------------------------------------- the Debian package

deb_files() {
  dpkg-deb -c "$deb" >"$work/listing"
  awk '$1 !~ /^d/ { print $6 }' "$work/listing" | sed 's|^\./|/|' | sort >"$work/files"
  {
    printf '%s\n' /usr/games/gubbos /usr/lib/games/gubbos/gubbos \
      /usr/share/applications/gubbos.desktop /usr/share/doc/gubbos/changelog.gz \
      /usr/share/doc/gubbos/copyright /usr/share/games/gubbos/screenshots/title.png \
      /usr/share/icons/hicolor/scalable/apps/gubbos.svg /usr/share/man/man6/gubbos.6.gz \
      /usr/share/metainfo/gubbos.metainfo.xml
    for size in 16 24 32 48 64 128 256; do
      echo "/usr/share/icons/hicolor/${size}x${size}/apps/gubbos.png"
    done
    game_files | sed 's|^|/usr/share/games/gubbos/data/|'
  } | sort >"$work/expected"
  diff -u "$work/expected" "$work/files"
  # Owned by root, readable by all, and only the two programs executable.
  awk '{ print $1, $2, $6 }' "$work/listing" >"$work/modes"
  grep -v '^-rw-r--r-- root/root \|^drwxr-xr-x root/root ' "$work/modes" >"$work/odd" || true
  printf '%s\n' '-rwxr-xr-x root/root ./usr/games/gubbos' \
    '-rwxr-xr-x root/root ./usr/lib/games/gubbos/gubbos' | diff -u - "$work/odd"
}

deb_fields() {
  local field
  for field in Package:gubbos Version:"$version" Architecture:amd64 Section:games \
    Priority:optional; do
    [ "$(dpkg-deb -f "$deb" "${field%%:*}")" = "${field#*:}" ] || { echo "$field"; return 1; }
  done
  dpkg-deb -f "$deb" Depends | tee /dev/stderr | grep -q 'libsdl2-2\.0-0 (>= '
  dpkg-deb -f "$deb" Maintainer | grep -q '<.*@.*>'
  dpkg-deb -f "$deb" Description | sed -n 2p | grep -qi gubbos
}

deb_lintian() {
  lintian --fail-on error,warning --display-info --pedantic "$deb" 2>&1 |
    grep -v 'running with root privileges'
}

# Installed with dpkg into a root of its own, then purged: nothing of it is left, and it has no
# scripts of its own that could leave something.
deb_purged() {
  local sys="$work/sys"
  rm -rf "$sys"
  mkdir -p "$sys/var/lib/dpkg/info" "$sys/var/lib/dpkg/updates"
  touch "$sys/var/lib/dpkg/status"
  dpkg --root="$sys" --force-depends --force-script-chrootless -i "$deb"
  [ "$(find "$sys/usr" -type f | wc -l)" -gt 40 ]
  dpkg-deb -e "$deb" "$work/control"
  ls "$work/control"
  [ "$(ls "$work/control")" = "$(printf 'control\nmd5sums')" ]
  dpkg --root="$sys" --force-script-chrootless --purge gubbos
  find "$sys" -mindepth 1 -not -path "$sys/var" -not -path "$sys/var/lib" \
    -not -path "$sys/var/lib/dpkg" -not -path "$sys/var/lib/dpkg/*" >"$work/left"
  diff /dev/null "$work/left"
}

deb_unpacked() {
  rm -rf "$work/root"
  dpkg-deb -x "$deb" "$work/root"
}

deb_metadata() {
  local meta="$work/root/usr/share/metainfo/gubbos.metainfo.xml"
  # Two findings are known: an id that is not a reverse domain name (the project has none), and
  # the screenshot's address until it is published on the web (GUBBOS_SCREENSHOT_URL).
  appstreamcli validate --no-net --no-color "$meta" | tee "$work/appstream" || true
  if grep '^[EW]:' "$work/appstream" | grep -v 'cid-desktopapp-is-not-rdns\|web-url-expected file://'; then
    return 1
  fi
  grep -q '<image type="source" width="1280" height="960">' "$meta"
  [ "$(file -b "$work/root/usr/share/games/gubbos/screenshots/title.png")" = \
    "PNG image data, 1280 x 960, 8-bit/color RGB, non-interlaced" ]
  desktop-file-validate "$work/root/usr/share/applications/gubbos.desktop"
  grep -qx 'Exec=/usr/games/gubbos' "$work/root/usr/share/applications/gubbos.desktop"
  local size
  for size in 16 24 32 48 64 128 256; do
    file -b "$work/root/usr/share/icons/hicolor/${size}x${size}/apps/gubbos.png" |
      grep -q "^PNG image data, $size x $size, 8-bit/color RGBA"
  done
  rsvg-convert -w 64 "$work/root/usr/share/icons/hicolor/scalable/apps/gubbos.svg" >/dev/null
  zcat "$work/root/usr/share/man/man6/gubbos.6.gz" | grep -q '^\.TH GUBBOS 6'
}

# Starts a game from /, waits for its window to show the title, leaves it with Esc: it must end
# with exit code 0 and its closing line. NAME names the shots and the output.
plays_title() {
  local name="$1"
  shift
  local out="$work/$name.txt"
  (cd / && exec "$@") >"$out" 2>&1 &
  local pid=$!
  local window
  window="$(game_window)"
  [ -n "$window" ] || { cat "$out"; kill "$pid"; return 1; }
  shows_title "$window" "$name-title" || { kill "$pid"; return 1; }
  xdotool mousemove --window "$window" 100 100 key Escape
  local code=0
  wait "$pid" || code=$?
  echo "exit code $code"
  [ "$code" = 0 ] && grep -q 'Gubbos' "$out"
}

deb_plays() { SDL_AUDIODRIVER=dummy plays_title deb "$work/root/usr/games/gubbos"; }

# ---------------------------------------------------------------- the Windows zip

export WINEPREFIX="$cache/wine" WINEARCH=win64 WINEDEBUG=-all
# No sound card here, and no Mono or Gecko to offer to install.
export WINEDLLOVERRIDES="mscoree,mshtml=;winealsa.drv,winepulse.drv=d"

zip_files() {
  zipinfo -1 "$zip" | sort >"$work/zip-files"
  {
    printf 'gubbos-windows/%s\n' gubbos.exe SDL2.dll LICENSE.txt COPYRIGHT.txt SDL2-LICENSE.txt \
      HOW-TO-PLAY.txt
    game_files | sed 's|^|gubbos-windows/|'
  } | sort >"$work/zip-expected"
  diff -u "$work/zip-expected" "$work/zip-files"
  rm -rf "$work/win"
  unzip -q "$zip" -d "$work/win"
  # The game needs no DLL but SDL's and the system's.
  x86_64-w64-mingw32-objdump -p "$work/win/gubbos-windows/gubbos.exe" | sed -n 's/^\s*DLL Name: //p' |
    sort -f | tee /dev/stderr | grep -viqx 'SDL2.dll\|KERNEL32.dll\|msvcrt.dll\|SHELL32.dll\|WINMM.dll\|USER32.dll' && return 1
  file -b "$work/win/gubbos-windows/gubbos.exe" | grep -q 'PE32+ executable (GUI) x86-64'
  file -b "$work/win/gubbos-windows/HOW-TO-PLAY.txt" | grep -q 'CRLF'
}

wine_ready() {
  mkdir -p "$WINEPREFIX"
  wineboot -i >/dev/null 2>&1 || true
  wine cmd /c exit 0 >/dev/null 2>&1
}

windows_headless() {
  local runner="$work/gubbos-headless-wine"
  # What it prints has Windows line ends; the files it writes are the same bytes.
  printf '#!/bin/bash\nset -o pipefail\nwine %q "$@" | sed "s/\\r\\$//"\n' \
    "$pkg/windows/gubbos-headless.exe" >"$runner"
  chmod +x "$runner"
  bash "$root/scripts/compare_runs.sh" "$pkg/linux/gubbos-headless" "$runner" "$data"
}

windows_plays() { plays_title windows wine "$work/win/gubbos-windows/gubbos.exe"; }

windows_message_box() {
  rm -rf "$work/broken"
  cp -r "$work/win/gubbos-windows" "$work/broken"
  rm "$work/broken/knirk.smp"
  (cd / && exec wine "$work/broken/gubbos.exe") >"$work/broken.txt" 2>&1 &
  local pid=$!
  # A dialog, smaller than the game's window, which goes first.
  local window="" id
  for _ in $(seq 200); do
    for id in $(xdotool search --onlyvisible --name '^Gubbos$' 2>/dev/null || true); do
      [ "$(xwininfo -id "$id" | sed -n 's/^ *Width: //p')" -lt 640 ] && window=$id
    done
    [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] || { cat "$work/broken.txt"; kill "$pid"; return 1; }
  sleep 1
  $import -window "$window" "$pkg/windows-message-box.png"
  xwininfo -id "$window" | grep -E 'Width|Height'
  xdotool mousemove --window "$window" 10 10 key Return
  local code=0
  wait "$pid" || code=$?
  echo "exit code $code"
  [ "$code" = 2 ]
}

echo "== the Debian package ($(stat -c %s "$deb") bytes)"
check "its files" deb_files
check "its control fields" deb_fields
check "lintian" deb_lintian
check "installs and purges leaving nothing" deb_purged
check "unpacks" deb_unpacked
check "AppStream, desktop entry, icons, man page" deb_metadata
start_xvfb
check "the launcher from / shows the title" deb_plays

echo "== the Windows zip ($(stat -c %s "$zip") bytes)"
check "its files" zip_files
check "Wine is ready" wine_ready
check "the headless runner plays the whole game as on Linux" windows_headless
check "gubbos.exe from / shows the title" windows_plays
check "a missing data file is reported in a message box" windows_message_box

echo "packages: $passed passed, $failed failed"
[ "$failed" = 0 ]
