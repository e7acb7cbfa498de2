#!/usr/bin/env bash
# Runs the delete tests beside a path one mount of a file system covers and another shows
# ($1: the test program, $2: the folder of the build they work in): a tmpfs mounted at tm
# and bound plainly at view, another tmpfs mounted on its folder t/p through tm only, so
# that tm/t/p shows that other file system while view/t/p shows the folder beneath it;
# drive Q: mapped to view/t/p, where the tests choose their folders: bound, bound again
# at e, and holder, holding a tmpfs of its own mounted through view. In a mount namespace
# of its own, so that nothing else on the machine meets them, with a Wine prefix and
# wineserver of their own (made once, kept in $2), whose mount manager learns of Q: as it
# starts. Where no such mount can be made, it says why and skips (77).
set -eu
source "$(dirname "$0")/../../../scripts/env.sh"
exe=$(realpath "$1") area=$(realpath -m "$2")
skip() {
  echo "SKIPPED: $*: the delete beside a covered path was not tested"
  exit 77
}
if [ "${3:-}" != inside ]; then
  [ "$(id -u)" = 0 ] || skip "not run as root, so no mount can be made"
  command -v unshare >/dev/null || skip "unshare is not there"
  unshare --mount --propagation private true 2>/dev/null || skip "no mount namespace of its own can be made"
  mkdir -p "$area"
  export WINEPREFIX="$area/prefix"
  if [ ! -f "$WINEPREFIX/.tavrin-ready" ]; then
    rm -rf "$WINEPREFIX"
    wineboot -i </dev/null >/dev/null 2>&1 || true
    timeout 60 wineserver -w || true
    [ -d "$WINEPREFIX/drive_c" ] || skip "Wine could not make a prefix"
    touch "$WINEPREFIX/.tavrin-ready"
  fi
  exec unshare --mount --propagation private bash "$0" "$1" "$2" inside
fi

export WINEPREFIX="$area/prefix"
layout="$area/layout" drive="$WINEPREFIX/dosdevices/q:"
# Whatever way this ends, the wineserver of the prefix is gone; the mounts go with the
# namespace.
finish() {
  timeout 30 wineserver -k >/dev/null 2>&1
  return 0
}
trap finish EXIT
rm -rf "$layout"
mkdir -p "$layout/tm" "$layout/view" "$layout/e"
mount -t tmpfs -o size=1m tavrin-covered "$layout/tm" || skip "mount -t tmpfs refused"
mkdir -p "$layout/tm/t/p/bound/sub" "$layout/tm/t/p/holder/in"
echo "the chosen folder's own" > "$layout/tm/t/p/bound/own.txt"
echo "deeper" > "$layout/tm/t/p/bound/sub/deeper.txt"
echo "the holder's own" > "$layout/tm/t/p/holder/own.txt"
mount --bind "$layout/tm" "$layout/view" || skip "mount --bind refused"
mount -t tmpfs -o size=1m tavrin-covering "$layout/tm/t/p"
echo "on the file system covering t/p at tm" > "$layout/tm/t/p/covering.txt"
mount --bind "$layout/view/t/p/bound" "$layout/e"
mount -t tmpfs -o size=1m tavrin-inside "$layout/view/t/p/holder/in"
echo "on a file system of its own, mounted inside" > "$layout/view/t/p/holder/in/precious.txt"
# Drive Q: of the prefix, no other drive's letter.
if [ -e "$drive" ] || [ -L "$drive" ]; then
  [ "$(readlink "$drive")" = "$layout/view/t/p" ] || skip "the prefix has a drive Q: of its own"
fi
ln -sfn "$layout/view/t/p" "$drive"
# Drive Z: of a prefix Wine makes is Linux's root folder.
windows() { local p=$1; echo "Z:${p//\//\\}"; }
status=0
# A delete that went ahead moves the folder to a recycle bin of the run's own.
XDG_DATA_HOME="$area/data" TAVRIN_COVERED="$(windows "$layout/tm/t/p")" TAVRIN_BOUND_AT="$layout/e" \
  TAVRIN_BOUND_AT_DOS="$(windows "$layout/e")" wine "$exe" --gtest_color=no || status=$?
exit "$status"
