#!/usr/bin/env bash
# Starts the standalone program on the current display with no sound card, waits for its window,
# asks the window manager to close it and expects a clean exit within a few seconds.
set -uo pipefail
program="$1"

home="$(mktemp -d)"
trap 'kill "$pid" 2>/dev/null; rm -rf "$home"' EXIT
export HOME="$home" XDG_CONFIG_HOME="$home/.config"
export ZELVANE_USER_DIR="$home/user" ZELVANE_TEMP_DIR="$home/tmp"
mkdir -p "$ZELVANE_USER_DIR" "$ZELVANE_TEMP_DIR"

"$program" >"$home/out.log" 2>&1 &
pid=$!

window=""
for _ in $(seq 1 200); do
    window="$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n 1)"
    [ -n "$window" ] && break
    kill -0 "$pid" 2>/dev/null || { echo "program exited before showing a window"; cat "$home/out.log"; exit 1; }
    sleep 0.1
done
[ -n "$window" ] || { echo "no window within 20 s"; cat "$home/out.log"; exit 1; }
echo "window $window: $(xdotool getwindowname "$window")"

sleep 0.5
wmctrl -i -c "$window"

for _ in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
    echo "program still running 10 s after the close request"
    cat "$home/out.log"
    exit 1
fi
wait "$pid"
rc=$?
echo "exit code $rc"
[ "$rc" -eq 0 ] || { cat "$home/out.log"; exit 1; }
