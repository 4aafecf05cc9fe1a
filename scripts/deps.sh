#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when they are missing.
set -euo pipefail
packages=(cmake g++ make pkg-config libsdl2-dev libgtest-dev libgmock-dev libbenchmark-dev libstb-dev
  clang libclang-rt-14-dev clang-format shellcheck xvfb xauth xdotool sox)
bash "$(dirname "$0")/apt_install.sh" "${packages[@]}"
