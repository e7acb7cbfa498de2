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

# Start a private Xvfb unless a display is already there; sets DISPLAY and XVFB_PID.
start_xvfb() {
  if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then XVFB_PID=; return; fi
  local n
  for n in $(seq 90 140); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    XVFB_PID=$!
    export DISPLAY=":$n"
    local i; for i in $(seq 1 50); do xdpyinfo >/dev/null 2>&1 && return 0; sleep 0.1; done
    kill "$XVFB_PID" 2>/dev/null
  done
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
