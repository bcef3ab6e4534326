#!/usr/bin/env bash
# usage: command_line_check.sh GAME VERSION OUTPUT_FOLDER
# The options that end the program before any window opens, as a player types them:
# what goes to standard output and error, and the exit code.
set -euo pipefail

game=$1
version=$2
out=$3
mkdir -p "$out"
failures=0
# A record folder of the check's own, with no games in it.
export XDG_DATA_HOME="$out/data"
rm -rf "$XDG_DATA_HOME"

# expect CODE STDOUT_PATTERN STDERR_PATTERN ARGUMENT...: an empty pattern means no output.
expect() {
  local code=$1 outPattern=$2 errPattern=$3 got=0
  shift 3
  "$game" "$@" >"$out/stdout" 2>"$out/stderr" </dev/null || got=$?
  local what="vexmarch $*"
  check() {
    if [[ -z "$2" ]]; then
      [[ ! -s "$out/$1" ]] || { echo "$what: unexpected $1: $(head -n3 "$out/$1")"; return 1; }
    else
      grep -q -- "$2" "$out/$1" || { echo "$what: $1 lacks '$2': $(head -n3 "$out/$1")"; return 1; }
    fi
  }
  if [[ "$got" != "$code" ]]; then
    echo "$what: exit code $got, not $code"
    failures=$((failures + 1))
    return
  fi
  check stdout "$outPattern" && check stderr "$errPattern" || failures=$((failures + 1))
}

usage='^usage: vexmarch \[opengl\] \[--scale N\] \[--fullscreen\]'
expect 0 "$usage" "" --help
expect 0 "$usage" "" -h
expect 0 "F11 or Alt+Enter" "" --help
expect 0 "^  --classic " "" --help
expect 0 "^vexmarch $version\$" "" --version
expect 0 "$usage" "" opengl --help
expect 0 "^No finished games yet" "" --scores
expect 2 "" "$usage" --bogus
expect 2 "" "unknown option '--bogus'" --bogus
expect 2 "" "$usage" opengl --scale
expect 2 "" "not '0'" --scale 0
expect 2 "" "not '9'" --scale=9

# An answer that cannot be written is a failure, said in one line.
for option in --help --version --scores; do
  got=0
  "$game" "$option" >/dev/full 2>"$out/stderr" </dev/null || got=$?
  lines=$(wc -l <"$out/stderr")
  if [[ "$got" != 1 || "$lines" != 1 ]] || ! grep -q "cannot write" "$out/stderr"; then
    echo "vexmarch $option >/dev/full: exit code $got and $lines lines: $(head -n3 "$out/stderr")"
    failures=$((failures + 1))
  fi
done
# A relative HOME gives no folder for the record, and the message says why.
(
  unset XDG_DATA_HOME
  export HOME=relative/home
  failures=0
  expect 1 "" "HOME is relative ('relative/home')" --scores
  exit "$failures"
) || failures=$((failures + 1))

((failures == 0)) || { echo "command line: $failures failed"; exit 1; }
echo "command line: every case as expected"
