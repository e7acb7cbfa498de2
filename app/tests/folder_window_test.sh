#!/usr/bin/env bash
# The program, started as scripts/run starts it, opens its export folder from
# the title bar's folder button, the file window is closed with its own close
# box, and the program is then maximized and restored three times with its own
# title-bar button: it keeps running, and so does Wine's desktop process.
#
# Everything a user does here goes through the X server (xdotool, the X test
# extension): the X driver grabs the pointer when a button is pressed over a
# window that covers the whole screen, and it does that with a window that
# Wine's desktop process made. Messages posted to the program never reach
# that code. The program runs alone on a wineserver of its own, with its own
# copy of the test prefix and its own Xvfb, as on a user's machine where it is
# the only Windows program: other Wine processes would count as users of the
# desktop and keep it up. Other Wine programs on the machine (other prefixes,
# other wineservers) do not count: one runs beside it, in a prefix of its own
# on a screen of its own, started once this test's desktop process runs, and
# the test finds its own processes by their prefix whatever else runs.
#
# usage: folder_window_test.sh DIST_DIR SHIPPED_DB ADMIN_PASSWORD
set -euo pipefail
DIST_DIR=$1 SHIPPED_DB=$2 ADMIN_PASSWORD=$3
source "$(dirname "$0")/../../scripts/env.sh"
SHARED_PREFIX=$WINEPREFIX

fail() { echo "FAILED: ${BASH_SOURCE[0]##*/} line ${BASH_LINENO[0]}: $*" >&2; exit 1; }
command -v xdotool >/dev/null || fail "xdotool is missing (scripts/setup installs it)"

