#!/usr/bin/env bash
# The standalone program with a paced dummy JACK server: it plays through JACK on the output pair
# of its saved set-up (no notice), and stores that set-up again, so that a restart opens it too.
set -uo pipefail
program="$1"
source "$(dirname "${BASH_SOURCE[0]}")/standalone_lib.sh"
make_home

# The set-up as the preferences page leaves it: JACK, the second pair of outputs.
start_jack_server 4 1100

for run in first second; do
    start_program
    sleep 1
    [ -z "$(windows_named 'AudioDevice Error')" ] || fail "$run start: a notice about the device"
    connections="$(jack_lsp -c)"
    [[ "$(grep -A1 '^Zelvane:out_3$' <<<"$connections")" == *system:playback_3* ]] \
        || fail "$run start: out_3 not connected: $connections"
    [[ "$(grep -A1 '^Zelvane:out_1$' <<<"$connections")" == *system:playback* ]] \
        && fail "$run start: out_1 still connected"
    jack_rec -f "$home/out.wav" -d 1 Zelvane:out_3 Zelvane:out_4 >/dev/null 2>&1
    [ "$(stat -c %s "$home/out.wav")" -gt 40000 ] || fail "$run start: nothing recorded from the device"
    click_close_button
    expect_clean_exit
    stored="$(setting audioSetup)"
    [[ "$stored" == *'deviceType="JACK"'* && "$stored" == *'audioDeviceOutChans="1100"'* ]] \
        || fail "$run start: the set-up was not stored again: $stored"
done
echo "passed"
