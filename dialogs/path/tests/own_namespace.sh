# Sourced by the test drivers that make mounts of their own. Each runs in a mount
# namespace of its own, so that nothing else on the machine meets its mounts; where it
# cannot, these call the driver's skip() with the reason.

# Root, unshare, and a namespace that can be made: or skip.
check_own_mount_namespace() {
  [ "$(id -u)" = 0 ] || skip "not run as root, so no mount can be made"
  command -v unshare >/dev/null || skip "unshare is not there"
  unshare --mount --propagation private true 2>/dev/null || skip "no mount namespace of its own can be made"
}

# A Wine prefix of the driver's own in $1/prefix, made once and kept, as WINEPREFIX: its
# wineserver and mount manager see the namespace's mounts as the tests do.
own_wine_prefix() {
  mkdir -p "$1"
  export WINEPREFIX="$1/prefix"
  if [ ! -f "$WINEPREFIX/.tavrin-ready" ]; then
    rm -rf "$WINEPREFIX"
    wineboot -i </dev/null >/dev/null 2>&1 || true
    timeout 60 wineserver -w || true
    [ -d "$WINEPREFIX/drive_c" ] || skip "Wine could not make a prefix"
    touch "$WINEPREFIX/.tavrin-ready"
  fi
}
