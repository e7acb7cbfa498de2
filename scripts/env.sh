# Shared settings for the scripts: sourced, not run.
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="$ROOT/build"
DIST="$BUILD/dist"
export WINEPREFIX="${WINEPREFIX:-$BUILD/wineprefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEARCH=win64
# Code page 936: the users are Chinese-speaking and several behaviours count double-byte text.
export LC_ALL=zh_CN.UTF-8
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
JOBS="${JOBS:-$(nproc)}"

# A script that stops on a failing command says which, never silently: the
# file and line, the command and its status, and the functions it ran in. A
# failure inside a command substitution (no errexit there) is told where its
# caller stops; what a condition tests (if, until, &&, ||) is no failure.
report_failure() {
  local status=$1 line=$2 command=$3 where i
  [[ $- == *e* ]] || return 0
  where="${BASH_SOURCE[1]##*/} line $line"
  for ((i = 1; i < ${#FUNCNAME[@]} - 1; i++)); do
    where+=", in ${FUNCNAME[i]} (called from ${BASH_SOURCE[i + 1]##*/} line ${BASH_LINENO[i]})"
  done
  echo "FAILED: $where: $command (status $status)" >&2
}
set -E
trap 'report_failure "$?" "$LINENO" "$BASH_COMMAND"' ERR

# Start a private Xvfb unless a display is already there; sets DISPLAY and XVFB_PID.
start_xvfb() {
  if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then XVFB_PID=; return; fi
  local n i
  for n in $(seq 90 140); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    XVFB_PID=$!
    # The display is ours once our server holds its lock and answers: another
    # run may have taken the number meanwhile, and then ours ends at once. A
    # minute at most: a server starts late on a machine whose every core is taken.
    for i in $(seq 1 600); do
      if [ "$(tr -d ' \n' 2>/dev/null <"/tmp/.X$n-lock")" = "$XVFB_PID" ] && DISPLAY=":$n" xdpyinfo >/dev/null 2>&1; then
        export DISPLAY=":$n"
        return 0
      fi
      kill -0 "$XVFB_PID" 2>/dev/null || break
      sleep 0.1
    done
    kill "$XVFB_PID" 2>/dev/null || true
  done
  XVFB_PID=
  echo "could not start Xvfb" >&2; return 1
}

# A prefix of our own, with code page 936 and a CJK font standing in for SimSun.
prepare_prefix() {
  if [ ! -f "$WINEPREFIX/.tavrin-ready-3" ]; then
    mkdir -p "$WINEPREFIX"
    wineboot -i >/dev/null 2>&1 </dev/null || true
    timeout 30 wineserver -w || true
    # A version 5 (UTF-16) file: regedit reads version 4 files in the ANSI code
    # page, which would garble the Chinese face name.
    local reg="$BUILD/fonts.reg"
    { printf '\xff\xfe'; iconv -f UTF-8 -t UTF-16LE <<'REG'; } > "$reg"
Windows Registry Editor Version 5.00

[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes]
"SimSun"="WenQuanYi Micro Hei"
"宋体"="WenQuanYi Micro Hei"
"NSimSun"="WenQuanYi Micro Hei"
"新宋体"="WenQuanYi Micro Hei"
"MS Shell Dlg"="WenQuanYi Micro Hei"
"MS Shell Dlg 2"="WenQuanYi Micro Hei"
"Tahoma"="WenQuanYi Micro Hei"

; Xvfb has no window manager: Wine's own window management would wait on it.
[HKEY_CURRENT_USER\Software\Wine\X11 Driver]
"Managed"="N"

[HKEY_CURRENT_USER\Software\Wine\WineDbg]
"ShowCrashDialog"=dword:00000000
REG
    wine regedit "$reg" >/dev/null 2>&1 </dev/null || true
    timeout 30 wineserver -w || true
    touch "$WINEPREFIX/.tavrin-ready-3"
  fi
}
