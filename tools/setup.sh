#!/usr/bin/env bash
# Installs the Debian or Ubuntu packages that building, playing and testing need,
# only those that are missing. Runs apt-get as root, or through sudo.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libsdl2-dev libsdl2-mixer-dev libpng-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev
)
if [[ ${1:-} == --test ]]; then
  # A real X server for the window tests, Mesa for the OpenGL renderer, clang for
  # the fuzzers.
  packages+=(xvfb xauth xdotool x11-apps imagemagick libgl1-mesa-dri clang libclang-rt-14-dev)
  # A window manager to grant full screen, and xprop and xwininfo to look at the window.
  packages+=(openbox x11-utils)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[[ $(id -u) -ne 0 ]] && sudo=(sudo)
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
