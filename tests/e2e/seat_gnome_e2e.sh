#!/usr/bin/env bash
# NivaraSeat end to end under GNOME Shell 43, the whole shell with its own
# views: its X11 mode on Xvfb, or a headless Wayland compositor (the seat
# through XWayland). Two ordinary windows lie under the lock; the
# Activities overview, which shows live pictures of every window above all
# of them, is opened each way a student can (the Super key, the hot corner,
# a D-Bus call) while locked, and is open at the lock itself (the shell
# starts in it). Each time the screen must be black again at once and stay
# black; after release and after quit the overview must open and stay.
# Usage: seat_gnome_e2e.sh x11|wayland NIVARA_SEAT
source "$(dirname "$0")/wayland_lib.sh"
require_tools test gnome-shell gdbus gsettings dconf xterm
mode=$1
[[ $mode == x11 || $mode == wayland ]] || fail "usage: seat_gnome_e2e.sh x11|wayland NIVARA_SEAT"
/usr/bin/python3 -c 'import dbus' 2>/dev/null || skip "python3-dbus is not installed (scripts/install-deps.sh test)"

wl_prepare "$2"
cp "$(dirname "$0")/gnome_session.py" "$WL_DIR/gnome_session.py"
chmod 755 "$WL_DIR/gnome_session.py"

# The shell asks the system bus for logind, accounts and the like: a private
# one, open to all, where nothing answers (the shell goes on without them).
cat >"$WL_DIR/system-bus.conf" <<EOF2
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=$WL_RUN/system_bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
EOF2
chmod 644 "$WL_DIR/system-bus.conf"
session_spawn dbus-daemon --config-file="$WL_DIR/system-bus.conf" --nofork --nopidfile
wait_until 10 test -S "$WL_RUN/system_bus" || fail "the system bus did not start"
WL_SYSTEM_BUS="DBUS_SYSTEM_BUS_ADDRESS=unix:path=$WL_RUN/system_bus"
wl_start_bus

# The administrator's drop-in (packaging/dconf) as the machine's settings,
# compiled as `dconf update` compiles /etc/dconf/db/local.d; the profile
# names the compiled file, since /etc is not the test's to write.
mkdir -p "$WL_DIR/dconf"
dconf compile "$WL_DIR/dconf/local" "$(dirname "$0")/../../packaging/dconf/db/local.d" ||
    fail "the dconf drop-in does not compile"
printf '%s\n' user-db:user "file-db:$WL_DIR/dconf/local" >"$WL_DIR/dconf/profile"
chmod -R a+rX "$WL_DIR/dconf"
WL_DCONF="DCONF_PROFILE=$WL_DIR/dconf/profile"

# No welcome tour, no animations (the overview then opens and closes in one
# frame), no screen blanking during the test.
as_session_user "$WL_BUS" "$WL_DCONF" sh -c "gsettings set org.gnome.shell welcome-dialog-last-shown-version '$(gnome-shell --version | awk '{print $3}')' &&
    gsettings set org.gnome.desktop.interface enable-animations false &&
    gsettings set org.gnome.desktop.session idle-delay 0 &&
    gsettings set org.gnome.desktop.notifications show-banners false" || fail "gsettings could not set the session's settings"

# shell_call METHOD ARGS...: a call on the shell's object, as any client of the session.
shell_call() {
    as_session_user "$WL_BUS" gdbus call --session --dest org.gnome.Shell --object-path /org/gnome/Shell --method "$@"
}
overview_is() {
    [[ $(shell_call org.freedesktop.DBus.Properties.Get org.gnome.Shell OverviewActive) == "(<$1>,)" ]]
}

if [[ $mode == x11 ]]; then
    e2e_start_display 1024x768
    session_spawn "$WL_BUS" "$WL_SYSTEM_BUS" "$WL_DCONF" DISPLAY="$E2E_DISPLAY" XDG_SESSION_TYPE=x11 XDG_CURRENT_DESKTOP=GNOME \
        gnome-shell --x11 --replace 2>"$WL_DIR/compositor.log"
    shell_pid=$!
    printf '%s\n' "DISPLAY=$E2E_DISPLAY" "${WL_BUS}" "${WL_SYSTEM_BUS}" "$WL_DCONF" XDG_SESSION_TYPE=x11 \
        XDG_CURRENT_DESKTOP=GNOME >"$WL_ENV"
    shoot() {
        import -display "$E2E_DISPLAY" -window root "$WL_OUT/shot.png"
    }
    press_super() {
        DISPLAY=$E2E_DISPLAY xdotool key super
    }
    # held_shot KEY...: a screenshot while KEY... are held, pressed in order.
    held_shot() {
        local keys=("$@")
        DISPLAY=$E2E_DISPLAY xdotool keydown "${keys[@]}"
        sleep 0.8
        shoot
        DISPLAY=$E2E_DISPLAY xdotool keyup $(printf '%s\n' "${keys[@]}" | tac)
    }
    # The hot corner is a pressure barrier: the pointer must push into it.
    push_into_corner() {
        DISPLAY=$E2E_DISPLAY xdotool mousemove 0 0
        for _ in 1 2 3 4 5 6; do
            DISPLAY=$E2E_DISPLAY xdotool mousemove_relative -- -50 -50
            sleep 0.05
        done
    }
    ordinary_window() {
        in_session_spawn xterm -geometry 60x20 -bg "#$1" -e cat
    }
