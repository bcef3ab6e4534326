#!/usr/bin/env bash
# usage: tools/fuzzlibs.sh CC
# Builds zlib and libpng from the distribution's sources of the installed packages with
# the fuzzing instrumentation and the sanitizers, as static libraries, into a cache
# outside the clone keyed by the source versions, the compiler and the flags, and prints
# that folder (include/ and lib/). Only the first call builds; later ones print at once.
# The fuzzers link these, so that coverage and the sanitizers reach the PNG decompressor
# and filters.
set -euo pipefail

if [[ $# -ne 1 ]]; then
  echo "usage: $0 CC" >&2
  exit 2
fi
cc=$1
here=$(cd "$(dirname "$0")" && pwd)
zlib_src=$("$here/debsource.sh" zlib1g-dev)
png_src=$("$here/debsource.sh" libpng-dev)

# The fuzzers' own flags: libFuzzer's edge counters, address and undefined behaviour.
# No SIMD filter code, so the portable filters are the ones fuzzed on every machine.
flags=(-g -O1 -fPIC -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
       -fno-omit-frame-pointer -DZ_HAVE_UNISTD_H -DPNG_ARM_NEON_OPT=0 -DPNG_INTEL_SSE_OPT=0
       -DPNG_MIPS_MSA_OPT=0 -DPNG_POWERPC_VSX_OPT=0 -DPNG_LOONGARCH_LSX_OPT=0)
# A new compiler or a change to this script builds afresh.
key=$({ "$cc" --version | head -n 1; cat "$0"; } | sha256sum | cut -c1-12)
cache=${XDG_CACHE_HOME:-$HOME/.cache}/vexmarch/fuzz-libs
prefix="$cache/$(basename "$zlib_src")+$(basename "$png_src")+$key"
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
echo "fuzzlibs: building instrumented zlib and libpng into $prefix (once)" >&2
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
rm -rf "$work/obj" "$prefix"
mv "$work" "$prefix"
trap - EXIT
touch "$prefix/.built"
echo "$prefix"
