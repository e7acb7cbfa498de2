#!/usr/bin/env bash
# Makes, on the test prefix's drive C:, the folders the browser's safety test works in:
# names Win32 cannot make (a trailing blank or dot, dots only), symbolic links, which
# Wine reports as reparse points (FILE_ATTRIBUTE_REPARSE_POINT) but cannot make itself
# (its CreateSymbolicLinkW reports success and makes nothing), nor move (its MoveFileW
# moves what a link leads to), bind mounts, pipes and sockets. Made afresh for each run.
# With "unmount": only takes the run's bind mounts and drive letters away (after the
# tests, whatever they did).
set -eu
: "${WINEPREFIX:?the test prefix is named by WINEPREFIX}"
# A step that fails names its line.
source "$(dirname "$0")/../../../scripts/env.sh"
: "${XDG_DATA_HOME:?the recycle bin of the run is kept under XDG_DATA_HOME}"

root="$WINEPREFIX/drive_c/tavrin-hostile"
# Mount points the fixture makes outside its folder, on no drive of the prefix but Z:.
elsewhere="$WINEPREFIX/tavrin-elsewhere"
# Where it mounts a file system of its own on C:, beside its folder (which tests picture
# whole).
reuse="$WINEPREFIX/drive_c/tavrin-reuse"

# The mount points at or below the folders named, deepest first, each ended by a NUL. The
# list is read as bytes: a mount anywhere on the machine may have a name that is no text.
mounts_below() {
  python3 - "$@" <<'PY'
import os, sys
folders = [os.path.realpath(os.fsencode(f)) for f in sys.argv[1:]]
def unescape(b):
    out, i = b"", 0
    while i < len(b):
        if b[i:i+1] == b"\\" and len(b[i+1:i+4]) == 3 and all(48 <= c <= 55 for c in b[i+1:i+4]):
            out += bytes([int(b[i+1:i+4], 8)]); i += 4
        else:
            out += b[i:i+1]; i += 1
    return out
points = []
with open("/proc/self/mountinfo", "rb") as f:
    for line in f:
        p = unescape(line.split(b" ")[4])
        if any(p == d or p.startswith(d + b"/") for d in folders):
            points.append(p)
for p in sorted(points, key=len, reverse=True):
    sys.stdout.buffer.write(p + b"\0")
PY
}

