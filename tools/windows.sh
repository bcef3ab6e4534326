#!/usr/bin/env bash
# usage: tools/windows.sh [--libraries | --tests]
# Installs what is missing and cross-builds the game for 64-bit Windows into
# build-windows/, with the distribution's mingw-w64 compilers: the zip a player unpacks
# and plays (build-windows/vexmarch-VERSION-win64.zip) and, beside it, the runner
# vexmarch-sim.exe. SDL2, SDL2_mixer, libpng and zlib are built for Windows from the
# distribution's sources of the installed versions, once, into ~/.cache/vexmarch/;
# --libraries stops after that and prints the folder they are in. --tests also builds
# vexmarch_tests.exe, the suites that run under wine (GoogleTest from libgtest-dev's source
# and nlohmann-json3-dev, which tools/setup.sh --test installs).
set -euo pipefail
cd "$(dirname "$0")/.."

libraries_only=0
tests=OFF
case ${1:-} in
  '') ;;
  --libraries) libraries_only=1 ;;
  --tests) tests=ON ;;
  *) echo "usage: $0 [--libraries | --tests]" >&2; exit 2 ;;
esac

tools/setup.sh --windows >&2
export CMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER:-$(command -v ccache || true)}
export CMAKE_C_COMPILER_LAUNCHER=${CMAKE_C_COMPILER_LAUNCHER:-$CMAKE_CXX_COMPILER_LAUNCHER}
jobs=$(nproc)
toolchain=$PWD/tools/mingw-w64.cmake
host=x86_64-w64-mingw32

# The recipe's own revision: raise it when the way the libraries are built changes.
recipe=2
libraries=(zlib1g-dev libpng-dev libsdl2-dev libsdl2-mixer-dev)
versions="recipe-$recipe $($host-g++-posix --version | head -n 1)"
for p in g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev binutils-mingw-w64-x86-64; do
  versions+=" $(dpkg-query -W -f='${Package}-${Version}' "$p")"
done
for p in "${libraries[@]}"; do
  versions+=" $(dpkg-query -W -f='${source:Package}-${source:Version}' "$p")"
done
cache=${XDG_CACHE_HOME:-$HOME/.cache}/vexmarch
prefix="$cache/mingw-$(printf '%s' "$versions" | sha256sum | cut -c1-16)"

# The C runtime's helpers go into each DLL, so that only SDL2.dll and SDL2_mixer.dll
# travel with the game.
static_runtime="-static-libgcc"

# took NAME START: one line on how long a library's build took.
took() { echo "Built $1 for Windows in $((SECONDS - $2)) s" >&2; }

build_libraries() {
  local work src start
  work=$(mktemp -d "$cache/mingw-build.XXXXXX")
  trap 'rm -rf "$work"' RETURN
  # No path of this machine goes into the libraries (SDL's assertions name their source
  # files): the sources read as /src and the build folder as /build.
  local map="-ffile-prefix-map=$cache/src=/src -ffile-prefix-map=$work=/build"
  local -x CFLAGS=$map CXXFLAGS=$map ASMFLAGS=$map
  local cmake_common=(-DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release
                      -DCMAKE_INSTALL_PREFIX="$work/prefix" -DCMAKE_PREFIX_PATH="$work/prefix"
                      -DCMAKE_FIND_ROOT_PATH="$work/prefix"
                      -DCMAKE_SHARED_LINKER_FLAGS="$static_runtime" -Wno-dev)

  # Debian's zlib source has no win32/ makefile; its configure cross-builds by CHOST.
  start=$SECONDS
  src=$(tools/debsource.sh zlib1g-dev)
  cp -a "$src" "$work/zlib"
  (cd "$work/zlib" && CFLAGS="-O3 $map" CHOST=$host CC=$host-gcc-posix AR=$host-ar RANLIB=$host-ranlib \
     ./configure --static --prefix="$work/prefix" &&
     make -j"$jobs" libz.a && make install) >"$work/zlib.log" 2>&1 ||
    { tail -n 30 "$work/zlib.log" >&2; return 1; }
  took zlib $start

  # ZLIB_ROOT: wine's own zlib1.dll would be found first otherwise.
  start=$SECONDS
  src=$(tools/debsource.sh libpng-dev)
  cmake -S "$src" -B "$work/png" "${cmake_common[@]}" -DPNG_SHARED=OFF -DPNG_STATIC=ON \
    -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DPNG_HARDWARE_OPTIMIZATIONS=OFF \
    -DZLIB_ROOT="$work/prefix" -DZLIB_LIBRARY="$work/prefix/lib/libz.a" \
    -DZLIB_INCLUDE_DIR="$work/prefix/include" >"$work/png.log" 2>&1 &&
    cmake --build "$work/png" -j"$jobs" >>"$work/png.log" 2>&1 &&
    cmake --install "$work/png" >>"$work/png.log" 2>&1 ||
    { tail -n 30 "$work/png.log" >&2; return 1; }
  took libpng $start

  start=$SECONDS
  src=$(tools/debsource.sh libsdl2-dev)
  cmake -S "$src" -B "$work/sdl" "${cmake_common[@]}" -DSDL_SHARED=ON -DSDL_STATIC=OFF \
    -DSDL_TEST=OFF >"$work/sdl.log" 2>&1 &&
    cmake --build "$work/sdl" -j"$jobs" >>"$work/sdl.log" 2>&1 &&
    cmake --install "$work/sdl" >>"$work/sdl.log" 2>&1 ||
    { tail -n 30 "$work/sdl.log" >&2; return 1; }
  took SDL2 $start

  # The game's sounds are WAV samples: every music format stays out.
  start=$SECONDS
  src=$(tools/debsource.sh libsdl2-mixer-dev)
  cmake -S "$src" -B "$work/mixer" "${cmake_common[@]}" -DSDL2MIXER_SAMPLES=OFF \
    -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF \
    -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS= -DSDL2MIXER_WAVE=ON \
    -DSDL2_DIR="$work/prefix/lib/cmake/SDL2" >"$work/mixer.log" 2>&1 &&
    cmake --build "$work/mixer" -j"$jobs" >>"$work/mixer.log" 2>&1 &&
    cmake --install "$work/mixer" >>"$work/mixer.log" 2>&1 ||
    { tail -n 30 "$work/mixer.log" >&2; return 1; }
  took SDL2_mixer $start

  printf '%s\n' "$versions" >"$work/prefix/VERSIONS"
  rm -rf "$prefix"
  mv "$work/prefix" "$prefix"
}

