# X11 session helpers shared by the run command and the end-to-end tests:
# sourced, not run. Each caller starts its own X servers on display numbers
# that nobody else is likely to use, with a real window manager (openbox)
# and a real tray host (trayer), and stops exactly the processes it started.

source "$(dirname "${BASH_SOURCE[0]}")/utf8-locale.sh"

X11_PIDS=()
X11_TMP=$(mktemp -d "${TMPDIR:-/tmp}/nivara-x11.XXXXXX")
# Further folders of the session, removed with it.
X11_DIRS=()

x11_cleanup() {
    local pid deadline
    for pid in "${X11_PIDS[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    # What has not ended 10 s after SIGTERM (a stopped process, a shell busy
    # on a loaded machine) is killed: the end of a session never hangs.
    deadline=$((SECONDS + 10))
    for pid in "${X11_PIDS[@]}"; do
        while x11_running "$pid" && ((SECONDS < deadline)); do
            sleep 0.1
        done
        kill -KILL "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$X11_TMP" "${X11_DIRS[@]}"
}

# x11_running PID: the process is there and has not ended (a child that has
# ended stays a zombie until it is waited for).
x11_running() {
    local state
    state=$(ps -o stat= -p "$1" 2>/dev/null) && [[ $state != Z* ]]
}

# Starts a background process and remembers it for the cleanup.
x11_spawn() {
    "$@" &
    X11_PIDS+=($!)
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

# x11_wait_for_server PID NUMBER: the X server PID answers on display NUMBER
# within 10 s; fails at once when it ends first (its number taken, or, for a
# nested server, no display to open its window on).
x11_wait_for_server() {
    local deadline=$((SECONDS + 10))
    until xdpyinfo -display ":$2" >/dev/null 2>&1; do
        kill -0 "$1" 2>/dev/null && ((SECONDS < deadline)) || return 1
        sleep 0.1
    done
    # Still running: the answer came from it, not from a server that held the number.
    kill -0 "$1" 2>/dev/null
}

# x11_start_display [WIDTHxHEIGHT]: a fresh X server; sets DISPLAY and
# X11_DISPLAY to it (several can be started; the last one is DISPLAY).
x11_start_display() {
    local size=${1:-1024x768}
    x11_start_server 40 "X server" xvfb Xvfb -screen 0 "${size}x24" -nolisten tcp -noreset
}

# x11_start_nested_display WIDTHxHEIGHT TITLE: an X server in a window titled
# TITLE on the current display (Xephyr); sets DISPLAY and X11_DISPLAY to it.
x11_start_nested_display() {
    x11_start_server 5 "nested X server" xephyr Xephyr -screen "$1" -title "$2" -no-host-grab -nolisten tcp -noreset
}

# x11_start_server TRIES WHAT LOG SERVER ARGS...: SERVER :N ARGS... on a
# free display number N, up to TRIES numbers tried; its output goes to
# LOG-N.log. Sets DISPLAY and X11_DISPLAY to it.
x11_start_server() {
    local tries=$1 what=$2 log=$3 server=$4 number pid
    shift 4
    for _ in $(seq "$tries"); do
        number=$((200 + RANDOM % 700))
        [[ -e /tmp/.X11-unix/X$number || -e /tmp/.X$number-lock ]] && continue
        "$server" ":$number" "$@" >"$X11_TMP/$log-$number.log" 2>&1 &
        pid=$!
        if x11_wait_for_server "$pid" "$number"; then
            X11_PIDS+=("$pid")
            export DISPLAY=":$number"
            X11_DISPLAY=":$number"
            return 0
        fi
        kill "$pid" 2>/dev/null || true
    done
    echo "no $what could be started" >&2
    return 1
}

# Openbox names itself on the root window before it manages anything; a
# window mapped in between is never managed, nor shown. _NET_CLIENT_LIST
# appears once it has finished starting.
x11_start_window_manager() {
    x11_spawn openbox --sm-disable >/dev/null 2>&1
    wait_until 10 root_has _NET_CLIENT_LIST
}

# root_has PROPERTY: the root window carries PROPERTY (xprop itself exits 0 either way).
root_has() {
    xprop -root "$1" | grep -q "^$1("
}

# The tray host, bottom right; X11_TRAY_PID is its process.
x11_start_tray() {
    x11_spawn trayer --edge bottom --align right --widthtype pixel --width 120 --height 24 \
        --transparent false --tint 0x303030 --SetDockType true
    X11_TRAY_PID=$!
    wait_until 10 tray_window
}

# The window manager, a coloured desktop and the tray host on the current
# display: a lock window is seen black on it, a released seat blue.
x11_start_desktop() {
    x11_start_window_manager && xsetroot -solid '#3a6ea5' && x11_start_tray
}

# tray_window: the tray host's window. xdotool's search dies on an X error
# when a window goes while it walks the tree (Wine makes and drops several
# while a program starts): the search is made again.
tray_window() {
    local window=
    for _ in 1 2 3; do
        window=$(xdotool search --classname '^panel$' 2>/dev/null | head -n 1) && [[ -n $window ]] && break
    done
    [[ -n $window ]] && echo "$window"
}

# mapped WINDOW: the window is viewable. No WINDOW is no window: xwininfo
# without one waits for a click on the screen, for ever.
mapped() {
    [[ -n $1 ]] && xwininfo -id "$1" | grep -q 'Map State: IsViewable'
}

# x11_activate WINDOW [XDOTOOL COMMANDS...]: gives WINDOW the focus, then runs
# the rest of the xdotool chain (keys, say). Bounded: a window that the window
# manager does not activate (not mapped yet, or gone) keeps --sync waiting for
# ever, and a slow machine meets that window.
x11_activate() {
    timeout 10 xdotool windowactivate --sync "$@"
}

# geometry WINDOW: "X Y WIDTH HEIGHT" of the window, in root coordinates.
geometry() {
    [[ -n $1 ]] || return 1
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

process_gone() {
    ! kill -0 "$1" 2>/dev/null
}

# window_search ARGS...: the windows that `xdotool search ARGS...` finds, one
# a line; its status (1: none found). The search dies on an X error
# (BadWindow) when a window goes while it walks the tree (a box just closed,
# the window manager's frame of one, a nested X server's window): it is then
# made again, up to ten times, rather than taken for "none".
window_search() {
    local output status
    for _ in {1..10}; do
        status=0
        output=$(xdotool search "$@" 2>&1) || status=$?
        [[ $output == *"X Error"* ]] || break
    done
    grep -x '[0-9][0-9]*' <<<"$output" || true
    return "$status"
}

# mapped_window PID TITLE: the first viewable window of process PID whose
# title is TITLE.
mapped_window() {
    local window windows
    windows=$(window_search --all --pid "$1" --name "^$2\$") || true
    for window in $windows; do
        mapped "$window" && echo "$window" && return 0
    done
    return 1
}
