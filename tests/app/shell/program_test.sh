#!/bin/sh
# The program itself: without OpenGL it exits with one clear line on standard error;
# with a display, a later launch hands its file to the running one and exits 0 (the
# running one's diagnostics, switched on, show where the file went).
morvel="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

out=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen "$morvel" 2>&1 >/dev/null)
status=$?
[ $status -ne 0 ] || { echo "offscreen start did not fail"; exit 1; }
echo "$out" | grep -q "needs an OpenGL 3.3 core profile context" || { echo "no GL line: $out"; exit 1; }

[ -n "$DISPLAY" ] || { echo "no display: hand-over not checked"; exit 0; }
MORVEL_DEBUG=all QT_QPA_PLATFORM=xcb "$morvel" > "$work/first.log" 2>&1 &
first=$!
# A loaded machine starts slowly: wait for what shows, with bounds well inside the test's time.
for i in $(seq 1 300); do [ -S "$XDG_RUNTIME_DIR/morvel-instance" ] && break; sleep 0.1; done
[ -S "$XDG_RUNTIME_DIR/morvel-instance" ] || { kill $first; echo "the first launch never listened"; cat "$work/first.log"; exit 1; }
touch "$work/part.mvl"
QT_QPA_PLATFORM=xcb "$morvel" "$work/part.mvl" > "$work/second.log" 2>&1
second=$?
for i in $(seq 1 300); do grep -q "$work/part.mvl" "$work/first.log" && break; sleep 0.1; done
sleep 0.5
kill $first; wait $first 2>/dev/null
[ $second -eq 0 ] || { echo "second launch exit $second"; cat "$work/second.log"; exit 1; }
count=$(grep -c "$work/part.mvl" "$work/first.log")
[ "$count" -eq 1 ] || { echo "file routed $count times"; cat "$work/first.log"; exit 1; }
echo "ok"
