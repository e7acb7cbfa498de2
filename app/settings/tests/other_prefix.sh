#!/usr/bin/env bash
# Runs the restore and backup tests beside a program of another Wine prefix ($1: the test
# program, $2: the folder of the build they work in). The tests run in the test prefix;
# the other prefix (made once, kept in $2) has a wineserver of its own, kept running while
# they run, and the tests start its program themselves.
set -eu
# A step that fails names its line.
source "$(dirname "$0")/../../../scripts/env.sh"
exe=$(realpath "$1") area=$(realpath -m "$2")
other="$area/prefix"
mkdir -p "$area"
if [ ! -f "$other/.tavrin-ready" ]; then
  rm -rf "$other"
  WINEPREFIX=$other wineboot -i </dev/null >/dev/null 2>&1 || true
  WINEPREFIX=$other timeout 300 wineserver -w || true
  [ -d "$other/drive_c" ] || { echo "FAILED: Wine could not make a second prefix in $other" >&2; exit 1; }
  touch "$other/.tavrin-ready"
fi
# The other prefix's wineserver stays up while the tests run: each of its programs then
# starts in moments. It is ended afterwards, whatever happened.
WINEPREFIX=$other wineserver -p >/dev/null 2>&1 || true
trap 'WINEPREFIX=$other wineserver -k >/dev/null 2>&1 || true' EXIT
TAVRIN_OWN_PREFIX=$WINEPREFIX TAVRIN_OTHER_PREFIX=$other TAVRIN_WINE=$(command -v wine) wine "$exe" --gtest_color=no
