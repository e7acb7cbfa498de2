#!/usr/bin/env bash
# The browser's fixture run against a prefix whose drive T: is not the test drive that
# scripts/test maps (no mark on it, or the mark of another prefix): it refuses, and the
# drive and the prefix stay as they were. $1: a scratch folder of the build.
set -u
area=$1
fixture="$(dirname "$0")/make_hostile_folders.sh"
rm -rf "$area"
# A prefix as Wine makes one, as far as the fixture looks.
mkdir -p "$area/prefix/dosdevices" "$area/prefix/drive_c/users/someone/Desktop" "$area/disk" "$area/data"
ln -s "$area/disk" "$area/prefix/dosdevices/t:"
failed=0
for mark in none another; do
  echo "the user's own: $mark" > "$area/disk/keep-$mark.txt"
  rm -f "$area/disk/.tavrin-test-drive"
  [ "$mark" = another ] && printf 'test drive of %s' "$area/another-prefix" > "$area/disk/.tavrin-test-drive"
  if WINEPREFIX="$area/prefix" XDG_DATA_HOME="$area/data/share" bash "$fixture" >"$area/out" 2>&1; then
    echo "FAILED ($mark mark): the fixture ran on a drive it does not own"
    failed=1
  fi
  sed 's/^/  fixture: /' "$area/out"
  if [ "$(cat "$area/disk/keep-$mark.txt" 2>/dev/null)" != "the user's own: $mark" ]; then
    echo "FAILED ($mark mark): the drive's file is gone"
    failed=1
  fi
  if [ -e "$area/prefix/drive_c/tavrin-hostile" ] || [ -e "$area/data/share" ]; then
    echo "FAILED ($mark mark): the fixture made folders in the prefix"
    failed=1
  fi
done
[ "$failed" = 0 ] && echo "the fixture refused a drive T: that is not the test drive, and left it as it was"
exit "$failed"
