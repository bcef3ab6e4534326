#!/usr/bin/env bash
# usage: tests/windows/zip_check.sh ZIP NATIVE_BUILD
# The zip a Windows player unpacks: one folder holding the game, the two SDL DLLs, the
# licence and the README, and exactly the native build's pictures, sounds and guide;
# the game and its DLLs import nothing but Windows' own DLLs and each other, so no
# runtime of the build machine's compilers is missing on a player's machine.
set -euo pipefail
if [[ $# -ne 2 ]]; then
  echo "usage: $0 ZIP NATIVE_BUILD" >&2
  exit 2
fi
zip=$1
nativeBuild=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "zip check: $*" >&2; exit 1; }

unzip -Z1 "$zip" | LC_ALL=C sort >"$work/listed"
top=$(cut -d/ -f1 "$work/listed" | sort -u)
[[ $top =~ ^vexmarch-[0-9.]+$ ]] || fail "the zip's top folder is '$top', not vexmarch-VERSION"
{
  printf '%s\n' "$top/" "$top/LICENSE.txt" "$top/README.txt" "$top/SDL2.dll" \
    "$top/SDL2_mixer.dll" "$top/vexmarch.exe"
  for folder in docs pix snd; do
    echo "$top/$folder/"
    (cd "$nativeBuild" && find "$folder" -type f) | sed "s|^|$top/|"
  done
} | LC_ALL=C sort >"$work/wanted"
diff "$work/wanted" "$work/listed" >"$work/diff" ||
  fail "the zip's files differ from what a player needs (< missing, > extra): $(cat "$work/diff")"

unzip -q "$zip" -d "$work"
shipped=" sdl2.dll sdl2_mixer.dll "
# DLLs every 64-bit Windows has in its system folder.
system=" advapi32.dll gdi32.dll imm32.dll kernel32.dll msvcrt.dll ole32.dll oleaut32.dll \
setupapi.dll shell32.dll user32.dll version.dll winmm.dll "
for binary in vexmarch.exe SDL2.dll SDL2_mixer.dll; do
  x86_64-w64-mingw32-objdump -p "$work/$top/$binary" | sed -n 's/^[[:space:]]*DLL Name: //p' \
    >"$work/imports"
  [[ -s "$work/imports" ]] || fail "$binary imports nothing: objdump could not read it"
  while read -r dll; do
    lower=${dll,,}
    [[ $shipped == *" $lower "* || $system == *" $lower "* ]] ||
      fail "$binary imports $dll, which is neither Windows' own nor in the zip"
  done <"$work/imports"
done
echo "zip check: $(wc -l <"$work/listed") entries, $(du -k "$zip" | cut -f1) KB; imports only Windows' own DLLs and the shipped ones"
