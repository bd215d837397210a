# Helpers for the tests that run the standalone program on the current display (sourced).
# They need: xdotool, xprop, a window manager already running, and "$program".

fail() { echo "FAIL: $*"; [ -f "$home/out.log" ] && tail -n 20 "$home/out.log"; exit 1; }

# A home of the test's own, removed at exit (with the program and any server started).
make_home() {
    home="$(mktemp -d)"
    export HOME="$home" XDG_CONFIG_HOME="$home/.config"
    export ZELVANE_USER_DIR="$home/user" ZELVANE_TEMP_DIR="$home/tmp"
    mkdir -p "$ZELVANE_USER_DIR" "$ZELVANE_TEMP_DIR"
    settings="$ZELVANE_USER_DIR/Zelvane.settings"
    pid=""
    trap 'cleanup' EXIT
}

cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    [ -n "${on_exit:-}" ] && eval "$on_exit"
    rm -rf "$home"
}

# Starts the program and waits for its main window ("Zelvane"): sets $pid and $window.
start_program() {
    "$program" >"$home/out.log" 2>&1 &
    pid=$!
    window=""
    for _ in $(seq 1 200); do
        window="$(xdotool search --all --onlyvisible --pid "$pid" --name '^Zelvane$' 2>/dev/null | head -n 1)"
        [ -n "$window" ] && break
        kill -0 "$pid" 2>/dev/null || fail "the program exited before showing its window"
        sleep 0.1
    done
    [ -n "$window" ] || fail "no window within 20 s"
    sleep 0.5
}

# The visible windows of the program with this title, one id a line.
windows_named() { xdotool search --all --onlyvisible --pid "$pid" --name "^$1\$" 2>/dev/null; }

# Position and size of a window: "x y width height".
geometry() {
    xdotool getwindowgeometry --shell "$1" | awk -F= '/^X=/{x=$2} /^Y=/{y=$2} /^WIDTH=/{w=$2} /^HEIGHT=/{h=$2} END{print x, y, w, h}'
}

# A real click on the close button at the right of the window's own title bar.
click_close_button() {
    read -r _ _ w _ <<<"$(geometry "$window")"
    xdotool mousemove --window "$window" $((w - 16)) 13 click 1
}

# Waits up to 10 s for the notice about the audio device; sets $notice.
wait_for_notice() {
    notice=""
    for _ in $(seq 1 100); do
        notice="$(windows_named 'AudioDevice Error' | head -n 1)"
        [ -n "$notice" ] && return 0
        sleep 0.1
    done
    fail "no notice about the audio device"
}

# Closes the notice with its OK button (the return key), and waits until it has gone.
dismiss_notice() {
    wait_for_notice
    xdotool windowactivate --sync "$notice" key --clearmodifiers Return
    for _ in $(seq 1 50); do
        [ -z "$(windows_named 'AudioDevice Error')" ] && return 0
        sleep 0.1
    done
    fail "the notice did not close"
}

# Waits for the program to end by itself; fails unless it exits with 0 within 10 s.
expect_clean_exit() {
    for _ in $(seq 1 100); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null && fail "still running 10 s after being asked to quit"
    wait "$pid"
    local rc=$?
    pid=""
    [ "$rc" -eq 0 ] || fail "exit code $rc"
}

# The value of a key in the settings file ("val" attribute, or the nested element as text).
setting() {
    python3 - "$settings" "$1" <<'PY'
import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
for v in root.findall('VALUE'):
    if v.get('name') == sys.argv[2]:
        children = list(v)
        print(ET.tostring(children[0], encoding='unicode') if children else v.get('val', ''))
        sys.exit(0)
sys.exit(1)
PY
}

# Starts a paced dummy JACK server of the test's own with that many playback ports (stopped at
# exit) and writes the saved set-up that plays through it on the given output channels
# ("11" the first pair, "1100" the second). Exits with "skipped" when JACK is not installed.
start_jack_server() {
    local ports="$1" channels="$2"
    for tool in jackd jack_lsp jack_rec; do
        command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 0; }
    done

    export JACK_DEFAULT_SERVER="zelvane-test-$$" JACK_NO_AUDIO_RESERVATION=1
    jackd --no-realtime -t 5000 -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 512 -P "$ports" -C 0 >"$home/jackd.log" 2>&1 &
    server=$!
    on_exit='kill $server 2>/dev/null; wait $server 2>/dev/null'
    # Asked again until it answers: two servers starting at once can turn a first client away.
    for _ in $(seq 1 100); do
        jack_lsp >/dev/null 2>&1 && break
        sleep 0.1
    done
    jack_lsp >/dev/null 2>&1 || fail "jackd did not start"

    cat >"$settings" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName="" audioDeviceRate="48000.0" audioDeviceOutChans="$channels"/>
  </VALUE>
</PROPERTIES>
XML
}
