#!/usr/bin/env bash
# usage: tools/setup.sh [--test | --web | --windows | --release | --has-fuzzer]
# Installs the Debian or Ubuntu packages that building and playing need (with --test,
# also what the tests need; with --web, the browser build; with --windows, the Windows
# build; with --release, what packs and checks the release files), only those that
# are missing. Runs apt-get as root, or through sudo. Optional packages that the
# release does not offer, or that fail to install, are named in one line each; the
# steps that need them are skipped later.
# --has-fuzzer installs nothing and tells by its exit status whether clang can
# build a libFuzzer target here.
set -euo pipefail

has_fuzzer() {
  command -v clang++ >/dev/null || return 1
  local work
  work=$(mktemp -d)
  printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' \
    >"$work/probe.cpp"
  clang++ -fsanitize=fuzzer,address "$work/probe.cpp" -o "$work/probe" >/dev/null 2>&1
  local status=$?
  rm -rf "$work"
  return $status
}
if [[ ${1:-} == --has-fuzzer ]]; then
  has_fuzzer
  exit
fi

# Building and playing the game.
required=(
  build-essential cmake pkg-config
  libsdl2-dev libsdl2-mixer-dev libpng-dev zlib1g-dev
)
# What the tests, the benchmark and the fuzzers build against; playing needs none of it.
test_libraries=(libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev)
# The browser build: the compiler, and dpkg-dev to unpack the libraries' sources.
web=(emscripten dpkg-dev python3)
# The Windows build: mingw-w64 of the posix thread model (std::thread and std::mutex),
# its objdump, wine to run the result, zip and unzip to pack and check it, dpkg-dev for
# the sources, python3 to fix the programs' link times.
windows=(g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine wine64 zip unzip dpkg-dev python3)
optional=()
if [[ ${1:-} == --web ]]; then
  required+=("${web[@]}")
fi
if [[ ${1:-} == --windows ]]; then
  required+=("${windows[@]}")
fi
# The release: the package's checks, zip, and dpkg-dev for the libraries' sources (the
# browser and Windows builds install their own).
release=(file lintian desktop-file-utils appstream dpkg-dev zip)
if [[ ${1:-} == --release ]]; then
  required+=("${release[@]}")
fi
if [[ ${1:-} == --test ]]; then
  required+=("${test_libraries[@]}")
  # A real X server for the window tests, Mesa for the OpenGL renderer, Python for the
  # check of the buttons' cues through the colour-blindness simulations.
  required+=(xvfb xauth xdotool x11-apps imagemagick libgl1-mesa-dri python3)
  # clang for the fuzzers; its libFuzzer runtime comes in a package named after
  # clang's major version on newer releases.
  optional+=(clang)
  # The browser build and a browser for its tests; without them those tests are skipped.
  optional+=("${web[@]}" chromium)
  # The Windows build, run under wine; without them those tests are skipped.
  optional+=("${windows[@]}")
  # Says where two release runs differ, when they do.
  optional+=(diffoscope-minimal)
  # The Debian package and its checks.
  required+=(file lintian desktop-file-utils appstream)
  # A window manager to grant full screen, and xprop and xwininfo to look at the window.
  required+=(openbox x11-utils)
fi

# Each check reads its command's whole output before it looks: a grep that stops at the
# first match would end the command early, and pipefail would turn that into "no".
installed() { [[ $(dpkg-query -W -f='${Status}' "$1" 2>/dev/null) == 'install ok installed' ]]; }
sudo=()
[[ $(id -u) -ne 0 ]] && sudo=(sudo)
updated=0
apt_install() {
  if [[ $updated -eq 0 ]]; then
    "${sudo[@]}" apt-get update -qq
    updated=1
  fi
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "$@"
}
# Whether the release offers the package at all.
offered() {
  local policy
  policy=$(apt-cache policy "$1" 2>/dev/null) || return 1
  grep -q 'Candidate: [^(]' <<<"$policy"
}

missing=()
for p in "${required[@]}"; do installed "$p" || missing+=("$p"); done
if [[ ${#missing[@]} -gt 0 ]]; then
  echo "Installing: ${missing[*]}"
  apt_install "${missing[@]}"
fi

install_optional() {
  local p=$1
  installed "$p" && return 0
  if [[ $updated -eq 0 ]]; then
    "${sudo[@]}" apt-get update -qq
    updated=1
  fi
  if ! offered "$p"; then
    echo "setup: $p is not offered by this release; the steps that need it are skipped"
    return 0
  fi
  echo "Installing: $p"
  apt_install "$p" || echo "setup: $p could not be installed; the steps that need it are skipped"
}
for p in "${optional[@]}"; do install_optional "$p"; done

if [[ ${1:-} == --test ]] && command -v clang >/dev/null && ! has_fuzzer; then
  major=$(clang -dumpversion | cut -d. -f1)
  install_optional "libclang-rt-$major-dev"
fi
