#!/usr/bin/env bash
# Runs the delete tests beside mounts that do not answer ($1: the test program, $2: the
# folder of the build they work in): a FUSE file system whose handler never replies, as a
# network share whose server is gone, mounted outside every folder the tests choose; and
# one that answered while a folder of it was bound elsewhere and a file system mounted on
# another, and was then stopped (SIGSTOP), its folders named as folders the tests choose
# are. In a mount namespace of its own, so that nothing else on the machine meets them,
# with a Wine prefix and wineserver of their own (made once, kept in $2), which see them as
# the tests do. A watchdog lets the mounts go after a while, which wakes whatever waited
# on them; the tests then read that it had to. Where no such mount can be made, it says
# why and skips (77).
set -eu
source "$(dirname "$0")/../../../scripts/env.sh"
source "$(dirname "$0")/own_namespace.sh"
exe=$(realpath "$1") area=$(realpath -m "$2")
skip() {
  echo "SKIPPED: $*: the delete beside a mount that never answers was not tested"
  exit 77
}
if [ "${3:-}" != inside ]; then
  check_own_mount_namespace
  [ -c /dev/fuse ] || skip "there is no /dev/fuse"
  own_wine_prefix "$area"
  exec unshare --mount --propagation private bash "$0" "$1" "$2" inside
fi

export WINEPREFIX="$area/prefix"
dead="$area/dead" gone="$area/dead-let-go" tree="$WINEPREFIX/drive_c/dead-mount-tests"
stopped="$area/stopped" photos="$area/photos-elsewhere" resume="$area/resume-stopped"
rm -rf "$tree" "$gone" "$resume" "$area/outside" "$area/beside" "$WINEPREFIX/drive_c/photos" "$WINEPREFIX/drive_c/nest"
mkdir -p "$dead" "$tree/unrelated" "$tree/holder/m" "$area/outside" "$area/beside/sub" "$stopped" "$photos"
mkdir -p "$WINEPREFIX/drive_c/photos" "$WINEPREFIX/drive_c/nest"
echo "C:\\photos, of the same name as a folder of the stopped mount" > "$WINEPREFIX/drive_c/photos/own.txt"
echo "C:\\nest, of the same name as a mount point on the stopped mount" > "$WINEPREFIX/drive_c/nest/own.txt"
echo "one file" > "$tree/unrelated/one.txt"
echo "beside the mount that never answers" > "$area/beside/sub/two.txt"
echo "outside, shown inside through a bind mount" > "$area/outside/precious.txt"
mount --bind "$area/outside" "$tree/holder/m"

# The FUSE device is opened and the file system mounted with it, and nothing ever reads
# the device: every request to the mount waits, from its first one on.
python3 - "$dead" <<'PY' &
import ctypes, os, signal, sys
fd = os.open("/dev/fuse", os.O_RDWR)
libc = ctypes.CDLL(None, use_errno=True)
options = ("fd=%d,rootmode=40000,user_id=0,group_id=0" % fd).encode()
if libc.mount(b"tavrin-dead", os.fsencode(sys.argv[1]), b"fuse.tavrin-dead", 0, options) != 0:
    sys.exit("mount: " + os.strerror(ctypes.get_errno()))
signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
while True:
    signal.pause()
PY
holder=$! server= watchdog= resumer=
# Whatever way this ends, nothing it started is left behind (each holds the test's output).
finish() {
  set +e
  trap - ERR
  for helper in $watchdog $resumer; do
    pkill -P "$helper" 2>/dev/null
    kill "$helper" 2>/dev/null
  done
  kill "$holder" 2>/dev/null
  [ -n "$server" ] && kill -KILL "$server" 2>/dev/null
  timeout 30 wineserver -k >/dev/null 2>&1
  umount "$tree/holder/m" 2>/dev/null
  umount -l "$photos" "$stopped/work/nest" 2>/dev/null
  return 0
}
trap finish EXIT
mounted() { grep -q " $1 rw[^ ]* - fuse.$2 " /proc/self/mountinfo; }
await() {
  for _ in $(seq 100); do
    mounted "$1" "$2" && return 0
    kill -0 "$3" 2>/dev/null || skip "the FUSE file system $2 could not be mounted"
    sleep 0.1
  done
  skip "the FUSE file system $2 did not appear"
}
await "$dead" tavrin-dead "$holder"
python3 "$(dirname "$0")/folders_fuse.py" "$stopped" work/photos work/nest &
server=$!
disown "$server"
await "$stopped" tavrin-folders "$server"
mount --bind "$stopped/work/photos" "$photos"
mount -t tmpfs tavrin-nest "$stopped/work/nest"
kill -STOP "$server"
( sleep "${DEAD_MOUNT_PATIENCE:-240}"; touch "$gone"; kill "$holder"; kill -KILL "$server" ) >/dev/null 2>&1 &
watchdog=$!
# The stopped file system answers again once a test leaves a file at TAVRIN_RESUME.
( while [ ! -e "$resume" ]; do sleep 0.2; done; kill -CONT "$server" ) >/dev/null 2>&1 &
resumer=$!
# Drive Z: of a prefix Wine makes is Linux's root folder.
windows() { local p=$1; echo "Z:${p//\//\\}"; }
status=0
TAVRIN_DEAD_TREE='C:\dead-mount-tests' TAVRIN_BESIDE="$(windows "$area/beside")" TAVRIN_LET_GO="$(windows "$gone")" \
  TAVRIN_STOPPED="$stopped" TAVRIN_RESUME="$(windows "$resume")" wine "$exe" --gtest_color=no || status=$?
exit "$status"
