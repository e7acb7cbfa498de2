#!/usr/bin/env bash
# Runs the delete tests that need a user without root's rights ($1: the test program, $2:
# the folder of the build they work in). As root it makes the user tavrin-test, a Wine
# prefix of theirs (made once, kept in $2) and the folders; then runs the tests as that
# user. Where no such user can be made or used, it says why and skips (exit 77).
set -eu
# A step that fails names its line.
source "$(dirname "$0")/../../../scripts/env.sh"
exe=$(realpath "$1") area=$(realpath -m "$2")
user=tavrin-test
skip() {
  echo "SKIPPED: $*: the delete as a user without root's rights was not tested"
  exit 77
}
[ "$(id -u)" = 0 ] || skip "not run as root, so no other user can be switched to"
command -v runuser >/dev/null || skip "runuser is not there"
if ! id "$user" >/dev/null 2>&1; then
  useradd --system --no-create-home --shell /usr/sbin/nologin "$user" >/dev/null 2>&1 ||
    skip "the user $user cannot be made (useradd refused)"
fi
[ "$(id -u "$user")" != 0 ] || skip "$user has root's rights"
as_user() {
  runuser -u "$user" -- env -i PATH="$PATH" HOME="$area/home" WINEPREFIX="$area/prefix" WINEDEBUG=-all \
    WINEARCH=win64 WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=zh_CN.UTF-8 "$@"
}
mkdir -p "$area"
install -d -o "$user" "$area/home"
as_user test -r "$exe" || skip "$user cannot read the test program (a folder on its way is closed to others)"
# A prefix of the user's own: Wine refuses one that belongs to another user.
if [ ! -f "$area/prefix/.tavrin-ready" ]; then
  rm -rf "$area/prefix"
  install -d -o "$user" "$area/prefix"
  as_user wineboot -i </dev/null >/dev/null 2>&1 || true
  as_user wineserver -w || true
  [ -d "$area/prefix/drive_c" ] || skip "Wine could not make a prefix for $user"
  as_user touch "$area/prefix/.tavrin-ready"
fi
trap 'as_user wineserver -k >/dev/null 2>&1 || true' EXIT

# nb: root's, mode 711 (the user may pass through, not list), as /home is on hardened
# systems; me: the user's own below it, holding victim. own: the user's, holding locked,
# in which ro (mode 555) holds a file the user may not delete.
tree="$area/tree"
[ -d "$tree" ] && chmod -R u+w "$tree"
rm -rf "$tree"
mkdir -p "$tree/nb/me/victim/sub/deeper" "$tree/own/locked/ro"
for n in 1 2 3; do
  echo "victim's file $n" > "$tree/nb/me/victim/f$n.txt"
  echo "deeper file $n" > "$tree/nb/me/victim/sub/deeper/g$n.txt"
done
echo "in a folder the user may not write" > "$tree/own/locked/ro/kept.txt"
echo "beside it" > "$tree/own/locked/beside.txt"
chown -R "$user" "$tree/nb/me" "$tree/own"
chmod 711 "$tree/nb"
chmod 555 "$tree/own/locked/ro"
as_user test ! -r "$tree/nb" || skip "$user can list a folder of mode 711 owned by root"

as_user env TAVRIN_USER_TREE="Z:${tree//\//\\}" TAVRIN_USER_NAME="$user" wine "$exe" --gtest_color=no
