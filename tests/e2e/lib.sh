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

# check_room_holds DIR WORD [FIRST LAST]: the room DIR as the console leaves
# it (write_orders), then read once as polling seats have read it (their
# first read of a newly written file moves its access time) and listed once.
check_room_holds() {
    local dir=$1
    shift
    write_orders "$dir" "$@"
    chmod 755 "$dir" "$dir/data"
    chmod 644 "$dir/data"/*.ini
    sleep 0.05
    cat "$dir/data"/*.ini >/dev/null
    ls "$dir" "$dir/data" >/dev/null
}

# check_room_snapshot DIR: every name of the room DIR and the contents of its
# files: a NivaraCheck run must leave it as it was (names, kinds, sizes,
# modes, owners, link counts, contents, modification and change times). The
# access times are not kept: the check reads the files as a seat reads them.
check_room_snapshot() {
    local path
    for path in "$1" "$1/data" "$1"/data/order{0..20}.ini; do
        stat -c '%n %F %s %a %u %h %y %z' "$path" 2>&1 || true
        # Read without moving its access time where the system grants it.
        if [[ -f $path && ! -L $path && -r $path ]]; then
            { dd if="$path" iflag=noatime status=none 2>/dev/null || cat "$path"; } | sha256sum
        fi
    done
}

# check_only_speed_warns FILE: NivaraCheck's report in FILE (text or JSON,
# English or Japanese) has no FAIL and one WARN, the speed's. The speed is
# timed, so it follows how loaded this machine is: a busy test machine can
# make even an unslowed share slower than 40 seats need, and a healthy room
# then ends with 1. CHECK_READY is the start of such a room's verdict line.
check_only_speed_warns() {
    local warns
    if [[ $(head -c1 "$1") == "{" ]]; then
        warns=$(grep -B1 '"status": "WARN"' "$1" | grep '"topic"' | tr -d ' ,')
        ! grep -q '"status": "FAIL"' "$1" && [[ $warns == '"topic":"speed"' ]]
    else
        warns=$(grep '^WARN' "$1")
        ! grep -q '^FAIL' "$1" && [[ $warns != *$'\n'* ]] &&
            [[ $warns == "WARN 20 polls: median "* || $warns == "WARN 読み取り 20 回："* ]]
    fi
}
CHECK_READY='(READY: |READY WITH WARNINGS: 1 WARN; |準備できています：|注意付きで準備できています：WARN 1 件。)'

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
    local tray tree
    # No tray host window, no xwininfo: without a window it waits for a click.
    tray=$(tray_window) || return 1
    tree=$(xwininfo -id "$tray" -tree) || return 1
    awk '/"ニバラ　生徒用"/ {print $1; exit}' <<<"$tree" | grep .
}

# A window of the display by exact title, viewable and larger than a dot.
shown_window() {
    local window w
    for window in $(window_search --name "^$1\$"); do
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

# Running programs as an unprivileged account. Some programs refuse to run as
# root (Wayland compositors: sway, mutter, GNOME Shell, KWin), so a test run
# as root runs them as the account nivara-e2e, made for the purpose, and
# gives it what it needs and nothing more: a folder of its own in /tmp (not
# under $TMPDIR or the checkout: either may be private to the caller), copies
# of the files it runs or reads, and a bare environment. Run by an ordinary
# user, the test runs them as that user, in the same kind of folder.
#
#   as_user_prepare FILE...   makes the account (once a machine) and the folder
#       AS_USER_DIR (mode 700, the account's, removed by x11_cleanup) with
#       home/ (HOME) and run/ (XDG_RUNTIME_DIR) in it; copies each FILE into
#       AS_USER_DIR/bin and lists the copies, in order, in AS_USER_FILES. The
#       sanitizer settings of the run go along, with copies of their
#       suppressions. Skips the test when no such account can be made.
#   as_user_command [-C DIR] VAR=VALUE... COMMAND...   sets AS_USER_COMMAND to
#       COMMAND as the account, in DIR (default its home), with PATH, HOME,
#       XDG_RUNTIME_DIR, LANG=C.UTF-8, the sanitizer settings and the given
#       variables only. The process is COMMAND itself (setpriv and env exec
#       it), so its pid can go into X11_PIDS.
#   as_user [-C DIR] VAR=VALUE... COMMAND...   runs it so.
#
# For example:
#   as_user_prepare "$seat"
#   as_user -C "$AS_USER_DIR/room" DISPLAY="$DISPLAY" "${AS_USER_FILES[0]}"
AS_USER=nivara-e2e

as_user_prepare() {
    # What the test writes for the account (configurations, order files) must
    # be readable by it, whatever the caller's umask.
    umask 022
    AS_USER_PREFIX=()
    if [[ $(id -u) -eq 0 ]]; then
        id "$AS_USER" >/dev/null 2>&1 || command -v useradd >/dev/null ||
            skip "no unprivileged account can be made for the session: no useradd"
        command -v setpriv >/dev/null || skip "no setpriv to run programs as the unprivileged account (scripts/install-deps.sh test)"
        # Runs that start together must not meet the account half made (seen
        # on a fresh machine: the session of one of them did not start): one
        # makes it while the others wait on the lock, then find it made.
        local made
        made=$(flock /run/lock/nivara-e2e-user.lock sh -c \
            'id "$1" >/dev/null 2>&1 || useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$1" 2>&1' \
            sh "$AS_USER") || skip "no unprivileged account can be made for the session: ${made:-useradd failed}"
        AS_USER_PREFIX=(setpriv --reuid="$AS_USER" --regid="$AS_USER" --clear-groups --reset-env)
    fi
    AS_USER_DIR=$(mktemp -d /tmp/nivara-user.XXXXXX)
    X11_DIRS+=("$AS_USER_DIR")
    mkdir "$AS_USER_DIR/bin" "$AS_USER_DIR/home" "$AS_USER_DIR/run"
    chmod 700 "$AS_USER_DIR/run"
    AS_USER_FILES=()
    local file copy
    for file in "$@"; do
        copy=$AS_USER_DIR/bin/$(basename "$file")
        [[ ! -e $copy ]] || fail "two files named $(basename "$file") for the account"
        cp "$file" "$copy" || fail "could not copy $file for the account"
        AS_USER_FILES+=("$copy")
    done
    as_user_sanitizer_options
    if [[ $(id -u) -eq 0 ]]; then
        chown "$AS_USER:" "$AS_USER_DIR" "$AS_USER_DIR/home" "$AS_USER_DIR/run"
    fi
}

# The sanitizer settings of the run, with their suppressions copied where the
# account can read them. A suppressions path may be quoted ("..." or '...'):
# that is how a path with a space or a colon is written.
as_user_sanitizer_options() {
    AS_USER_SANITIZER_ENV=()
    local name value pattern="suppressions=(\"[^\"]*\"|'[^']*'|[^:]*)" file copy
    for name in ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS; do
        value=${!name:-}
        [[ -n $value ]] || continue
        if [[ $value =~ $pattern ]]; then
            file=${BASH_REMATCH[1]}
            file=${file#[\"\']}
            file=${file%[\"\']}
            copy=$AS_USER_DIR/$name.supp
            cp "$file" "$copy" || fail "could not copy the suppressions $file for the account"
            value=${value/"${BASH_REMATCH[0]}"/"suppressions=\"$copy\""}
        fi
        AS_USER_SANITIZER_ENV+=("$name=$value")
    done
}

as_user_command() {
    local dir=$AS_USER_DIR/home
    if [[ ${1:-} == -C ]]; then
        dir=$2
        shift 2
    fi
    AS_USER_COMMAND=("${AS_USER_PREFIX[@]}" env -i -C "$dir" PATH=/usr/local/bin:/usr/bin:/bin
        HOME="$AS_USER_DIR/home" XDG_RUNTIME_DIR="$AS_USER_DIR/run" LANG=C.UTF-8 "${AS_USER_SANITIZER_ENV[@]}" "$@")
}

as_user() {
    as_user_command "$@"
    "${AS_USER_COMMAND[@]}"
}