# Every mount of the fixture's, deepest first: a removal of the folder would go through a
# bind mount into what it shows (the program folder among them).
unmount_all() {
  local point listed
  listed=$(mktemp)
  mounts_below "$root" "$elsewhere" "$reuse" > "$listed"
  while IFS= read -r -d '' point; do
    umount "$point" || umount -l "$point"
  done < "$listed"
  rm -f "$listed"
}
# Drive letters the fixture maps into its folders (Wine reads its drive folder each time
# it names a file, so they take effect at once).
drive_links=("$WINEPREFIX/dosdevices/r:" "$WINEPREFIX/dosdevices/s:")
unmap_drives() {
  local link
  for link in "${drive_links[@]}"; do
    case "$(readlink "$link" 2>/dev/null)" in "$root"/*) rm "$link" ;; esac
  done
}
if [ "${1:-}" = unmount ]; then
  unmount_all
  unmap_drives
  rm -rf "$elsewhere" "$reuse"
  exit 0
fi

# Drive T: (mapped by scripts/test before Wine starts: its mount manager learns of a drive
# only then) is emptied for the run, but only where scripts/test left its mark: in another
# prefix T: may be a disk of the user's. Nothing is made or emptied otherwise.
drive=$(readlink "$WINEPREFIX/dosdevices/t:") || { echo "drive T: is mapped by scripts/test" >&2; exit 1; }
mark="$drive/.tavrin-test-drive"
if [ "$(cat "$mark" 2>/dev/null)" != "test drive of $WINEPREFIX" ]; then
  echo "T: ($drive) is not the test drive scripts/test maps for $WINEPREFIX: nothing done" >&2
  exit 1
fi

# Wine makes its recycle bin in this folder, but not the folder itself: without it every
# delete of the run would be for good.
# What earlier runs put in it is emptied out. The run without a bin names a file in its
# place, beside it.
mkdir -p "$XDG_DATA_HOME"
rm -rf "$XDG_DATA_HOME/Trash"
rm -rf "$XDG_DATA_HOME/../path-no-bin"
touch "$XDG_DATA_HOME/../path-no-bin"

# The user's own folders as folders of the prefix: Wine links them to the home folder of
# whoever runs the tests, which the tests make folders in and delete from.
for folder in "$WINEPREFIX"/drive_c/users/*/Desktop "$WINEPREFIX"/drive_c/users/*/Documents \
  "$WINEPREFIX"/drive_c/users/*/Downloads "$WINEPREFIX"/drive_c/users/*/Music \
  "$WINEPREFIX"/drive_c/users/*/Pictures "$WINEPREFIX"/drive_c/users/*/Videos; do
  if [ -L "$folder" ]; then rm "$folder" && mkdir "$folder"; fi
done


unmount_all
unmap_drives
rm -rf "$root" "$elsewhere" "$reuse"
mkdir -p "$root" "$elsewhere" "$reuse"
cd "$root"

# Look-alikes: opened by name, each would reach "victim" or "looks" itself.
mkdir -p looks/victim "looks/victim " looks/victim. looks/...
echo "the neighbour" > looks/victim/keep.txt
echo "trailing blank" > "looks/victim /own.txt"
echo "trailing dot" > looks/victim./own.txt
echo "dots only" > looks/.../own.txt

# Links: a relative one (a symbolic link), an absolute one to a folder elsewhere (what a
# junction is to Windows), a plain folder holding a link, and links to the desktop, the
# Windows folder and a stand-in program folder.
mkdir -p links/target elsewhere/jtarget elsewhere/held links/holder program/inside
echo "reached through sym" > links/target/data.txt
echo "reached through the junction" > elsewhere/jtarget/data.txt
echo "reached through the held link" > elsewhere/held/data.txt
echo "the holder's own" > links/holder/plain.txt
echo "the running program" > program/TavrinAccount.exe
ln -s target links/sym
ln -s "$root/elsewhere/jtarget" links/junction
ln -s ../../elsewhere/held links/holder/inside
desktop=$(ls -d "$WINEPREFIX"/drive_c/users/*/Desktop | grep -v /Public/ | head -n 1)
ln -s "$desktop" links/desk
ln -s "$WINEPREFIX/drive_c/windows" links/win
ln -s "$root/program" links/prog

# What a test puts in place of a chosen folder while the program asks about it, each in a
# plain folder of its own (Wine moves a plain folder with the links it holds): a link named
# like the folder, a folder of that name holding a link, and a folder holding a link to be
# moved into the chosen one. Each leads to a folder of its own under "outside"; one set
# for each run and each way of deleting.
for bin in bin nobin bin-windows nobin-windows; do
  for kind in link holder given; do
    row="$kind-$bin"
    mkdir -p "outside/$row/sub" "swap/$row"
    echo "outside the chosen folder: $row" > "outside/$row/data.txt"
    echo "deeper outside: $row" > "outside/$row/sub/more.txt"
    case "$kind" in
      link) ln -s "$root/outside/$row" "swap/$row/gamma" ;;
      holder)
        mkdir -p "swap/$row/gamma"
        echo "the stand-in's own" > "swap/$row/gamma/own.txt"
        ln -s "$root/outside/$row" "swap/$row/gamma/inside" ;;
      given)
        mkdir -p "swap/$row/carrier"
        ln -s "$root/outside/$row" "swap/$row/carrier/inside" ;;
    esac
  done
done