else
    session_spawn "$WL_BUS" "$WL_SYSTEM_BUS" "$WL_DCONF" XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=GNOME \
        gnome-shell --wayland --headless --virtual-monitor 1024x768 2>"$WL_DIR/compositor.log"
    shell_pid=$!
    wait_until 30 pgrep -P "$shell_pid" -x Xwayland || fail "the shell started no XWayland (log: $(tail -n 5 "$WL_DIR/compositor.log"))"
    # The shell's XWayland: its display and authority, from its command line.
    xwayland=$(pgrep -a -P "$shell_pid" -x Xwayland)
    x_display=$(grep -o ' :[0-9]*' <<<"$xwayland" | tr -d ' ')
    x_authority=$(grep -o -- '-auth [^ ]*' <<<"$xwayland" | cut -d ' ' -f 2)
    wait_until 30 test -S "$WL_RUN/wayland-0" || fail "the shell made no Wayland socket"
    printf '%s\n' "DISPLAY=$x_display" "XAUTHORITY=$x_authority" WAYLAND_DISPLAY=wayland-0 "${WL_BUS}" \
        "${WL_SYSTEM_BUS}" "$WL_DCONF" XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=GNOME >"$WL_ENV"
    shoot() {
        in_session "$WL_DIR/gnome_session.py" shot "$WL_OUT/shot.png"
    }
    press_super() {
        in_session "$WL_DIR/gnome_session.py" keys Super_L
    }
    held_shot() {
        in_session "$WL_DIR/gnome_session.py" hold-shot "$WL_OUT/shot.png" "$@"
    }
    push_into_corner() {
        in_session "$WL_DIR/gnome_session.py" corner
    }
    ordinary_window() {
        in_session_spawn foot -o "colors.background=$1" cat 2>>"$WL_DIR/foot.log"
    }
fi
wait_until 40 overview_is true || fail "GNOME Shell did not start in its overview (log: $(tail -n 5 "$WL_DIR/compositor.log"))"
note "GNOME Shell $mode, session: $(tr '\n' ' ' <"$WL_ENV")"

# Every PropertiesChanged of the shell, to tell that a way really opened the overview.
session_command "$WL_BUS" gdbus monitor --session --dest org.gnome.Shell --object-path /org/gnome/Shell
"${WL_COMMAND[@]}" >"$WL_OUT/monitor.txt" 2>&1 &
X11_PIDS+=($!)
sleep 0.5
overview_openings() {
    grep -c "'OverviewActive': <true>" "$WL_OUT/monitor.txt" || true
}

screen_lit() {
    shoot && [[ $(region_max "$WL_OUT/shot.png" 0 30 1024 738) -gt 0 ]]
}
# opened_by WHAT COMMAND...: COMMAND opens the overview (the shell says so).
opened_by() {
    local before
    before=$(overview_openings)
    shift
    "$@" || return 1
    wait_until 5 eval '(($(overview_openings) > before))'
}
# stays_black WHAT: black within 5 s, and still black 1.5 s later.
stays_black() {
    wait_until 5 screen_black || fail "$1: the screen is not black again within 5 s (a view over the lock)"
    sleep 1.5
    screen_black || fail "$1: the screen did not stay black"
    overview_is false || fail "$1: the overview is still open under the lock"
}

note "two ordinary windows, the overview open as the shell starts"
ordinary_window 3A6EA5
ordinary_window A53A3A
sleep 2
overview_is true || shell_call org.freedesktop.DBus.Properties.Set org.gnome.Shell OverviewActive '<true>' >/dev/null
wait_until 5 overview_is true || fail "the overview did not open"
start_session_seat
sleep 1.5
process_gone "$seat_pid" && fail "the seat ended at start"
screen_lit || fail "the screen is dark with no order files"

note "on, ordered while the overview shows"
orders on
stays_black "a lock ordered over the overview"
x11_lock_window_is_override_redirect || fail "the lock window is managed"

note "the Super key while locked"
opened_by key press_super || fail "the Super key did not open the overview"
stays_black "the Super key"

note "the hot corner while locked"
opened_by corner push_into_corner || fail "the hot corner did not open the overview"
stays_black "the hot corner"

note "a script setting OverviewActive while locked"
opened_by dbus shell_call org.freedesktop.DBus.Properties.Set org.gnome.Shell OverviewActive '<true>' ||
    fail "Set OverviewActive true did not open the overview"
stays_black "Set OverviewActive true"

# Without the drop-in each of these shows over the lock: the switcher with
# the windows' icons and names, the message list with the messages, the run
# dialog. The shell offers no client a way to close them.
note "the switcher, the message list and the run dialog, their keys turned off by the drop-in"
for keys in "Alt_L Tab" "Super_L v" "Alt_L F2"; do
    held_shot $keys || fail "no screenshot with $keys held"
    screen_black || fail "$keys held: a popup shows over the lock"
    sleep 0.8
    screen_black || fail "$keys: a popup shows over the lock"
done
overview_is false || fail "a popup key left the overview open"

note "off: the overview opens again by its key, and stays"
orders off
wait_until 6 screen_lit || fail "still black after off"
press_super
wait_until 5 overview_is true || fail "the Super key does not open the overview after release"
sleep 1.5
overview_is true && screen_lit || fail "the overview did not stay open after release"
press_super
wait_until 5 overview_is false || fail "the Super key does not close the overview"

note "on, then shutdown while locked: the overview works again"
orders on
wait_until 6 screen_black || fail "not black after on"
orders shutdown
wait_seat
[[ $seat_code == 0 ]] || fail "the seat ended with $seat_code on shutdown"
press_super
wait_until 5 overview_is true || fail "the Super key does not open the overview after the seat ended"
sleep 1.5
overview_is true || fail "the overview did not stay open after the seat ended"
grep -q 'NivaraSeat: GNOME Shell' "$WL_DIR/seat.log" && fail "the seat reported a refusal: $(grep 'NivaraSeat: GNOME' "$WL_DIR/seat.log")"

echo "PASS: seat end to end under GNOME Shell ($mode)"
