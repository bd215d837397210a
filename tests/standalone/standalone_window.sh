#!/usr/bin/env bash
# The standalone program on a display with a window manager and no sound card, one scenario per run:
#   close-button   first start: centred, the editor in its own window, one notice that there is
#                  no sound; a real click on the close button quits cleanly and stores the settings
#   quit-request   a quit request from the system (SIGTERM) while the notice is open closes it and
#                  quits cleanly, storing the settings
#   position       the window opens again where it was moved to
set -uo pipefail
program="$1"
scenario="$2"
source "$(dirname "${BASH_SOURCE[0]}")/standalone_lib.sh"
make_home

case "$scenario" in
close-button)
    start_program
    read -r x y w h <<<"$(geometry "$window")"
    read -r sw sh <<<"$(xdotool getdisplaygeometry)"
    [ "$w" -ge 1024 ] && [ "$h" -ge 612 ] || fail "window ${w}x${h} smaller than the editor"
    [ "$x" -eq $((sw / 2 - w / 2)) ] && [ "$y" -eq $((sh / 2 - h / 2)) ] || fail "not centred: $x,$y on ${sw}x${sh}"
    wait_for_notice
    sleep 0.5
    [ "$(windows_named 'AudioDevice Error' | wc -l)" -eq 1 ] || fail "expected one notice that there is no sound"
    dismiss_notice
    click_close_button
    expect_clean_exit
    [ "$(setting filterState)" = "0." ] || fail "filterState: $(setting filterState)"
    [ "$(setting windowX)" = "$x" ] && [ "$(setting windowY)" = "$y" ] || fail "position not stored"
    [ "$(setting shouldMuteInput)" = "1" ] || fail "shouldMuteInput not stored"
    setting audioSetup >/dev/null || fail "audioSetup not stored"
    ;;
quit-request)
    start_program
    wait_for_notice
    kill -TERM "$pid"
    expect_clean_exit
    [ "$(setting filterState)" = "0." ] || fail "filterState not stored"
    setting windowX >/dev/null || fail "position not stored"
    ;;
position)
    start_program
    dismiss_notice
    xdotool windowmove --sync "$window" 140 90
    sleep 0.3
    click_close_button
    expect_clean_exit
    start_program
    read -r x y _ _ <<<"$(geometry "$window")"
    [ "$x" -eq 140 ] && [ "$y" -eq 90 ] || fail "reopened at $x,$y instead of 140,90"
    dismiss_notice
    click_close_button
    expect_clean_exit
    ;;
*)
    fail "unknown scenario $scenario"
    ;;
esac
echo "passed: $scenario"