mkdir -p "$cache"
if [[ ! -f "$prefix/VERSIONS" ]]; then
  exec 8>"$cache/.mingw-lock"
  flock 8
  if [[ ! -f "$prefix/VERSIONS" ]]; then
    echo "Building SDL2, SDL2_mixer, libpng and zlib for Windows (only this once)" >&2
    build_libraries
  fi
  flock -u 8
fi
if [[ $libraries_only -eq 1 ]]; then
  echo "$prefix"
  exit 0
fi

# The pictures, sounds and guide are generated by native tools, in a build of their own.
# The presets windows-host and windows (CMakePresets.json); the libraries' folder is
# named by their versions, so only this script knows it.
cmake --preset windows-host >/dev/null
cmake --build --preset windows-host -j"$jobs"
# A folder configured before the libraries were rebuilt (a new recipe or version) would
# still find the old ones, which its cache names: it is configured afresh.
fresh=()
if [[ -f build-windows/CMakeCache.txt ]] &&
   grep -F "$cache/mingw-" build-windows/CMakeCache.txt | grep -qvF "$prefix"; then
  fresh=(--fresh)
fi
VEXMARCH_MINGW_PREFIX=$prefix cmake --preset windows -DVEXMARCH_TESTS=$tests "${fresh[@]}" >/dev/null
targets=(vexmarch vexmarch-sim)
[[ $tests == OFF ]] || targets+=(vexmarch_tests)
cmake --build build-windows -j"$jobs" --target "${targets[@]}"

# The zip: one folder with the game, the DLLs it loads, its data, the licence and a
# player's README. Fixed dates and order, so that the same sources give the same zip.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-windows/CMakeCache.txt)
name=vexmarch-$version
stage=build-windows/zip
rm -rf "$stage"
mkdir -p "$stage/$name"
$host-strip -o "$stage/$name/vexmarch.exe" build-windows/vexmarch.exe
for dll in SDL2.dll SDL2_mixer.dll; do
  $host-strip -o "$stage/$name/$dll" "build-windows/$dll"
done
cp -r build-windows/pix build-windows/snd build-windows/docs "$stage/$name/"
# Windows' own editor shows the texts best with its own line ends.
sed 's/$/\r/' LICENSE >"$stage/$name/LICENSE.txt"
sed 's/$/\r/' dist/windows/README.txt >"$stage/$name/README.txt"
# The same sources give the same zip: every date, the programs' link times included, is
# the changelog's newest entry (a zip keeps local time, hence UTC), and the files are
# read-only in writable folders, in a fixed order, with no owners.
epoch=${SOURCE_DATE_EPOCH:-$(tools/release_date.sh)}
python3 tools/pe_stamp.py "$epoch" "$stage/$name"/*.exe "$stage/$name"/*.dll
find "$stage" -type d -exec chmod 755 {} + -o -type f -exec chmod 644 {} +
find "$stage" -exec touch -h -d "@$epoch" {} +
zip_file=$PWD/build-windows/$name-win64.zip
rm -f "$zip_file"
(cd "$stage" && find "$name" | LC_ALL=C sort | TZ=UTC zip -q -X -9 "$zip_file" -@)
echo "The game is $zip_file; the runner is build-windows/vexmarch-sim.exe"
