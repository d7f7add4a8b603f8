# Helpers of the end-to-end tests under Wayland compositors: sourced, not run.
# Compositors refuse to run as root, so when the tests run as root everything
# of the session (compositor, D-Bus, native windows, the seat) runs as an
# unprivileged user made for the purpose, inside a folder of its own.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

WL_USER=nivara-e2e
WL_DIR=$E2E_TMP/session
WL_RUN=$WL_DIR/run
WL_OUT=$WL_DIR/out
WL_ENV=$WL_OUT/session.env

require_tools test setpriv grim foot dbus-daemon

# wl_prepare SEAT: the session's folders, and a copy of the seat that the
# session's user can run wherever the build lies.
wl_prepare() {
    chmod 755 "$E2E_TMP"
    mkdir -p "$WL_DIR" "$WL_RUN" "$WL_OUT" "$WL_DIR/home" "$WL_DIR/room"
    chmod 755 "$WL_DIR"
    chmod 700 "$WL_RUN"
    cp "$1" "$WL_DIR/NivaraSeat"
    chmod 755 "$WL_DIR/NivaraSeat"
    WL_SEAT=$WL_DIR/NivaraSeat
    wl_sanitizer_options
    if [[ $(id -u) -eq 0 ]]; then
        # Runs that start together must not meet the user half made (seen on
        # a fresh machine: the session of one of them did not start): one
        # makes it while the others wait on the lock, then find it made.
        flock /run/lock/nivara-e2e-user.lock sh -c \
            'id "$1" >/dev/null 2>&1 || useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$1"' \
            sh "$WL_USER" || fail "could not make the user $WL_USER"
        chown "$WL_USER:" "$WL_RUN" "$WL_OUT" "$WL_DIR/home"
        WL_AS_USER=(setpriv --reuid="$WL_USER" --regid="$WL_USER" --clear-groups --reset-env)
    else
        WL_AS_USER=()
    fi
}

# The sanitizer settings of the test run, with the suppressions where the
# session's user can read them.
wl_sanitizer_options() {
    WL_SANITIZER_ENV=()
    local name value file
    for name in ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS; do
        value=${!name:-}
        [[ -n $value ]] || continue
        if [[ $value =~ suppressions=([^:]+) ]]; then
            file=${BASH_REMATCH[1]}
            cp "$file" "$WL_DIR/$name.supp"
            chmod 644 "$WL_DIR/$name.supp"
            value=${value/suppressions=$file/suppressions=$WL_DIR/$name.supp}
        fi
        WL_SANITIZER_ENV+=("$name=$value")
    done
}

# session_command VAR=VALUE... COMMAND...: sets WL_COMMAND to COMMAND as the
# session's user, with a bare environment plus the given variables.
session_command() {
    WL_COMMAND=("${WL_AS_USER[@]}" env -i PATH=/usr/local/bin:/usr/bin:/bin HOME="$WL_DIR/home"
        XDG_RUNTIME_DIR="$WL_RUN" LANG=C.UTF-8 "${WL_SANITIZER_ENV[@]}" "$@")
}

# as_session_user VAR=VALUE... COMMAND...: runs it so.
as_session_user() {
    session_command "$@"
    "${WL_COMMAND[@]}"
}

# session_spawn VAR=VALUE... COMMAND...: in the background, remembered for
# the cleanup (the process is COMMAND itself: setpriv and env exec it).
session_spawn() {
    session_command "$@"
    "${WL_COMMAND[@]}" &
    X11_PIDS+=($!)
}

# in_session_command COMMAND...: WL_COMMAND for COMMAND as a program of the
# session, with the environment that the compositor gives its programs.
in_session_command() {
    local vars
    mapfile -t vars <"$WL_ENV"
    session_command "${vars[@]}" "$@"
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

# wl_wait_session: the compositor wrote its programs' environment
# (WAYLAND_DISPLAY and the DISPLAY of its XWayland, whichever number it took).
wl_wait_session() {
    wait_until "$1" grep -q '^WAYLAND_DISPLAY=' "$WL_ENV" || fail "the compositor did not start (log: $(tail -n 5 "$WL_DIR/compositor.log"))"
    note "session: $(grep -E '^(WAYLAND_DISPLAY|DISPLAY)=' "$WL_ENV" | tr '\n' ' ')"
}

# start_session_seat [VAR=VALUE...]: the real seat in the shared folder, as
# the session's autostart starts it; seat_pid is its process.
start_session_seat() {
    in_session_command "$@" "$WL_SEAT"
    (cd "$WL_DIR/room" && exec "${WL_COMMAND[@]}") >>"$WL_DIR/seat.log" 2>&1 &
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
    for log in "$WL_DIR"/*.log; do
        [[ -f $log ]] && { echo "--- $log" && tail -n 15 "$log"; } >&2
    done
    [[ -n ${E2E_KEEP_SHOTS:-} && -d $WL_OUT ]] && cp "$WL_OUT"/*.png "$E2E_KEEP_SHOTS"/ 2>/dev/null
    exit 1
}
