#!/usr/bin/env bash
# usage: install_check.sh BUILD_FOLDER OUTPUT_FOLDER
# Installs the build into a fresh staging folder and runs the installed runner through
# its bin/ link from another working folder: it must find its pictures and sounds beside
# the real executable. The desktop entry, its icon and the guide's pictures must be there,
# and nothing else beside the two programs.
set -euo pipefail

build=$1
out=$2
prefix=/usr
fail() {
  echo "install: $*" >&2
  exit 1
}

rm -rf "$out"
mkdir -p "$out/elsewhere"
stage="$out/stage"
DESTDIR="$stage" cmake --install "$build" --prefix "$prefix" >"$out/install.log" ||
  fail "cmake --install failed: $(cat "$out/install.log")"
root="$stage$prefix"

for program in vexmarch vexmarch-sim; do
  [[ -L "$root/bin/$program" && -x "$root/bin/$program" ]] ||
    fail "bin/$program is not a link to the program"
  grep -qxF "$root/bin/$program" "$build/install_manifest.txt" ||
    fail "bin/$program is missing from install_manifest.txt"
done
gameFolder=$(dirname "$(readlink -f "$root/bin/vexmarch-sim")")
[[ "$gameFolder" == "$root"/* ]] || fail "bin/vexmarch-sim leads out of the installation, to $gameFolder"
contents=$(cd "$gameFolder" && ls | tr '\n' ' ')
[[ "$contents" == "docs pix snd vexmarch vexmarch-sim " ]] ||
  fail "the game's folder holds '$contents', not only the programs, docs, pix and snd"

# A game started from the title, the GunTower button pressed: the field draws the wave's
# pictures and the button plays its sound, all loaded from beside the real executable.
cat >"$out/start.script" <<'SCRIPT'
mouse 400 150
frames 1
press left
frames 2
release left
mouse 31 464
frames 1
press left
frames 1
dump draws
SCRIPT
(cd "$out/elsewhere" && "$root/bin/vexmarch-sim" ../start.script) >"$out/sim.jsonl" \
  2>"$out/sim.err" || fail "the installed vexmarch-sim failed: $(cat "$out/sim.err")"
[[ ! -s "$out/sim.err" ]] || fail "the installed vexmarch-sim complained: $(cat "$out/sim.err")"
dump=$(head -n1 "$out/sim.jsonl")
for picture in invader1.png guntower.png life.png; do
  grep -qF "\"blend\",\"$picture\"" <<<"$dump" || fail "the field does not draw $picture"
done
! grep -qE '"(opaque|blend)",""' <<<"$dump" || fail "a picture was drawn that was never loaded"
grep -qF '"sounds":["select.wav"]' <<<"$dump" || fail "the GunTower button did not play select.wav"

desktop="$root/share/applications/vexmarch.desktop"
[[ -f "$desktop" ]] || fail "no desktop entry at share/applications/vexmarch.desktop"
for line in "Type=Application" "Name=Vexmarch" "Exec=vexmarch" "Icon=vexmarch"; do
  grep -qxF "$line" "$desktop" || fail "the desktop entry lacks '$line'"
done
icon="$root/share/icons/hicolor/64x64/apps/vexmarch.png"
[[ -f "$icon" ]] || fail "no icon at share/icons/hicolor/64x64/apps/vexmarch.png"
# A PNG's signature, then its header's width and height: 64 by 64.
header=$(od -An -tx1 -N24 "$icon" | tr -d ' \n')
[[ "$header" == 89504e470d0a1a0a0000000d494844520000004000000040 ]] ||
  fail "the icon is not a 64 by 64 PNG"

guide="$gameFolder/docs/instructions.html"
for picture in $(grep -o 'src="\.\./pix/[^"]*"' "$guide" | sed 's/^src="\.\.\///; s/"$//'); do
  [[ -f "$gameFolder/$picture" ]] || fail "the guide shows $picture, which is not installed"
done
echo "install: the installed runner found its pictures and sounds; entry and icon in place"