# What the program meets while it deletes a tree itself (in each run: with the recycle bin,
# and with none). Trees holding what Wine shows no Windows program as a link: a link to a
# file elsewhere (listed and opened as that file; a delete through it removes the file
# there) and a link whose target is gone (listed not at all). Each leads into "outside".
for bin in bin nobin; do
  mkdir -p "trees/filelink-$bin/sub" "trees/dangling-$bin/sub" "outside/trees-$bin"
  echo "a file outside the tree: $bin" > "outside/trees-$bin/precious.txt"
  echo "the tree's own" > "trees/filelink-$bin/sub/own.txt"
  echo "the tree's own" > "trees/filelink-$bin/own.txt"
  ln -s "$root/outside/trees-$bin/precious.txt" "trees/filelink-$bin/sub/precious.txt"
  echo "the tree's own" > "trees/dangling-$bin/sub/own.txt"
  ln -s "$root/outside/trees-$bin/gone" "trees/dangling-$bin/sub/gone"
  # A path longer on the Linux side than the 4,096 bytes Wine can act on by name.
  # (Made folder by folder from the one before: no shell can name the bottom.)
  mkdir -p "trees/deep-$bin"
  python3 - "trees/deep-$bin" <<'PY'
import os, sys
fd = os.open(sys.argv[1], os.O_RDONLY)
for _ in range(45):
    os.mkdir("d" * 100, dir_fd=fd)
    below = os.open("d" * 100, os.O_RDONLY, dir_fd=fd)
    os.close(fd)
    fd = below
f = os.open("bottom.txt", os.O_WRONLY | os.O_CREAT, 0o644, dir_fd=fd)
os.write(f, b"at the bottom\n")
PY
done

# Stand-ins a second thread moves into a folder while the program deletes it, one for
# each subfolder it moves away: plain folders, each holding a link to a folder and a link
# to a file outside.
for bin in bin nobin; do
  mkdir -p "race/$bin" "outside/race-$bin"
  for n in $(seq -w 0 299); do
    mkdir -p "race/$bin/carrier$n" "outside/race-$bin/d$n"
    echo "outside: $bin $n" > "outside/race-$bin/d$n/data.txt"
    echo "outside file: $bin $n" > "outside/race-$bin/f$n.txt"
    ln -s "$root/outside/race-$bin/d$n" "race/$bin/carrier$n/inside"
    ln -s "$root/outside/race-$bin/f$n.txt" "race/$bin/carrier$n/note.txt"
  done
done

# Entries no Windows program can remove, each beside 20 plain files: a name with a character
# Windows keeps for itself, a pipe, a socket, a device and a block device (a disk: the first
# loop device's number; made where the system lets root).
for run in bin nobin; do
  for kind in name fifo socket device block; do
    folder="unusual/$kind-$run"
    mkdir -p "$folder"
    for n in $(seq -w 0 19); do echo "plain file $n of $kind-$run" > "$folder/f$n.txt"; done
    case "$kind" in
      name) echo "a name Windows cannot take" > "$folder/z?z.txt" ;;
      fifo) mkfifo "$folder/pipe" ;;
      socket) python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' "$folder/sock" ;;
      device) mknod "$folder/null" c 1 3 2>/dev/null || rm -r "$folder" ;;
      block) mknod "$folder/blk" b 7 0 2>/dev/null || rm -r "$folder" ;;
    esac
  done
done

# Bind mounts from the same disk (which Wine shows as plain folders) inside a folder: of a
# folder outside, and of the stand-in program folder; a file system of its own mounted
# inside a folder (which Wine shows as a link). And folders bound at a mount point
# elsewhere, outside drive C:: a folder inside a folder, and a folder itself; and the
# folder above one bound elsewhere, with a file system mounted on a folder inside it
# through that other mount only (the bind made private first, so that the mount is not
# passed on to the folder itself). Where the system refuses the mounts, the test reads
# why.
mkdir -p mounts outside/mounted
echo "outside, shown inside through a bind mount" > outside/mounted/precious.txt
mkdir -p outside/mounted/sub && echo "deeper outside" > outside/mounted/sub/more.txt
for row in outside program tmpfs; do
  mkdir -p "mounts/$row/victim/m"
  echo "the victim's own" > "mounts/$row/victim/own.txt"
