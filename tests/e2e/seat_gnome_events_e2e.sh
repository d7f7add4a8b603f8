#!/usr/bin/env bash
# NivaraSeat under GNOME Shell 43-48 (X11 mode on Xvfb) when things come in
# another order than login's: the seat started and locked before the shell
# (which starts in its overview), the shell replaced (`--replace`) while
# locked, a shell stopped (SIGSTOP) that never answers while the seat is
# released and locked again, and the seat killed (SIGKILL) while locked,
# then a new seat. Each time the overview is closed while locked and works
# after release: the seat changes nothing in the shell that outlives it.
# Usage: seat_gnome_events_e2e.sh NIVARA_SEAT
source "$(dirname "$0")/gnome_lib.sh"

GNOME_SHELL_LATER=yes gnome_start_session x11 "$1"
# The shell's name on the bus and the seat's writes of OverviewActive, with their times.
in_session_spawn dbus-monitor --session "type='signal',member='NameOwnerChanged',arg0='org.gnome.Shell'" \
    "type='method_call',interface='org.freedesktop.DBus.Properties',member='Set',path='/org/gnome/Shell'" \
    "type='signal',member='PropertiesChanged',path='/org/gnome/Shell'" >"$WL_DIR/shell-bus.log"
sleep 0.5
closings() {
    grep -c 'member=Set' "$WL_DIR/shell-bus.log" || true
}
shell_owner() {
    in_session gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
        --method org.freedesktop.DBus.GetNameOwner org.gnome.Shell 2>/dev/null
}
stays_black() {
    wait_until 5 screen_black || fail "$1: the screen is not black again within 5 s (a view over the lock)"
    sleep 1.5
    screen_black || fail "$1: the screen did not stay black"
    overview_is false || fail "$1: the overview is still open under the lock"
}
# super_while_locked WHAT: the Super key opens the overview, the seat closes it.
super_while_locked() {
    local before
    before=$(closings)
    press_super
    wait_until 5 eval '(($(closings) > before))' || fail "$1: the seat did not close the overview"
    stays_black "$1"
}

note "the seat started and locked before GNOME Shell, which starts in its overview"
ordinary_window 3A6EA5
ordinary_window A53A3A
orders on
start_session_seat
wait_until 6 screen_black || fail "not black within 6 s"
gnome_start_x11_shell
wait_until 40 shell_owner >/dev/null || fail "GNOME Shell did not come (log: $(tail -n 5 "$WL_DIR/compositor.log"))"
wait_until 10 eval '(($(closings) > 0))' || fail "the seat started before GNOME Shell never closed its overview"
# The figures: from the name to the seat's first close, and from the name
# to the shell's first saying that its overview shows.
time_of() {
    awk -v what="$1" '/^(signal|method call) / {
            t = $0; sub(/.*time=/, "", t); sub(/ .*/, "", t)
            if (what != "opened" && index($0, "member=" what)) { print t; exit }
            changed = index($0, "member=PropertiesChanged")
        }
        what == "opened" && changed && /"OverviewActive"/ { getline; if (/true/) { print t; exit } }' \
        "$WL_DIR/shell-bus.log"
}
appeared=$(time_of NameOwnerChanged)
opened=$(time_of opened)
closed=$(time_of Set)
ms_between() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%d ms", (b - a) * 1000}'; }
note "org.gnome.Shell on the bus to the first overview closed: $(ms_between "$appeared" "$closed")" \
    "(the shell said its overview shows $(ms_between "$appeared" "$opened") after its name)"
stays_black "the overview as the shell started after the seat"
super_while_locked "Super, the shell started after the seat"

note "GNOME Shell replaced (--replace) while locked"
old_owner=$(shell_owner)
before=$(closings)
gnome_start_x11_shell
wait_until 40 eval '[[ -n $(shell_owner) && $(shell_owner) != "$old_owner" ]]' || fail "the new shell did not take the name"
# The new shell starts in its overview, as at login, and a Set made while it
# starts goes into that overview. On a loaded machine it draws the overview a
# second or two before it says so on the bus, so the screen is looked at once
# the seat has closed that overview, as for the first shell above.
wait_until 40 eval '(($(closings) > before))' || fail "the seat never closed the replaced shell's startup overview"
stays_black "the overview as the replaced shell started"
before=$(closings)
set_overview true
# The log holds this Set too: the seat's close is the one after it.
wait_until 5 eval '(($(closings) > before + 1))' || fail "the seat did not close the overview after the shell was replaced"
stays_black "Set OverviewActive true after the shell was replaced"
super_while_locked "Super after the shell was replaced"

# x_within COMMAND...: COMMAND against the X server as a program of the
# session, given up after 3 s (a shell stopped in the middle of a server
# grab would hold every X client, this test's included).
x_within() {
    in_session_command "$@"
    timeout 3 "${WL_COMMAND[@]}"
}
lock_mapped() {
    local id
    id=$(x_within xwininfo -root -tree | awk '/"Form1": \("NivaraSeat"/ {print $1; exit}') && [[ -n $id ]] &&
        x_within xwininfo -id "$id" | grep -q 'Map State: IsViewable'
}
# stop_shell: SIGSTOP, at a moment the shell holds no grab of the X server.
stop_shell() {
    local try
    for try in 1 2 3; do
        kill -STOP "$shell_pid"
        x_within xdpyinfo >/dev/null && return 0
        kill -CONT "$shell_pid"
        sleep 1
    done
    fail "the X server does not answer while GNOME Shell is stopped"
}

note "GNOME Shell stopped (SIGSTOP) never answers: the seat releases and locks again all the same"
stop_shell
set_overview true &
orders off
wait_until 6 eval '! lock_mapped' || { kill -CONT "$shell_pid"; fail "the seat did not release while the shell was stopped"; }
orders on
wait_until 6 lock_mapped || { kill -CONT "$shell_pid"; fail "the seat did not lock while the shell was stopped"; }
process_gone "$seat_pid" && fail "the seat ended while the shell was stopped"
kill -CONT "$shell_pid"
stays_black "the shell going on after SIGSTOP"
super_while_locked "Super after the shell went on"

note "the seat killed (SIGKILL) while locked: the overview opens by its key; a new seat closes it"
kill -KILL "$seat_pid"
wait_until 5 process_gone "$seat_pid" || fail "the seat did not end at SIGKILL"
press_super
wait_until 5 overview_is true || fail "the Super key does not open the overview after the seat was killed"
sleep 1.5
overview_is true || fail "the overview did not stay open after the seat was killed"
start_session_seat
stays_black "the overview open as a new seat locks"
super_while_locked "Super under the new seat"

note "off: the overview opens by its key, and stays"
orders off
wait_until 6 eval '! screen_black' || fail "still black after off"
press_super
wait_until 5 overview_is true || fail "the Super key does not open the overview after release"
sleep 1.5
overview_is true || fail "the overview did not stay open after release"
orders shutdown
wait_seat
[[ $seat_code == 0 ]] || fail "the seat ended with $seat_code on shutdown"

echo "PASS: seat under GNOME Shell when the shell comes late, is replaced or stops"
