#!/usr/bin/env bash
# usage: tools/fuzzlibs.sh CC
# Builds zlib, libpng, SDL2 (audio only) and SDL2_mixer (WAV only) from the
# distribution's sources of the installed packages with the fuzzing instrumentation and
# the sanitizers, as static libraries, into a cache outside the clone keyed by the source
# versions, the compiler and this script, and prints that folder (include/ and lib/).
# Only the first call builds; later ones print at once. The fuzzers link these, so that
# coverage and the sanitizers reach the PNG decompressor and filters and the mixer's
# WAV loading and conversion.
set -euo pipefail

if [[ $# -ne 1 ]]; then
  echo "usage: $0 CC" >&2
  exit 2
fi
cc=$1
here=$(cd "$(dirname "$0")" && pwd)
zlib_src=$("$here/debsource.sh" zlib1g-dev)
png_src=$("$here/debsource.sh" libpng-dev)
sdl_src=$("$here/debsource.sh" libsdl2-dev)
mixer_src=$("$here/debsource.sh" libsdl2-mixer-dev)

# The fuzzers' own flags: libFuzzer's edge counters, address and undefined behaviour.
instrument=(-g -O1 -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
            -fno-omit-frame-pointer)
# No SIMD filter code, so the portable filters are the ones fuzzed on every machine.
flags=("${instrument[@]}" -fPIC -DZ_HAVE_UNISTD_H -DPNG_ARM_NEON_OPT=0 -DPNG_INTEL_SSE_OPT=0
       -DPNG_MIPS_MSA_OPT=0 -DPNG_POWERPC_VSX_OPT=0 -DPNG_LOONGARCH_LSX_OPT=0)
# A new compiler or a change to this script builds afresh.
key=$({ "$cc" --version | head -n 1; cat "$0"; } | sha256sum | cut -c1-12)
cache=${XDG_CACHE_HOME:-$HOME/.cache}/vexmarch/fuzz-libs
prefix="$cache/$(basename "$zlib_src")+$(basename "$png_src")+$(basename "$sdl_src")"
prefix+="+$(basename "$mixer_src")+$key"
if [[ -f "$prefix/.built" ]]; then
  echo "$prefix"
  exit 0
fi

mkdir -p "$cache"
exec 9>"$cache/.lock"
flock 9
if [[ -f "$prefix/.built" ]]; then
  echo "$prefix"
  exit 0
fi
echo "fuzzlibs: building instrumented zlib, libpng, SDL2 and SDL2_mixer into $prefix (once)" >&2
work=$(mktemp -d "$cache/build.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/include" "$work/lib" "$work/obj/z" "$work/obj/png"
cp "$zlib_src"/zlib.h "$zlib_src"/zconf.h "$png_src"/png.h "$png_src"/pngconf.h "$work/include/"
cp "$png_src/scripts/pnglibconf.h.prebuilt" "$work/include/pnglibconf.h"

# Two compilers at a time: the machine is shared.
compile_one() { "$CC_FOR_LIBS" "${FLAGS_FOR_LIBS[@]}" -c "$1" -o "$2/$(basename "$1" .c).o"; }
export -f compile_one
export CC_FOR_LIBS=$cc
build_library() {
  local name=$1 src=$2
  shift 2
  local sources=()
  for f in "$@"; do sources+=("$src/$f.c"); done
  mkdir -p "$work/obj/$name"
  printf '%s\0' "${sources[@]}" |
    FLAGS_FOR_LIBS="${flags[*]} -I$work/include" \
    xargs -0 -P 2 -I{} bash -c 'FLAGS_FOR_LIBS=($FLAGS_FOR_LIBS); compile_one "$1" "$2"' _ {} "$work/obj/$name"
  ar rcs "$work/lib/lib$name.a" "$work/obj/$name"/*.o
}
build_library z "$zlib_src" adler32 compress crc32 deflate infback inffast inflate inftrees \
  trees uncompr zutil >&2
build_library png "$png_src" png pngerror pngget pngmem pngpread pngread pngrio pngrtran \
  pngrutil pngset pngtrans pngwio pngwrite pngwtran pngwutil >&2

# build_with_cmake SOURCE_FOLDER OPTION... : configures, builds and installs into $work.
build_with_cmake() {
  local src=$1
  shift
  local dir="$work/obj/$(basename "$src")"
  cmake -S "$src" -B "$dir" -DCMAKE_BUILD_TYPE=None -DCMAKE_C_COMPILER="$cc" \
        -DCMAKE_C_FLAGS="${instrument[*]}" -DCMAKE_PREFIX_PATH="$work" \
        -DCMAKE_INSTALL_PREFIX="$work" -DCMAKE_INSTALL_LIBDIR=lib "$@"
  cmake --build "$dir" -j2
  cmake --install "$dir"
}
# SDL with what the mixer's loader needs, audio on the dummy driver, and no devices or
# desktop services (D-Bus, loaded at run time, would hide its allocations from the leak check).
off=()
for option in VIDEO RENDER JOYSTICK HAPTIC HIDAPI SENSOR POWER LOCALE ALSA JACK ESD PIPEWIRE \
              PULSEAUDIO ARTS NAS SNDIO OSS LIBSAMPLERATE DISKAUDIO X11 WAYLAND KMSDRM RPI \
              VIVANTE OPENGL OPENGLES VULKAN IBUS DBUS LIBUDEV DUMMYVIDEO OFFSCREEN TEST SHARED; do
  off+=("-DSDL_$option=OFF")
done
build_with_cmake "$sdl_src" -DSDL_STATIC=ON "${off[@]}" >&2
off=()
for option in SAMPLES FLAC MOD MP3 MIDI OPUS VORBIS CMD VENDORED; do off+=("-DSDL2MIXER_$option=OFF"); done
build_with_cmake "$mixer_src" -DBUILD_SHARED_LIBS=OFF -DSDL2MIXER_WAVE=ON "${off[@]}" >&2
rm -rf "$work/obj" "$prefix"
mv "$work" "$prefix"
trap - EXIT
touch "$prefix/.built"
echo "$prefix"
