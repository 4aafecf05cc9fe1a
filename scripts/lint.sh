#!/usr/bin/env bash
# The tree's own checks before any build: every C++ file as the repository's .clang-format
# writes it, and shellcheck on the scripts. Fails naming each file that differs.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
for tool in clang-format shellcheck; do
  command -v "$tool" >/dev/null || { echo "no $tool here: bash scripts/deps.sh installs it" >&2; exit 1; }
done

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  # Tracked files and new ones not yet added; never what the builds or npm left behind.
  mapfile -t sources < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h' |
    while read -r f; do [ -f "$f" ] && echo "$f"; done)
else
  mapfile -t sources < <(find src tests tools bench fuzz forge -name '*.cpp' -o -name '*.h' |
    grep -v '/node_modules/')
fi

# shellcheck disable=SC2016  # the inner script's own variables
mapfile -t misformatted < <(printf '%s\0' "${sources[@]}" | xargs -0 -r -n 16 -P "$(nproc)" \
  sh -c 'for f; do clang-format --style=file "$f" | cmp -s - "$f" || echo "$f"; done' sh | sort)
if [ ${#misformatted[@]} -gt 0 ]; then
  echo "Not formatted as .clang-format says (run: clang-format -i FILE):" >&2
  printf '  %s\n' "${misformatted[@]}" >&2
  exit 1
fi
echo "${#sources[@]} C++ files formatted"

shellcheck scripts/*.sh tests/package/*.sh .ci/run
echo "scripts pass shellcheck"
