# Shared helpers of the end-to-end tests: sourced, not run.
source "$(dirname "${BASH_SOURCE[0]}")/../script_lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/x11-session.sh"
trap x11_cleanup EXIT
E2E_TMP=$X11_TMP

note() {
    echo "--- $*"
}

require_tools test Xvfb openbox trayer xdotool xwininfo xprop import

e2e_start_display() {
    x11_start_display "$@" || fail "no X server could be started"
    E2E_DISPLAY=$X11_DISPLAY
}

e2e_start_desktop() {
    x11_start_window_manager || fail "openbox did not start"
    x11_start_tray || fail "trayer did not start"
}

e2e_start_tray() {
    x11_start_tray || fail "trayer did not start"
}

# write_orders DIR WORD [FIRST LAST]: the order files as the console writes them.
write_orders() {
    local dir=$1 word=$2 first=${3:-0} last=${4:-20} n
    mkdir -p "$dir/data"
    for ((n = first; n <= last; n++)); do
        printf '%s\r\n' "$word" >"$dir/data/order$n.ini"
    done
}

# files_hold DIR WORD [FIRST LAST]: order files FIRST ... LAST (all 21 when
# not given) of DIR hold WORD and CR LF, byte for byte.
files_hold() {
    local dir=$1 word=$2 first=${3:-0} last=${4:-20} n
    for ((n = first; n <= last; n++)); do
        [[ $(od -An -c "$dir/data/order$n.ini" 2>/dev/null | tr -d ' \n') == "$word\r\n" ]] || return 1
    done
}

# The console's windows and buttons, of the console process $desk_pid.
console_window() {
    mapped_window "$desk_pid" 'ニバラ　制御プログラム'
}

# box_window TITLE: a mapped message box of the console.
box_window() {
    mapped_window "$desk_pid" "$1"
}

# click_button Y: clicks the console's button whose top is Y in the client area.
click_button() {
    local x y
    read -r x y _ < <(geometry "$(console_window)")
    xdotool mousemove $((x + 70)) $((y + $1 + 12)) click 1
}

# The seat's icon in the tray host. The whole tree is read before it is
# searched: a reader that stops early would fail the pipeline under pipefail.
tray_icon() {
    local tree
    tree=$(xwininfo -id "$(tray_window)" -tree) || return 1
    awk '/"ニバラ　生徒用"/ {print $1; exit}' <<<"$tree" | grep .
}

# A window of the display by exact title, viewable and larger than a dot.
shown_window() {
    local window w
    for window in $(xdotool search --name "^$1\$"); do
        mapped "$window" || continue
        read -r _ _ w _ < <(geometry "$window")
        ((w > 8)) && echo "$window" && return 0
    done
    return 1
}

# e2e_start_seat FOLDER [VAR=VALUE...]: the seat $SEAT working in FOLDER, with
# the given variables, its output in seat.log; seat_pid is its process.
e2e_start_seat() {
    local folder=$1
    shift
    (cd "$folder" && exec env "$@" "$SEAT") >>"$E2E_TMP/seat.log" 2>&1 &
    seat_pid=$!
    X11_PIDS+=("$seat_pid")
}
