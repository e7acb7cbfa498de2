#!/usr/bin/env bash
# The browser's fixture on a machine where mounts of others stand: one whose path holds a
# byte that is no text (0xff), and a bind mount of a folder outside made inside drive T:.
# The fixture runs, empties T: without going through that mount, and its "unmount" takes
# away its own mounts and no other. In a mount namespace of its own, against a prefix as
# Wine makes one as far as the fixture looks. $1: a scratch folder of the build.
set -u
area=$1
fixture="$(dirname "$0")/make_hostile_folders.sh"
source "$(dirname "$0")/own_namespace.sh"
skip() {
  echo "SKIPPED: $*: the fixture was not tried beside other mounts"
  exit 77
}
if [ "${2:-}" != inside ]; then
  check_own_mount_namespace
  exec unshare --mount --propagation private bash "$0" "$area" inside
fi

failed=0
fail() {
  echo "FAILED: $*"
  failed=1
}
# What is mounted at or below a folder, one mount point a line (the odd byte shown as \377).
mounted_below() {
  python3 - "$1" <<'PY'
import os, sys
folder = os.fsencode(sys.argv[1])
for line in open("/proc/self/mountinfo", "rb"):
    p = line.split(b" ")[4].replace(b"\\040", b" ")
    if p == folder or p.startswith(folder + b"/"):
        print(p.decode(errors="backslashreplace"))
PY
}

rm -rf "$area"
mkdir -p "$area/prefix/dosdevices" "$area/prefix/drive_c/users/someone/Desktop" "$area/disk/inner" "$area/keep" \
  "$area/other/$(printf '\377')"
area=$(realpath "$area")
ln -s "$area/disk" "$area/prefix/dosdevices/t:"
printf 'test drive of %s' "$area/prefix" > "$area/disk/.tavrin-test-drive"
echo "outside drive T:" > "$area/keep/precious.txt"
echo "a leftover of an earlier run" > "$area/disk/leftover.txt"
mount --bind "$area/keep" "$area/disk/inner" || skip "mount --bind refused"
mount -t tmpfs tavrin-other "$area/other/$(printf '\377')" || skip "mount -t tmpfs refused"

export WINEPREFIX="$area/prefix" XDG_DATA_HOME="$area/data/share"
if ! bash "$fixture" > "$area/out" 2>&1; then
  fail "the fixture stopped"
fi
sed 's/^/  fixture: /' "$area/out"
[ "$(cat "$area/keep/precious.txt" 2>/dev/null)" = "outside drive T:" ] ||
  fail "the file of the folder mounted inside T: is gone"
[ ! -e "$area/disk/leftover.txt" ] || fail "T: was not emptied"
[ -n "$(mounted_below "$WINEPREFIX/drive_c/tavrin-hostile")" ] || fail "the fixture made no mount of its own"

if ! bash "$fixture" unmount > "$area/out" 2>&1; then
  fail "the fixture's unmount stopped"
fi
sed 's/^/  unmount: /' "$area/out"
left=$(mounted_below "$WINEPREFIX")
[ -z "$left" ] || fail "the fixture's own mounts stayed: $left"
[ -n "$(mounted_below "$area/other")" ] || fail "the mount with the odd name was taken away"
[ -n "$(mounted_below "$area/disk/inner")" ] || fail "the mount inside T: was taken away"
[ "$failed" = 0 ] && echo "the fixture ran beside a mount named with a byte 0xff and one inside T:, and took away its own mounts only"
exit "$failed"