WORK=$(mktemp -d "${TMPDIR:-/tmp}/tavrin-folder-window-XXXXXX")
export WINEPREFIX=$WORK/prefix
NEIGHBOUR_PREFIX=$WORK/neighbour
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  WINEPREFIX=$NEIGHBOUR_PREFIX wineserver -k >/dev/null 2>&1 || true
  [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null || true
  [ -n "${NEIGHBOUR_XVFB:-}" ] && kill "$NEIGHBOUR_XVFB" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

# The program folder with the shipped database and an empty export folder.
PROGRAM=$WORK/program
mkdir -p "$PROGRAM"
cp -a "$DIST_DIR/." "$PROGRAM/"
rm -rf "$PROGRAM/db" "$PROGRAM/Export"
mkdir -p "$PROGRAM/db" "$PROGRAM/Export"
cp "$SHIPPED_DB" "$PROGRAM/db/print.sh"

# The prefix: Wine's own program files are shared by hard links (nothing
# writes them), the registry and the rest of Wine's own folders are copied.
# The other tests keep working in the shared prefix meanwhile: their folders
# on drive C: and the temp folders are left out, and a file that goes away
# while it is copied is not missed.
in_shared() (
  cd "$SHARED_PREFIX" &&
    find . \( -path './drive_c/users/*/Temp/*' -o \( -path './drive_c/*' ! -path './drive_c/windows*' \
      ! -path './drive_c/users*' ! -path './drive_c/Program Files*' ! -path './drive_c/ProgramData*' \) \) \
      -prune -o "$@" -print
)
copy_one() {
  case "$1" in
    ./drive_c/windows/system32/* | ./drive_c/windows/winsxs/*) ln "$SHARED_PREFIX/$1" "$2/$1" 2>/dev/null ;;
    *) cp -a "$SHARED_PREFIX/$1" "$2/$1" 2>/dev/null ;;
  esac
}
copy_prefix() {
  local to=$1
  in_shared -type d | while IFS= read -r d; do mkdir -p "$to/$d"; done
  # A folder another test made after the folders were listed has no copy yet.
  in_shared ! -type d | while IFS= read -r f; do
    copy_one "$f" "$to" || { mkdir -p "$(dirname "$to/$f")" && copy_one "$f" "$to"; } ||
      [ ! -e "$SHARED_PREFIX/$f" ] || fail "could not copy $f of the test prefix"
  done
}
copy_prefix "$WINEPREFIX"
copy_prefix "$NEIGHBOUR_PREFIX"

# The neighbour's screen first, then this test's own.
unset DISPLAY
start_xvfb
NEIGHBOUR_DISPLAY=$DISPLAY NEIGHBOUR_XVFB=$XVFB_PID
unset DISPLAY XVFB_PID
start_xvfb
prepare_prefix

# ------------------------------------------------------------ helpers

# Bounded waits only guard against a hang: `until_true SECONDS CMD` polls every 0.2 s
# for at most that long. A first start on a wineserver of its own took over a minute
# beside two full test runs and busy loops on every core.
PATIENCE=180
until_true() {
  local end=$((SECONDS + $1)); shift
  until "$@"; do
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.2
  done
}
# The first visible window of that name, or nothing: a search that meets a window as it
# goes away (the splash, as the main window comes) finds nothing rather than failing.
window_named() { { xdotool search --onlyvisible --name "$1" 2>/dev/null || true; } | head -n 1; }
have_window() { [ -n "$(window_named "$1")" ]; }
# x y width height of a window
geometry() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4}
                           /Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}'
}
# A window's geometry once it has stayed the same for a second: on a busy machine a
# window may still be placed some time after it shows.
settled_geometry() {
  local last= now end=$((SECONDS + PATIENCE))
  while [ "$SECONDS" -lt "$end" ]; do
    now=$(geometry "$1" 2>/dev/null) || now=
    if [ -n "$now" ] && [ "$now" = "$last" ]; then echo "$now"; return 0; fi
    last=$now
    sleep 1
  done
  return 1
}
window_pid() { xprop -id "$1" _NET_WM_PID | awk '{print $3}'; }
# Running, and not a child that has ended but is not yet reaped.
alive() { kill -0 "$1" 2>/dev/null && ! grep -q '^State:.*zombie' "/proc/$1/status" 2>/dev/null; }
# The processes of a prefix (this test's unless named) whose command line
# matches, whatever other Wine processes run and in whatever order; none is
# no failure.
prefix_processes() {
  local p prefix=${2:-$WINEPREFIX}
  for p in $(pgrep -f "$1" || true); do
    if tr '\0' '\n' 2>/dev/null <"/proc/$p/environ" | grep -qx "WINEPREFIX=$prefix"; then echo "$p"; fi
  done
}
click() { xdotool mousemove "$1" "$2" click 1; }
# What a failed wait saw: the windows on show and the end of the program's output.
seen() {
  local win names=
  for win in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
    names+=" [$(xdotool getwindowname "$win" 2>/dev/null)]"
  done
  echo "windows on show:${names:- none}; the program's output ends: $(tail -n 5 "$WORK/program.log" 2>/dev/null)"
}

# ------------------------------------------------------------ log in

cd "$PROGRAM"
wine "$PROGRAM/TavrinAccount.exe" >"$WORK/program.log" 2>&1 &

LOGIN_TITLE="用户登录 - 印刷账务管理"
MAIN_TITLE="印刷账务管理 TavrinAccount 1.0"
started=$SECONDS
until_true "$PATIENCE" have_window "$LOGIN_TITLE" || fail "the login window did not show in $PATIENCE s; $(seen)"
echo "the login window showed $((SECONDS - started)) s after the start"
has_desktop() { [ -n "$(prefix_processes 'explorer.exe /desktop' "${1:-}")" ]; }
until_true "$PATIENCE" has_desktop || fail "Wine's desktop process is not running"

# Another Wine program, in the neighbour's prefix and on its screen: its
# desktop process starts after this test's and is listed after it.
WINEPREFIX=$NEIGHBOUR_PREFIX DISPLAY=$NEIGHBOUR_DISPLAY wine notepad.exe >"$WORK/neighbour.log" 2>&1 &
until_true "$PATIENCE" has_desktop "$NEIGHBOUR_PREFIX" || fail "the neighbour's desktop process did not start"
LAST_DESKTOP=$(pgrep -f 'explorer.exe /desktop' | tail -n 1)
if [ "$LAST_DESKTOP" = "$(prefix_processes 'explorer.exe /desktop' "$NEIGHBOUR_PREFIX")" ]; then
  echo "beside another Wine program, whose desktop process ($LAST_DESKTOP) is listed after this test's"
else
  echo "beside another Wine program (the last desktop process listed, $LAST_DESKTOP, is not the neighbour's)"
fi
g=$(settled_geometry "$(window_named "$LOGIN_TITLE")") || fail "the login window did not stay in place; $(seen)"
read -r x y w h <<<"$g"
# The name box, the password box and 登 录 (the form's twips over 15).
click $((x + 192)) $((y + 119)); xdotool type --delay 50 admin
click $((x + 192)) $((y + 155)); xdotool type --delay 50 "$ADMIN_PASSWORD"
click $((x + 212)) $((y + 199))
main_window() { MAIN=$(window_named "$MAIN_TITLE") && [ -n "$MAIN" ]; }
until_true "$PATIENCE" main_window || fail "the main window did not show after logging in; $(seen)"
PROGRAM_PID=$(window_pid "$MAIN")
alive "$PROGRAM_PID" || fail "no process behind the main window"
DESKTOP_PID=$(prefix_processes 'explorer.exe /desktop')
[ -n "$DESKTOP_PID" ] || fail "Wine's desktop process is not running"
g=$(settled_geometry "$MAIN") || fail "the main window did not stay in place; $(seen)"
read -r x y w h <<<"$g"
NORMAL="$x $y $w $h"
read -r SCREEN_W SCREEN_H < <(xdpyinfo | awk '/dimensions:/{split($2, d, "x"); print d[1], d[2]}')

# ------------------------------------------------------------ the export folder

# The title bar's fifth tool button (50 px in, 22 px wide, 2 px apart) opens it.
click $((x + 157)) $((y + 14))
file_window() {
  local win
  for win in $(xdotool search --onlyvisible --name "Export" 2>/dev/null); do
    [ "$(window_pid "$win")" != "$PROGRAM_PID" ] && { echo "$win"; return 0; }
  done
  return 1
}
shown_file_window() { FILE_WINDOW=$(file_window); }
until_true "$PATIENCE" shown_file_window || fail "no file window showed the export folder"
FILE_PID=$(window_pid "$FILE_WINDOW")
echo "file window: $(xdotool getwindowname "$FILE_WINDOW") (process $FILE_PID)"
g=$(settled_geometry "$FILE_WINDOW") || fail "the file window did not stay in place; $(seen)"
read -r fx fy fw fh <<<"$g"
# Its own close box, drawn by Wine at the right end of its caption.
click $((fx + fw - 15)) $((fy + 12))
until_true "$PATIENCE" eval '! alive "$FILE_PID"' || fail "the file window's process did not end after its close box"

# Wine's desktop process was seen to end 5 to 10 s after the file window
# closed: the program is used only once that time has passed.
desktop_ended=
for ((i = 0; i < 100; i++)); do
  if ! alive "$DESKTOP_PID"; then desktop_ended=$((i / 5)); break; fi
  sleep 0.2
done
if [ -n "$desktop_ended" ]; then
  echo "Wine's desktop process ended about ${desktop_ended} s after the file window closed"
else
  echo "Wine's desktop process is still running 20 s after the file window closed"
fi

# ------------------------------------------------------------ maximize and restore

at() { [ "$(geometry "$MAIN" 2>/dev/null)" = "$1" ]; }
for round in 1 2 3; do
  read -r x y w h <<<"$(geometry "$MAIN")"
  # The title bar's maximize/restore button: the second from the right, 30 px wide, 4 px in.
  click $((x + w - 49)) $((y + 14))
  until_true "$PATIENCE" eval 'at "0 0 $SCREEN_W $SCREEN_H" || ! alive "$PROGRAM_PID"'
  alive "$PROGRAM_PID" || fail "the program ended on maximize, round $round: $(tail -n 5 "$WORK/program.log")"
  at "0 0 $SCREEN_W $SCREEN_H" || fail "the main window did not maximize, round $round"
  click $((SCREEN_W - 49)) 14
  until_true "$PATIENCE" eval 'at "$NORMAL" || ! alive "$PROGRAM_PID"'
  alive "$PROGRAM_PID" || fail "the program ended on restore, round $round: $(tail -n 5 "$WORK/program.log")"
  at "$NORMAL" || fail "the main window was not restored to $NORMAL, round $round"
done

alive "$PROGRAM_PID" || fail "the program ended"
[ -z "$desktop_ended" ] || fail "the file window took Wine's desktop process with it"
alive "$DESKTOP_PID" || fail "Wine's desktop process ended"
echo "the program and Wine's desktop process kept running through three maximize and restore rounds"
