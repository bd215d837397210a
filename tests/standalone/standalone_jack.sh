#!/usr/bin/env bash
# The standalone program with a paced dummy JACK server: it plays through JACK on the output pair
# of its saved set-up (no notice), and stores that set-up again, so that a restart opens it too.
set -uo pipefail
program="$1"
source "$(dirname "${BASH_SOURCE[0]}")/standalone_lib.sh"
make_home

for tool in jackd jack_lsp jack_rec; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 0; }
done

export JACK_DEFAULT_SERVER="zelvane-test-$$" JACK_NO_AUDIO_RESERVATION=1
jackd --no-realtime -t 5000 -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 512 -P 4 -C 0 >"$home/jackd.log" 2>&1 &
server=$!
on_exit='kill $server 2>/dev/null; wait $server 2>/dev/null'
# Asked again until it answers: two servers starting at once can turn a first client away.
for _ in $(seq 1 100); do
    jack_lsp >/dev/null 2>&1 && break
    sleep 0.1
done
jack_lsp >/dev/null 2>&1 || fail "jackd did not start"

# The set-up as the preferences page leaves it: JACK, the second pair of outputs.
cat >"$settings" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName="" audioDeviceRate="48000.0" audioDeviceOutChans="1100"/>
  </VALUE>
</PROPERTIES>
XML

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
