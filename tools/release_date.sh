#!/usr/bin/env bash
# usage: tools/release_date.sh
# Prints the date of dist/changelog's newest entry in seconds since 1970: the one date
# the release files carry (their SOURCE_DATE_EPOCH), the same in every clone and on
# every machine, with git or without.
set -euo pipefail
cd "$(dirname "$0")/.."
stamp=$(sed -n 's/^ -- .*>  //p' dist/changelog | head -n 1)
[[ -n $stamp ]] || { echo "release_date: dist/changelog has no signed entry" >&2; exit 1; }
date -u -d "$stamp" +%s
