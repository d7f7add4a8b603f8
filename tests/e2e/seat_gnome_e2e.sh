#!/usr/bin/env bash
# NivaraSeat end to end under GNOME Shell 43 to 48, the whole shell with its own
# views: its X11 mode on Xvfb, or a headless Wayland compositor (the seat
# through XWayland). Two ordinary windows lie under the lock; the
# Activities overview, which shows live pictures of every window above all
# of them, is opened each way a student can (the Super key, the hot corner,
# a D-Bus call) while locked, and is open at the lock itself (the shell
# starts in it). Each time the screen must be black again at once and stay
# black; after release and after quit the overview must open and stay.
# The popups the shell gives no way to close (the switcher, the message
# list, the run dialog, the screenshot tool, quick settings) must not show
# with the dconf drop-in in place.
# Usage: seat_gnome_e2e.sh x11|wayland NIVARA_SEAT
source "$(dirname "$0")/gnome_lib.sh"
mode=$1

gnome_start_session "$mode" "$2"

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
overview_is true || set_overview true
wait_until 5 overview_is true || fail "the overview did not open"
start_session_seat
sleep 1.5
process_gone "$seat_pid" && fail "the seat ended at start"
screen_lit || fail "the screen is dark with no order files"

note "on, ordered while the overview shows"
orders on
stays_black "a lock ordered over the overview"
x11_lock_window_is_override_redirect || fail "the lock window is managed"

# Without the drop-in each of these shows over the lock: the switcher with
# the windows' icons and names, the message list with the messages, the run
# dialog, quick settings (Super+S from GNOME 44; GNOME 43's Super+S opens the
# overview, which the seat closes). The shell offers no client a way to
# close them.
note "the switcher, the message list, the run dialog and quick settings, their keys turned off by the drop-in"
for keys in "Alt_L Tab" "Super_L v" "Alt_L F2" "Super_L s"; do
    HOLD_KEYS=$keys screen_black || fail "$keys held: a popup shows over the lock"
    sleep 0.8
    screen_black || fail "$keys: a popup shows over the lock"
done
overview_is false || fail "a popup key left the overview open"

# The screenshot tool, opened by Print and switched to its window mode (W),
# shows every window under the lock at full size, over it.
note "Print, then the screenshot tool's window mode, its key turned off by the drop-in"
tap_keys Print w || fail "the keys could not be sent"
sleep 0.8
screen_black || fail "Print, W: the screenshot tool shows over the lock"
tap_keys Escape
# The keys the drop-in leaves: they save a picture at once and show nothing.
note "Shift+Print and Alt+Print, left on: a picture saved, nothing over the lock"
pictures() {
    find "$WL_DIR/home" -name '*.png' 2>/dev/null | wc -l
}
for keys in "Shift_L Print" "Alt_L Print"; do
    before=$(pictures)
    HOLD_KEYS=$keys screen_black || fail "$keys held: something shows over the lock"
    sleep 0.8
    screen_black || fail "$keys: something shows over the lock"
    wait_until 5 eval '(($(pictures) > before))' || fail "$keys saved no picture (did the key arrive?)"
done

note "the Super key while locked"
opened_by key press_super || fail "the Super key did not open the overview"
stays_black "the Super key"

note "the hot corner while locked"
opened_by corner push_into_corner || fail "the hot corner did not open the overview"
stays_black "the hot corner"

note "a script setting OverviewActive while locked"
opened_by dbus set_overview true ||
    fail "Set OverviewActive true did not open the overview"
stays_black "Set OverviewActive true"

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
