# Helpers of the end-to-end tests under Wayland compositors: sourced, not run.
# Compositors refuse to run as root, so everything of the session
# (compositor, D-Bus, native windows, the seat) runs as the unprivileged
# account of lib.sh's as_user, in its folder.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

WL_DIR=

require_tools test setpriv grim foot dbus-daemon

# wl_prepare SEAT: the session's account and folders, and a copy of the seat
# that the account can run wherever the build lies. The test writes the
# order files into WL_DIR/room; the session writes into WL_OUT.
wl_prepare() {
    as_user_prepare "$1"
    WL_SEAT=${AS_USER_FILES[0]}
    WL_DIR=$AS_USER_DIR
    WL_RUN=$AS_USER_DIR/run
    WL_OUT=$WL_DIR/out
    WL_ENV=$WL_OUT/session.env
    mkdir "$WL_OUT" "$WL_DIR/room"
    if [[ $(id -u) -eq 0 ]]; then
        chown "$AS_USER:" "$WL_OUT"
    fi
}

# wl_end_session_programs: ends the programs of this session that are no
# children of the test's (the session bus starts some on demand; a shell
# starts others itself), found by the session folder in their environment,
# and nothing else. A program found may end by itself before it is sent its
# signal (the session's programs end together once the first goes): under
# set -e a failed kill would turn a test that passed into a failure.
wl_end_session_programs() {
    local pid user=$AS_USER
    [[ -n ${AS_USER_PREFIX[*]} ]] || user=$(id -un)
    for pid in $(pgrep -u "$user" 2>/dev/null); do
        if { tr "\0" "\n" <"/proc/$pid/environ"; } 2>/dev/null | grep -qxF "XDG_RUNTIME_DIR=$WL_RUN"; then
            kill "$pid" 2>/dev/null || true
        fi
    done
}

# session_command [-C DIR] VAR=VALUE... COMMAND...: sets WL_COMMAND to COMMAND
# as the session's account, with a bare environment plus the given variables.
session_command() {
    as_user_command "$@"
    WL_COMMAND=("${AS_USER_COMMAND[@]}")
}

# session_spawn VAR=VALUE... COMMAND...: in the background, remembered for
# the cleanup (the process is COMMAND itself: setpriv and env exec it).
session_spawn() {
    session_command "$@"
    "${WL_COMMAND[@]}" &
    X11_PIDS+=($!)
}

# in_session_command [-C DIR] COMMAND...: WL_COMMAND for COMMAND as a program
# of the session, with the environment that the compositor gives its programs.
in_session_command() {
    local vars dir=()
    if [[ ${1:-} == -C ]]; then
        dir=(-C "$2")
        shift 2
    fi
    mapfile -t vars <"$WL_ENV"
    session_command "${dir[@]}" "${vars[@]}" "$@"
}

in_session() {
    in_session_command "$@"
    "${WL_COMMAND[@]}"
}

in_session_spawn() {
    in_session_command "$@"
    "${WL_COMMAND[@]}" &
    X11_PIDS+=($!)
}

# The session's bus, for the tray (StatusNotifierItem) and the compositors
# that need one.
wl_start_bus() {
    session_spawn dbus-daemon --session --nofork --nopidfile --address="unix:path=$WL_RUN/bus"
    wait_until 10 test -S "$WL_RUN/bus" || fail "the session bus did not start"
    WL_BUS="DBUS_SESSION_BUS_ADDRESS=unix:path=$WL_RUN/bus"
}

