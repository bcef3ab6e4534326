#!/usr/bin/env bash
# usage: tools/web.sh [--build] [--port N] [--site FOLDER]
# Installs what is missing, builds the game for the browser into build-web/ and serves
# its page at http://127.0.0.1:8000/ (the loopback address only); --build only builds.
# --site serves FOLDER instead, built as it is: a static site that holds the page
# somewhere inside it, as a release's page is put on a host.
# SDL2, SDL2_mixer, libpng and zlib are built for WebAssembly from the distribution's
# sources of the installed versions, once, into ~/.cache/vexmarch/.
set -euo pipefail
cd "$(dirname "$0")/.."

serve=1
port=8000
site=
usage="usage: $0 [--build] [--port N] [--site FOLDER]"
while [[ $# -gt 0 ]]; do
  case $1 in
    --build) serve=0 ;;
    --port)
      [[ ${2:-} =~ ^[0-9]+$ ]] || { echo "$usage" >&2; exit 2; }
      port=$2
      shift ;;
    --site)
      [[ -d ${2:-} ]] || { echo "$usage" >&2; exit 2; }
      site=$(cd "$2" && pwd)
      shift ;;
    *) echo "$usage" >&2; exit 2 ;;
  esac
  shift
done
[[ -z $site || $serve -eq 1 ]] || { echo "$usage" >&2; exit 2; }

serve() {
  # Only this machine can reach the page. WebAssembly needs its own type to compile
  # while it downloads.
  exec python3 - "$1" "$port" <<'PY'
import functools, http.server, sys
class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      '.wasm': 'application/wasm', '.js': 'text/javascript'}
    def log_message(self, *args):
        pass
server = http.server.ThreadingHTTPServer(
    ('127.0.0.1', int(sys.argv[2])), functools.partial(Handler, directory=sys.argv[1]))
print(f'Serving the game at http://127.0.0.1:{server.server_port}/ (Ctrl-C stops)', flush=True)
try:
    server.serve_forever()
except KeyboardInterrupt:
    pass
PY
}
[[ -z $site ]] || serve "$site"

tools/setup.sh --web
# Emscripten's JavaScript optimizer needs the distribution's node modules also under a
# node of another origin.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
export CMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER:-$(command -v ccache || true)}
export CMAKE_C_COMPILER_LAUNCHER=${CMAKE_C_COMPILER_LAUNCHER:-$CMAKE_CXX_COMPILER_LAUNCHER}
jobs=$(nproc)

libraries=(zlib1g-dev libpng-dev libsdl2-dev libsdl2-mixer-dev)
# The recipe's own revision: raise it when the way the libraries are built changes.
recipe=2
versions="recipe-$recipe emscripten-$(emcc -dumpversion)"
for p in "${libraries[@]}"; do
  versions+=" $(dpkg-query -W -f='${source:Package}-${source:Version}' "$p")"
done
cache=${XDG_CACHE_HOME:-$HOME/.cache}/vexmarch
prefix="$cache/wasm-$(printf '%s' "$versions" | sha256sum | cut -c1-16)"

