#!/usr/bin/env bash
# Starts the standalone program on the current display with no sound card, waits for its window,
# asks the window manager to close it and expects a clean exit within a few seconds.
set -uo pipefail
program="$1"
source "$(dirname "${BASH_SOURCE[0]}")/standalone_lib.sh"
make_home

start_program
echo "window $window: $(xdotool getwindowname "$window")"
wmctrl -i -c "$window"
expect_clean_exit
echo "exit code 0"
