#!/usr/bin/env bash
# Installs the Debian or Ubuntu packages that building, playing and testing need,
# only those that are missing. Runs apt-get as root, or through sudo.
# --web adds the browser build; --test adds what the tests need, the browser build and
# its browser among it (without them the test script skips the web tests).
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libsdl2-dev libsdl2-mixer-dev libpng-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev
)
# The browser build: the compiler, and dpkg-dev to unpack the libraries' sources.
web=(emscripten dpkg-dev python3)
optional=()
if [[ ${1:-} == --web ]]; then
  packages+=("${web[@]}")
fi
if [[ ${1:-} == --test ]]; then
  # A real X server for the window tests, Mesa for the OpenGL renderer, clang for
  # the fuzzers.
  packages+=(xvfb xauth xdotool x11-apps imagemagick libgl1-mesa-dri clang libclang-rt-14-dev)
  optional=("${web[@]}" chromium)
fi

sudo=()
[[ $(id -u) -ne 0 ]] && sudo=(sudo)
updated=0
install_missing() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [[ ${#missing[@]} -eq 0 ]] && return 0
  echo "Installing: ${missing[*]}"
  if [[ $updated -eq 0 ]]; then
    "${sudo[@]}" apt-get update -qq
    updated=1
  fi
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

install_missing "${packages[@]}"
if [[ ${#optional[@]} -gt 0 ]]; then
  install_missing "${optional[@]}" ||
    echo "setup: could not install ${optional[*]}: the web tests will be skipped"
fi
