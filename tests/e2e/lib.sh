# Shared helpers of the end-to-end tests: sourced, not run.
#
# Each test starts its own X server on a display number that nobody else is
# likely to use, with a real window manager (openbox) and a real tray host
# (trayer), and stops exactly the processes it started.

set -euo pipefail

E2E_PIDS=()
E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/nivara-e2e.XXXXXX")

e2e_cleanup() {
    local pid
    for pid in "${E2E_PIDS[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in "${E2E_PIDS[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$E2E_TMP"
}
trap e2e_cleanup EXIT

e2e_skip() {
    echo "SKIP: $*"
    exit 77
}

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

note() {
    echo "--- $*"
}

# Starts a background process and remembers it for the cleanup.
e2e_spawn() {
    "$@" &
    E2E_PIDS+=($!)
}

# wait_until SECONDS COMMAND...: retries COMMAND every 0.1 s until it succeeds.
wait_until() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@" >/dev/null 2>&1; do
        ((SECONDS < deadline)) || return 1
        sleep 0.1
    done
}

for tool in Xvfb openbox trayer xdotool xwininfo xprop import; do
    command -v "$tool" >/dev/null || e2e_skip "$tool is not installed (scripts/install-deps.sh test)"
done

# e2e_start_display [WIDTHxHEIGHT]: a fresh X server; sets DISPLAY and
# E2E_DISPLAY to it (several can be started; the last one is DISPLAY).
e2e_start_display() {
    local size=${1:-1024x768} number pid
    for _ in $(seq 40); do
        number=$((200 + RANDOM % 700))
        [[ -e /tmp/.X11-unix/X$number || -e /tmp/.X$number-lock ]] && continue
        Xvfb ":$number" -screen 0 "${size}x24" -nolisten tcp -noreset >"$E2E_TMP/xvfb-$number.log" 2>&1 &
        pid=$!
        if wait_until 10 xdpyinfo -display ":$number"; then
            E2E_PIDS+=("$pid")
            export DISPLAY=":$number"
            E2E_DISPLAY=":$number"
            return 0
        fi
        kill "$pid" 2>/dev/null || true
    done
    fail "no X server could be started"
}

# The window manager and the tray host on the current display.
e2e_start_desktop() {
    e2e_spawn openbox --sm-disable
    wait_until 10 xprop -root _NET_SUPPORTING_WM_CHECK || fail "openbox did not start"
    e2e_start_tray
}

e2e_start_tray() {
    e2e_spawn trayer --edge bottom --align right --widthtype pixel --width 120 --height 24 \
        --transparent false --tint 0x303030 --SetDockType true
    E2E_TRAY_PID=$!
    wait_until 10 tray_window || fail "trayer did not start"
}

tray_window() {
    xdotool search --classname '^panel$' | head -n 1 | grep .
}

# mapped WINDOW: the window is viewable.
mapped() {
    xwininfo -id "$1" | grep -q 'Map State: IsViewable'
}

unmapped() {
    ! mapped "$1"
}

# geometry WINDOW: "X Y WIDTH HEIGHT" of the window, in root coordinates.
geometry() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
        /^  Width/ {w=$NF} /^  Height/ {h=$NF} END {print x, y, w, h}'
}

# has_geometry WINDOW "X Y WIDTH HEIGHT"
has_geometry() {
    [[ $(geometry "$1") == "$2" ]]
}

screen_size() {
    xdpyinfo | awk '/dimensions:/ {split($2, s, "x"); print s[1], s[2]}'
}

# write_orders DIR WORD [FIRST LAST]: the order files as the console writes them.
write_orders() {
    local dir=$1 word=$2 first=${3:-0} last=${4:-20} n
    mkdir -p "$dir/data"
    for ((n = first; n <= last; n++)); do
        printf '%s\r\n' "$word" >"$dir/data/order$n.ini"
    done
}

process_gone() {
    ! kill -0 "$1" 2>/dev/null
}
