#!/usr/bin/env bash
# Runs Windows programs under wine, quietly; sourced by the Windows tests. WINDOWS_BUILD
# names the cross build; its wine prefix (a Windows user's files) is made once, with a
# lock, and shared by the tests. No dialog asks for the .NET or HTML runtimes.
# Run as a command it is the tests' way to wine:
#   wine.sh run PROGRAM ARG...   runs a program of the cross build in its prefix
#   wine.sh stop WINDOWS_BUILD   ends every wine process of the build's prefix
if [[ ${BASH_SOURCE[0]} == "$0" ]]; then
  case ${1:-}/$# in
    run/[2-9]* | run/[1-9][0-9]*) WINDOWS_BUILD=$(dirname "$2") ;;
    stop/2) WINDOWS_BUILD=$2 ;;
    *) echo "usage: $0 run PROGRAM ARG... | stop WINDOWS_BUILD" >&2; exit 2 ;;
  esac
fi

export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export WINEPREFIX=${WINEPREFIX:-$(realpath "$WINDOWS_BUILD")/wine}
# Debian's wine64 runs 64-bit programs directly; the wine wrapper would ask for wine32.
WINE=$(command -v wine64 || echo /usr/lib/wine/wine64)

have_wine() { [[ -x $WINE ]]; }

prepare_prefix() {
  mkdir -p "$(dirname "$WINEPREFIX")"
  (
    flock 9
    if [[ ! -f $WINEPREFIX/.vexmarch-ready ]]; then
      "$WINE" wineboot --init >/dev/null 2>&1 || true
      # A web page opens in the browser, as on a Windows with one: without wine's HTML
      # engine no program claims .html, and wine's launcher hands it to xdg-open.
      "$WINE" reg add 'HKLM\Software\Classes\.html' /ve /d htmlfile /f >/dev/null 2>&1 || true
      "$(dirname "$WINE")/wineserver" -w 2>/dev/null || true
      [[ -f $WINEPREFIX/system.reg ]] && touch "$WINEPREFIX/.vexmarch-ready"
    fi
  ) 9>"$WINEPREFIX.lock"
  [[ -f $WINEPREFIX/.vexmarch-ready ]]
}

# Ends every wine process of the prefix: a wine desktop left from an earlier journey would
# keep the screen of that journey's X display.
stop_wine() {
  "$(dirname "$WINE")/wineserver" -k 2>/dev/null || true
  "$(dirname "$WINE")/wineserver" -w 2>/dev/null || true
}

# The prefix's roaming application data, where the game keeps the player's files.
appdata() { echo "$WINEPREFIX/drive_c/users/$(id -un)/AppData/Roaming"; }

if [[ ${BASH_SOURCE[0]} == "$0" ]]; then
  if [[ $1 == stop ]]; then
    stop_wine
    exit 0
  fi
  shift
  prepare_prefix || { echo "wine: no wine prefix could be made in $WINEPREFIX" >&2; exit 1; }
  exec "$WINE" "$@"
fi
