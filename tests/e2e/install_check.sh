#!/usr/bin/env bash
# usage: install_check.sh BUILD_FOLDER OUTPUT_FOLDER
# Installs the build into a staging folder (DESTDIR) and into a prefix of its own, as a
# player's `--prefix ~/.local` would, and checks the layout: the game alone in bin/, its
# pix, snd and docs in share/vexmarch/, the desktop entry, metainfo, icons and man page
# in place. The headless runner, copied into the prefix's bin/ as a probe since it is
# not installed, must then find the pictures and sounds from there, as the game does.
set -euo pipefail

build=$1
out=$2
prefix=/usr
id=org.vexmarch.Vexmarch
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

# Every file installed, apart from the game's data, which is held against the build's.
expected="bin/vexmarch
share/applications/$id.desktop
share/doc/vexmarch/changelog.gz
share/doc/vexmarch/copyright"
for size in 16 32 48 64 128 256; do
  expected+=$'\n'"share/icons/hicolor/${size}x$size/apps/$id.png"
done
expected+=$'\n'"share/man/man6/vexmarch.6.gz
share/metainfo/$id.metainfo.xml"
found=$(cd "$root" && find . -path ./share/vexmarch -prune -o -not -type d -print | sed 's|^\./||' | sort)
[[ "$found" == "$(sort <<<"$expected")" ]] ||
  fail "installed files differ from the expected ones:"$'\n'"$(diff <(sort <<<"$expected") - <<<"$found")"
[[ -f "$root/bin/vexmarch" && ! -L "$root/bin/vexmarch" && -x "$root/bin/vexmarch" ]] ||
  fail "bin/vexmarch is not the program itself"
for folder in pix snd docs; do
  diff <(cd "$build/$folder" && find . -type f | sort) \
       <(cd "$root/share/vexmarch/$folder" && find . -type f | sort) >"$out/$folder.diff" ||
    fail "share/vexmarch/$folder differs from the build's: $(cat "$out/$folder.diff")"
done
[[ "$(ls "$root/share/vexmarch" | tr '\n' ' ')" == "docs pix snd " ]] ||
  fail "share/vexmarch holds more than docs, pix and snd"
grep -qxF "$prefix/bin/vexmarch" "$build/install_manifest.txt" ||
  fail "bin/vexmarch is missing from install_manifest.txt"

desktop="$root/share/applications/$id.desktop"
for line in "Type=Application" "Name=Vexmarch" "Exec=vexmarch" "Icon=$id"; do
  grep -qxF "$line" "$desktop" || fail "the desktop entry lacks '$line'"
done
grep -qF "<launchable type=\"desktop-id\">$id.desktop</launchable>" \
  "$root/share/metainfo/$id.metainfo.xml" || fail "the metainfo does not name $id.desktop"
# A PNG's signature, then its header's width and height.
for size in 16 32 48 64 128 256; do
  icon="$root/share/icons/hicolor/${size}x$size/apps/$id.png"
  header=$(od -An -tx1 -N24 "$icon" | tr -d ' \n')
  [[ "$header" == "89504e470d0a1a0a0000000d49484452$(printf '%08x%08x' "$size" "$size")" ]] ||
    fail "the ${size}x$size icon is not a $size by $size PNG"
done
guide="$root/share/vexmarch/docs/instructions.html"
for picture in $(grep -o 'src="\.\./pix/[^"]*"' "$guide" | sed 's/^src="\.\.\///; s/"$//'); do
  [[ -f "$root/share/vexmarch/$picture" ]] || fail "the guide shows $picture, which is not installed"
done

# A prefix of the player's own, then moved elsewhere: nothing may point back to it.
cmake --install "$build" --prefix "$out/first/.local" >>"$out/install.log"
mv "$out/first" "$out/moved"
home="$out/moved/.local"
cp "$build/vexmarch-sim" "$home/bin/"

# A game started from the title, the GunTower button pressed: the field draws the wave's
# pictures and the button plays its sound, all found through ../share/vexmarch.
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
(cd "$out/elsewhere" && "$home/bin/vexmarch-sim" ../start.script) >"$out/sim.jsonl" \
  2>"$out/sim.err" || fail "the runner in the moved prefix failed: $(cat "$out/sim.err")"
[[ ! -s "$out/sim.err" ]] || fail "the runner in the moved prefix complained: $(cat "$out/sim.err")"
dump=$(head -n1 "$out/sim.jsonl")
for picture in invader1.png guntower.png life.png; do
  grep -qF "\"blend\",\"$picture\"" <<<"$dump" || fail "the field does not draw $picture"
done
! grep -qE '"(opaque|blend)",""' <<<"$dump" || fail "a picture was drawn that was never loaded"
grep -qF '"sounds":["select.wav"]' <<<"$dump" || fail "the GunTower button did not play select.wav"

# The installed game itself runs: its record listing needs no window.
scores=$(cd "$out/elsewhere" && XDG_DATA_HOME="$out/data" "$home/bin/vexmarch" --scores) ||
  fail "the installed vexmarch --scores failed"
[[ "$scores" == "No finished games yet." ]] || fail "the installed vexmarch --scores printed '$scores'"
echo "install: layout as expected; a moved prefix still finds its pictures and sounds"