# wl_start_system_bus: a system bus of the session's own, open to all, where
# nothing answers: the desktop shells ask it for logind, UPower, accounts and
# the like, and must not reach (or wait for) the machine's; they go on
# without answers. Sets WL_SYSTEM_BUS.
wl_start_system_bus() {
    cat >"$WL_DIR/system-bus.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=$WL_RUN/system_bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_type="method_call"/>
    <allow send_type="signal"/>
    <allow send_type="method_return"/>
    <allow send_type="error"/>
    <allow receive_type="method_call"/>
    <allow receive_type="signal"/>
    <allow receive_type="method_return"/>
    <allow receive_type="error"/>
  </policy>
</busconfig>
EOF
    chmod 644 "$WL_DIR/system-bus.conf"
    session_spawn dbus-daemon --config-file="$WL_DIR/system-bus.conf" --nofork --nopidfile
    wait_until 10 test -S "$WL_RUN/system_bus" || fail "the private system bus did not start"
    WL_SYSTEM_BUS="DBUS_SYSTEM_BUS_ADDRESS=unix:path=$WL_RUN/system_bus"
}

# wl_wait_session: the compositor wrote its programs' environment
# (WAYLAND_DISPLAY and the DISPLAY of its XWayland, whichever number it took).
wl_wait_session() {
    wait_until "$1" grep -q '^WAYLAND_DISPLAY=' "$WL_ENV" || fail "the compositor did not start (log: $(tail -n 5 "$WL_DIR/compositor.log"))"
    note "session: $(grep -E '^(WAYLAND_DISPLAY|DISPLAY)=' "$WL_ENV" | tr '\n' ' ')"
}

# start_session_seat [VAR=VALUE...]: the real seat in the shared folder, as
# the session's autostart starts it; seat_pid is its process.
start_session_seat() {
    in_session_command -C "$WL_DIR/room" "$@" "$WL_SEAT"
    "${WL_COMMAND[@]}" >>"$WL_DIR/seat.log" 2>&1 &
    seat_pid=$!
    X11_PIDS+=("$seat_pid")
}

# wait_seat: waits for the seat (at most 10 s) and sets seat_code to its
# status (not in a subshell: only the shell that started it can wait for it).
wait_seat() {
    wait_until 10 process_gone "$seat_pid" || fail "the seat is still running"
    seat_code=0
    wait "$seat_pid" || seat_code=$?
}

# The order files, as the console writes them.
orders() {
    write_orders "$WL_DIR/room" "$1"
}

# The seat's window on the session's X11 display: the seat runs there
# through XWayland, not as a native window. The whole tree is read before it
# is searched (a reader that stops early fails the pipeline).
x11_lock_window() {
    local tree
    tree=$(in_session xwininfo -root -tree) || return 1
    awk '/"Form1": \("NivaraSeat"/ {print $1; exit}' <<<"$tree" | grep .
}

x11_lock_window_mapped() {
    local id
    id=$(x11_lock_window) && in_session xwininfo -id "$id" | grep -q 'Map State: IsViewable'
}

x11_lock_window_is_override_redirect() {
    local id
    id=$(x11_lock_window) && in_session xwininfo -id "$id" | grep -q 'Override Redirect State: yes'
}

# region_max SHOT X Y W H: the brightest channel value of a region of a
# screenshot (0 = black).
region_max() {
    convert "$1" -crop "$4x$5+$2+$3" +repage -format '%[fx:int(255*maxima)]' info:
}

# screen_black: a fresh screenshot (the test's own shoot) is black but for
# the notice at the top left corner of the 1024 x 768 screen.
screen_black() {
    shoot && [[ $(region_max "$WL_OUT/shot.png" 0 30 1024 738) == 0 &&
        $(region_max "$WL_OUT/shot.png" 200 0 824 30) == 0 ]]
}

# A failure shows the end of the session's logs.
fail() {
    echo "FAIL: $*" >&2
    local log
    [[ -n $WL_DIR ]] && for log in "$WL_DIR"/*.log; do
        [[ -f $log ]] && { echo "--- $log" && tail -n 15 "$log"; } >&2
    done
    [[ -n ${E2E_KEEP_SHOTS:-} && -d $WL_OUT ]] && cp "$WL_OUT"/*.png "$E2E_KEEP_SHOTS"/ 2>/dev/null
    exit 1
}
