#!/usr/bin/env bash
# The standalone program's editor clicked like a user, on a display with a window manager and a
# paced dummy JACK server: a click on the piano's menu button shows the piano page, and a key
# pressed on the on-screen piano sounds the chanter at the program's outputs.
set -uo pipefail
program="$1"
here="$(dirname "${BASH_SOURCE[0]}")"
source "$here/standalone_lib.sh"
make_home

start_jack_server 2 11
# Not a first start: the preferences exist, so no set-up pages cover the editor.
echo '<?xml version="1.0" encoding="UTF-8"?><ZELV_CONFIG/>' >"$ZELVANE_USER_DIR/zv_local_prefs.xml"

screen() { import -window "$window" ppm:- 2>/dev/null | /usr/bin/python3 "$here/editor_screen.py" "$@"; }
# Where a point of the frame, given in design pixels, lies in the window.
at_design() { echo "$(awk -v x="$1" -v y="$2" -v fx="$fx" -v fy="$fy" -v s="$s" 'BEGIN { printf "%d %d", fx + x * s, fy + y * s }')"; }

start_program
s=""
for _ in $(seq 1 50); do
    read -r fx fy s <<<"$(screen frame)" && break
    sleep 0.1
done
[ -n "${s:-}" ] || fail "no lit menu button: the editor's frame was not found"
echo "frame at $fx,$fy, scale $s"

# The home page shows no piano; the piano's button shows it.
before="$(screen bright 0 140 640 440 "$fx" "$fy" "$s")"
awk -v b="$before" 'BEGIN { exit !(b < 0.2) }' || fail "white keys before the piano page was chosen ($before)"
read -r px py <<<"$(at_design 568 26)"
xdotool mousemove --window "$window" "$px" "$py" click 1
for _ in $(seq 1 50); do
    after="$(screen bright 0 140 640 440 "$fx" "$fy" "$s")"
    awk -v a="$after" 'BEGIN { exit !(a > 0.5) }' && break
    sleep 0.1
done
awk -v a="$after" 'BEGIN { exit !(a > 0.5) }' || fail "the piano page did not show ($after bright)"

# A white key held down sounds the chanter at the outputs; before it, all is quiet.
jack_rec -f "$home/quiet.wav" -b 16 -d 1 Zelvane:out_1 Zelvane:out_2 >/dev/null 2>&1
read -r kx ky <<<"$(at_design 200 560)"
xdotool mousemove --window "$window" "$kx" "$ky" mousedown 1
sleep 0.3
jack_rec -f "$home/note.wav" -b 16 -d 1 Zelvane:out_1 Zelvane:out_2 >/dev/null 2>&1
xdotool mouseup 1

# The RMS level of a recording (jack_rec writes 16-bit PCM).
level() {
    /usr/bin/python3 - "$1" <<'PY'
import sys, wave, numpy as np
w = wave.open(sys.argv[1])
assert w.getsampwidth() == 2, "16-bit PCM expected"
x = np.frombuffer(w.readframes(w.getnframes()), dtype='<i2') / 32768.0
print('%.5f' % float(np.sqrt(np.mean(np.square(x))) if x.size else 0.0))
PY
}
quiet="$(level "$home/quiet.wav")"
note="$(level "$home/note.wav")"
echo "output level: $quiet before the key, $note while it is held"
awk -v q="$quiet" -v n="$note" 'BEGIN { exit !(n > 0.01 && n > 10 * q) }' || fail "the piano's key did not sound the chanter"

click_close_button
expect_clean_exit
echo "passed"