build_libraries() {
  local work src
  work=$(mktemp -d "$cache/wasm-build.XXXXXX")
  trap 'rm -rf "$work"' RETURN
  # No path of this machine goes into the libraries (SDL's assertions name their source
  # files): the sources read as /src and the build folder as /build.
  local map="-ffile-prefix-map=$cache/src=/src -ffile-prefix-map=$work=/build"
  local -x CFLAGS=$map CXXFLAGS=$map ASMFLAGS=$map
  local cmake_common=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$work/prefix"
                      -DCMAKE_PREFIX_PATH="$work/prefix" -DCMAKE_FIND_ROOT_PATH="$work/prefix"
                      -DBUILD_SHARED_LIBS=OFF -Wno-dev)

  src=$(tools/debsource.sh zlib1g-dev)
  cp -a "$src" "$work/zlib"
  (cd "$work/zlib" && CFLAGS="-O3 $map" emconfigure ./configure --static --prefix="$work/prefix" &&
     emmake make -j"$jobs" libz.a && emmake make install) >"$work/zlib.log" 2>&1 ||
    { tail -n 30 "$work/zlib.log" >&2; return 1; }

  src=$(tools/debsource.sh libpng-dev)
  emcmake cmake -S "$src" -B "$work/png" "${cmake_common[@]}" -DPNG_SHARED=OFF -DPNG_STATIC=ON \
    -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DPNG_HARDWARE_OPTIMIZATIONS=OFF \
    -DZLIB_ROOT="$work/prefix" >"$work/png.log" 2>&1 &&
    cmake --build "$work/png" -j"$jobs" >>"$work/png.log" 2>&1 &&
    cmake --install "$work/png" >>"$work/png.log" 2>&1 ||
    { tail -n 30 "$work/png.log" >&2; return 1; }

  src=$(tools/debsource.sh libsdl2-dev)
  emcmake cmake -S "$src" -B "$work/sdl" "${cmake_common[@]}" -DSDL_SHARED=OFF -DSDL_STATIC=ON \
    -DSDL_TEST=OFF >"$work/sdl.log" 2>&1 &&
    cmake --build "$work/sdl" -j"$jobs" >>"$work/sdl.log" 2>&1 &&
    cmake --install "$work/sdl" >>"$work/sdl.log" 2>&1 ||
    { tail -n 30 "$work/sdl.log" >&2; return 1; }

  # The game's sounds are WAV samples: every music format stays out.
  src=$(tools/debsource.sh libsdl2-mixer-dev)
  emcmake cmake -S "$src" -B "$work/mixer" "${cmake_common[@]}" -DSDL2MIXER_SAMPLES=OFF \
    -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF \
    -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS= -DSDL2MIXER_WAVE=ON \
    -DSDL2_DIR="$work/prefix/lib/cmake/SDL2" >"$work/mixer.log" 2>&1 &&
    cmake --build "$work/mixer" -j"$jobs" >>"$work/mixer.log" 2>&1 &&
    cmake --install "$work/mixer" >>"$work/mixer.log" 2>&1 ||
    { tail -n 30 "$work/mixer.log" >&2; return 1; }

  printf '%s\n' "$versions" >"$work/prefix/VERSIONS"
  rm -rf "$prefix"
  mv "$work/prefix" "$prefix"
}

mkdir -p "$cache"
if [[ ! -f "$prefix/VERSIONS" ]]; then
  exec 8>"$cache/.wasm-lock"
  flock 8
  if [[ ! -f "$prefix/VERSIONS" ]]; then
    echo "Building SDL2, SDL2_mixer, libpng and zlib for WebAssembly (only this once)"
    build_libraries
  fi
  flock -u 8
fi

# The pictures, sounds and guide are generated by native tools, in a build of their own.
# The presets web-host and web (CMakePresets.json). The emscripten toolchain searches
# only its own system folder unless told of the libraries' folder, which is named by
# their versions, so only this script knows it.
cmake --preset web-host >/dev/null
cmake --build --preset web-host -j"$jobs"
# A folder configured before the libraries were rebuilt (a new recipe or version) would
# still find the old ones, which its cache names: it is configured afresh.
fresh=()
if [[ -f build-web/CMakeCache.txt ]] &&
   grep -F "$cache/wasm-" build-web/CMakeCache.txt | grep -qvF "$prefix"; then
  fresh=(--fresh)
fi
VEXMARCH_WASM_PREFIX=$prefix cmake --preset web "${fresh[@]}" >/dev/null
cmake --build --preset web -j"$jobs"
echo "The page is in build-web/page; the runner is build-web/vexmarch-sim.js"
[[ $serve -eq 1 ]] || exit 0
serve "$PWD/build-web/page"