done
mkdir -p mounts/through/victim/m mounts/through/victim/sub "$elsewhere/through"
echo "the victim's own" > mounts/through/victim/own.txt
echo "deeper" > mounts/through/victim/sub/deeper.txt
mkdir -p mounts/elsewhere/victim/src mounts/elsewhere/whole "$elsewhere/src" "$elsewhere/whole"
echo "the victim's own" > mounts/elsewhere/victim/own.txt
echo "also shown elsewhere" > mounts/elsewhere/victim/src/shared.txt
echo "all of it shown elsewhere" > mounts/elsewhere/whole/shared.txt
mkdir -p mounts/elsewhere/filed/victim
echo "the victim's own" > mounts/elsewhere/filed/victim/own.txt
echo "a file shown elsewhere too" > mounts/elsewhere/filed/victim/shared-file.txt
: > "$elsewhere/shared-file.txt"
if ! why=$( { mount --bind "$root/outside/mounted" "$root/mounts/outside/victim/m" &&
  mount --bind "$root/program" "$root/mounts/program/victim/m" &&
  mount -t tmpfs -o size=1m tavrin-hostile "$root/mounts/tmpfs/victim/m" &&
  echo "on a file system of its own, mounted inside" > "$root/mounts/tmpfs/victim/m/precious.txt" &&
  mount --bind "$root/mounts/elsewhere/victim/src" "$elsewhere/src" &&
  mount --bind "$root/mounts/elsewhere/whole" "$elsewhere/whole" &&
  mount --bind "$root/mounts/elsewhere/filed/victim/shared-file.txt" "$elsewhere/shared-file.txt" &&
  mount --bind "$root/mounts/through" "$elsewhere/through" &&
  mount --make-private "$elsewhere/through" &&
  mount -t tmpfs -o size=1m tavrin-through "$elsewhere/through/victim/m" &&
  echo "mounted through the other mount of the folder above" > "$elsewhere/through/victim/m/precious.txt"; } 2>&1); then
  unmount_all
  echo "mount --bind as $(id -un): ${why:-refused}" > mounts/cannot-mount.txt
fi

# A small ext4 file system of its own (a loop-mounted image): ext4 gives a file made anew
# the number of one just deleted, at once, so a number alone does not tell a file the
# delete's check saw from one made in its place. The image goes once mounted (the loop
# device keeps it until the mount is taken away). Made where the system lets root.
image="$WINEPREFIX/tavrin-reuse.img"
if ! why=$( { rm -f "$image" && truncate -s 32M "$image" && mkfs.ext4 -q -F "$image" &&
  mount -o loop "$image" "$reuse" && chmod 777 "$reuse" &&
  echo "an ext4 file system of its own" > "$reuse/on-ext4.txt"; } 2>&1); then
  echo "an ext4 image mounted as $(id -un): ${why:-refused}" > "$reuse/cannot-mount.txt"
fi
rm -f "$image"

# A drive letter mapped to a folder inside a folder (S:), and one mapped to a folder
# itself (R:): Wine names what lies there by the drive. Letters the prefix already has
# are left alone, and the test is told.
mkdir -p drives/holder/sub drives/mapped
echo "the holder's own" > drives/holder/own.txt
echo "on drive S:" > drives/holder/sub/on-s.txt
echo "on drive R:" > drives/mapped/on-r.txt
for link in "${drive_links[@]}"; do
  [ -e "$link" ] || [ -L "$link" ] && continue
  case "$link" in
    *s:) ln -s "$root/drives/holder/sub" "$link" ;;
    *r:) ln -s "$root/drives/mapped" "$link" ;;
  esac
done

# Drive T: is emptied for the run (checked before anything else is made), but never through
# a mount inside it: a mount point there and what it shows are left, and said.
listed=$(mktemp)
mounts_below "$drive" > "$listed"
python3 - "$drive" "$mark" "$listed" <<'PY'
import os, shutil, sys
drive, mark = (os.path.realpath(os.fsencode(a)) for a in sys.argv[1:3])
with open(sys.argv[3], "rb") as listed:
    points = set(p for p in listed.read().split(b"\0") if p)
def empty(folder):
    for entry in os.scandir(folder):
        path = entry.path
        if path == mark:
            continue
        if path in points:
            print("left on T:, a mount point:", os.fsdecode(path), file=sys.stderr)
        elif entry.is_dir(follow_symlinks=False) and any(p.startswith(path + b"/") for p in points):
            empty(path)
        elif entry.is_dir(follow_symlinks=False):
            shutil.rmtree(path)
        else:
            os.unlink(path)
empty(drive)
PY
rm -f "$listed"
