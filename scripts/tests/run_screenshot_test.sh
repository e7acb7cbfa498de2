#!/usr/bin/env bash
# scripts/run, run as it is, takes its screenshot once the program's first
# window is on the screen and drawn, however late that comes, and says so when
# none comes within its wait; it builds the program folder alone. It runs in a
# copy of the scripts folder whose build step only notes what it was asked to
# build and whose prefix is ready, on the private Xvfb it starts itself; a
# stand-in for Wine shows a picture (ImageMagick's display) some seconds after
# it starts, or never; before the picture its window shows its background alone
# for a while, as a window does between being put on the screen and drawn.
set -euo pipefail
source "$(dirname "$0")/../env.sh"
SCRIPTS=$ROOT/scripts

fail() { echo "FAILED: ${BASH_SOURCE[0]##*/} line ${BASH_LINENO[0]}: $*" >&2; exit 1; }
for tool in xdotool display import convert Xvfb; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup installs it)"
done

WORK=$(mktemp -d "${TMPDIR:-/tmp}/tavrin-run-shot-XXXXXX")
RUN_GROUP=
cleanup() {
  # The stand-in program, and whatever else the run left, by the run's process group.
  [ -n "$RUN_GROUP" ] && kill -- "-$RUN_GROUP" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

COPY=$WORK/repo
mkdir -p "$COPY/scripts" "$COPY/build/dist" "$WORK/prefix" "$WORK/bin"
cp "$SCRIPTS/run" "$SCRIPTS/env.sh" "$COPY/scripts/"
cat >"$COPY/scripts/build" <<'BUILD'
#!/bin/sh
echo "$*" >"$(dirname "$0")/../build/asked"
BUILD
chmod +x "$COPY/scripts/build" "$COPY/scripts/run"
touch "$WORK/prefix/.tavrin-ready-3"
# Four blocks of their own colours, each 120 x 80.
convert \( xc:'#d02020' xc:'#20a040' +append \) \( xc:'#2040d0' xc:'#e0c020' +append \) -append \
  -scale 240x160! +repage "$WORK/picture.png"
convert -size 240x160 xc:'#808080' "$WORK/bare.png"

# Wine: the program's window comes $LATE seconds after the start, or never; it
# shows its background alone for $BARE seconds before it is drawn. (The screen's
# own black around that bare window makes two colours there.)
cat >"$WORK/bin/wine" <<'WINE'
#!/bin/sh
sleep "$LATE"
[ "$SHOWS" = 1 ] || exec sleep 3600
display -geometry +40+30 "$BARE_PICTURE" &
sleep "$BARE"
kill $!
exec display -geometry +40+30 "$PICTURE"
WINE
printf '#!/bin/sh\nexit 0\n' >"$WORK/bin/wineserver"
chmod +x "$WORK/bin/wine" "$WORK/bin/wineserver"

# Runs the copy of scripts/run in a process group of its own (the stand-in
# program outlives it and is ended with the group); its output in $WORK/out.
run() {
  RUN_GROUP=
  env -u DISPLAY PATH="$WORK/bin:$PATH" WINEPREFIX="$WORK/prefix" PICTURE="$WORK/picture.png" BARE_PICTURE="$WORK/bare.png" "$@" \
    setsid "$COPY/scripts/run" >"$WORK/out" 2>&1 &
  local pid=$!
  RUN_GROUP=$pid
  wait "$pid" || fail "scripts/run failed: $(cat "$WORK/out")"
  kill -- "-$RUN_GROUP" 2>/dev/null || true
  RUN_GROUP=
}
pixel() { convert "$1" -format "%[fx:int(255*p{$2,$3}.r)],%[fx:int(255*p{$2,$3}.g)],%[fx:int(255*p{$2,$3}.b)]" info:; }

# A window that comes later than any fixed delay would wait for, and stays
# bare a while: the screenshot shows it drawn.
rm -f "$COPY/build/screen.png"
run LATE=12 BARE=3 SHOWS=1 SHOT_WAIT=120
grep -q "screenshot: $COPY/build/screen.png" "$WORK/out" || fail "no screenshot: $(cat "$WORK/out")"
! grep -q "did not appear" "$WORK/out" || fail "the window was said not to appear: $(cat "$WORK/out")"
for at in "60 40" "180 40" "60 120" "180 120"; do
  read -r x y <<<"$at"
  want=$(pixel "$WORK/picture.png" "$x" "$y")
  got=$(pixel "$COPY/build/screen.png" $((40 + x)) $((30 + y)))
  [ "$got" = "$want" ] || fail "the screenshot does not show the window at $at: $got, not $want"
done
echo "a window shown 12 s after the start and drawn 3 s later is in the screenshot"
# The tests take long to build, and the program needs none of them.
[ "$(cat "$COPY/build/asked")" = program_folder ] ||
  fail "scripts/run asked to build '$(cat "$COPY/build/asked")', not the program folder alone"
echo "scripts/run builds the program folder alone"

# No window within the wait: the screenshot is taken all the same, and the run says why.
rm -f "$COPY/build/screen.png"
run LATE=0 BARE=0 SHOWS=0 SHOT_WAIT=5
grep -q "the program's window did not appear within 5 s" "$WORK/out" || fail "nothing said: $(cat "$WORK/out")"
[ -s "$COPY/build/screen.png" ] || fail "no screenshot without the window"
echo "without a window the run says so: $(grep 'did not appear' "$WORK/out")"
