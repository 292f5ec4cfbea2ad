#!/bin/sh
# Runs a test program on an X display of its own with one screen of the given size and
# the given interface scale: ownscreen.sh WIDTHxHEIGHT SCALE program [arguments...].
# The program's MORVEL_TEST_SCREEN names the size, so it can check the screen it got. The
# platform is chosen here, whatever the environment says (CI runners often set offscreen).
size="$1"; scale="$2"; shift 2
work=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
server=$!
trap 'kill $server 2>/dev/null; wait $server 2>/dev/null; rm -rf "$work"' EXIT
for i in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
QT_QPA_PLATFORM=xcb DISPLAY=":$(cat "$work/display")" QT_SCALE_FACTOR="$scale" MORVEL_TEST_SCREEN="$size" "$@"
