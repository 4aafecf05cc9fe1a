#!/usr/bin/env bash
# Fails on an #include that goes against the layers (HACKING.md): every folder of src/ may
# include only itself and the folders below it, and only the SDL machine sees SDL. The build
# runs it before it compiles the game; run it by hand as
#   bash scripts/check_layers.sh [REPOSITORY]
# and its own test (a table of includes, each in a tree of one file) as
#   bash scripts/check_layers.sh --self-test
set -euo pipefail

if [ "${1:-}" = "--self-test" ]; then
  cases=(
    # file                              include                        must pass
    "src/gameplay/gubbos.cpp            shell/program.h                no"
    "src/graphics/draw.cpp              gameplay/play_loop.h           no"
    "src/input/mouse.cpp                sound/effects.h                no"
    "src/sound/effects.cpp              shell/level_flow.h             no"
    "src/platform/sdl/sdl_video.cpp     platform/web/web_machine.h     no"
    "src/platform/common/dac_port.h     platform/headless/headless.h   no"
    "src/platform/machine.h             graphics/display.h             no"
    "src/shell/main_menu.cpp            <SDL.h>                        no"
    "src/sound/effects.cpp              input/timer.h                  yes"
    "src/shell/program.cpp              gameplay/play_loop.h           yes"
    "src/gameplay/panel.cpp             platform/machine.h             yes"
    "src/platform/sdl/sdl_video.cpp     <SDL.h>                        yes"
    "src/platform/sdl/desktop_main.cpp  shell/program.h                yes"
    "src/platform/headless/headless_run.cpp  shell/program.h           yes"
    "forge/attempt_runner.cpp           shell/program.h                yes"
  )
  self=$(cd "$(dirname "$0")" && pwd)/$(basename "$0")
  tree=$(mktemp -d)
  trap 'rm -rf "$tree"' EXIT
  wrong=0
  for c in "${cases[@]}"; do
    read -r file include pass <<<"$c"
    rm -rf "${tree:?}"/*
    mkdir -p "$tree/src" "$tree/forge" "$tree/$(dirname "$file")"
    if [[ $include == \<* ]]; then
      echo "#include $include" >"$tree/$file"
    else
      echo "#include \"$include\"" >"$tree/$file"
    fi
    if bash "$self" "$tree" 2>/dev/null; then passed=yes; else passed=no; fi
    if [ "$passed" != "$pass" ]; then
      echo "check_layers --self-test: $file including $include: passed $passed, wanted $pass" >&2
      wrong=$((wrong + 1))
    fi
  done
  [ "$wrong" -eq 0 ] && echo "check_layers: ${#cases[@]} cases as they should be"
  exit "$((wrong != 0))"
fi

root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"

game="platform graphics input sound gameplay shell"

# The folders a file's folder may include, by the folder's path below src/ (and forge/).
allowed() {
  local file=$1
  case $file in
    src/platform/common/*) echo "platform platform/common" ;;
    src/platform/*/*)
      local machine=${file#src/platform/}
      machine=${machine%%/*}
      case ${file##*/} in
        # The entries that start the game on their machine stand above the shell.
        main.cpp | *_main.cpp | headless_run.cpp | headless_run.h)
          echo "platform platform/common platform/$machine $game" ;;
        *) echo "platform platform/common platform/$machine" ;;
      esac
      ;;
    src/platform/*) echo "platform" ;;
    src/graphics/*) echo "platform graphics" ;;
    src/input/*) echo "platform input" ;;
    src/sound/*) echo "platform input sound" ;;
    src/gameplay/*) echo "platform graphics input sound gameplay" ;;
    src/shell/*) echo "platform graphics input sound gameplay shell" ;;
    src/main.cpp) echo "platform platform/common platform/sdl $game" ;;
    # The forge is a tool over the whole game: it draws from the game's tables and plays its
    # levels on the headless machine.
    forge/*) echo "platform platform/common platform/headless $game" ;;
    *) echo "" ;;
  esac
}

# The folder an included path names: "platform" for platform/*.h, "platform/sdl" for
# platform/sdl/*.h, the first folder otherwise; empty for a file of the includer's own folder.
folder_of() {
  local path=$1
  case $path in
    platform/*/*) local rest=${path#platform/}; echo "platform/${rest%%/*}" ;;
    */*) echo "${path%%/*}" ;;
    *) echo "" ;;
  esac
}

failures=0
while IFS= read -r file; do
  rules=$(allowed "$file")
  while IFS=: read -r line text; do
    [ -n "$line" ] || continue
    if [[ $text =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([^\"]+)\" ]]; then
      included=${BASH_REMATCH[1]}
      folder=$(folder_of "$included")
      [ -n "$folder" ] || continue
      case " $game " in
        *" ${folder%%/*} "*) ;;
        *) continue ;;  # not one of the game's folders (stb, the forge's own headers)
      esac
      if [[ " $rules " != *" $folder "* ]]; then
        echo "$file:$line: includes \"$included\": ${file%/*} may not include $folder" >&2
        failures=$((failures + 1))
      fi
    elif [[ $text =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\<(SDL[^\>]*)\> ]]; then
      if [[ $file != src/platform/sdl/* ]]; then
        echo "$file:$line: includes <${BASH_REMATCH[1]}>: only src/platform/sdl sees SDL" >&2
        failures=$((failures + 1))
      fi
    fi
  done < <(grep -n '^[[:space:]]*#[[:space:]]*include' "$file" || true)
done < <(find src forge -type f \( -name '*.h' -o -name '*.cpp' \) | sort)

if [ "$failures" -ne 0 ]; then
  echo "check_layers: $failures include(s) against the layers" >&2
  exit 1
fi
