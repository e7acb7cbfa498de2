#!/bin/sh
# Makes, on the test prefix's drive C:, the folders the browser's safety test works in:
# names Win32 cannot make (a trailing blank or dot, dots only) and symbolic links, which
# Wine reports as reparse points (FILE_ATTRIBUTE_REPARSE_POINT) but cannot make itself
# (its CreateSymbolicLinkW reports success and makes nothing). Made afresh for each run.
set -eu
: "${WINEPREFIX:?the test prefix is named by WINEPREFIX}"
root="$WINEPREFIX/drive_c/tavrin-hostile"
rm -rf "$root"
mkdir -p "$root"
cd "$root"

# Look-alikes: opened by name, each would reach "victim" or "looks" itself.
mkdir -p looks/victim "looks/victim " looks/victim. looks/...
echo "the neighbour" > looks/victim/keep.txt
echo "trailing blank" > "looks/victim /own.txt"
echo "trailing dot" > looks/victim./own.txt
echo "dots only" > looks/.../own.txt

# Links: a relative one (a symbolic link), an absolute one to a folder elsewhere (what a
# junction is to Windows), a plain folder holding a link, and a link to the desktop.
mkdir -p links/target elsewhere/jtarget elsewhere/held links/holder
echo "reached through sym" > links/target/data.txt
echo "reached through the junction" > elsewhere/jtarget/data.txt
echo "reached through the held link" > elsewhere/held/data.txt
echo "the holder's own" > links/holder/plain.txt
ln -s target links/sym
ln -s "$root/elsewhere/jtarget" links/junction
ln -s ../../elsewhere/held links/holder/inside
desktop=$(ls -d "$WINEPREFIX"/drive_c/users/*/Desktop | grep -v /Public/ | head -n 1)
ln -s "$desktop" links/desk
