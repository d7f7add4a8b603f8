#!/usr/bin/env bash
# NivaraSeat end to end under Budgie: its window manager (budgie-wm, on
# Xvfb) and its daemon, which draws the Alt+Tab switcher (the icons and
# titles of the windows) above every window, the lock included. Two
# ordinary windows lie under the lock; Alt is held and Tab pressed while
# locked, and the screen must stay black. Budgie 10.9 (Debian 13): the seat closes the
# switcher, no dconf drop-in in place. Budgie 10.7 (Debian 12): its
# switcher cannot be closed, the drop-in turns its keys off. On both, the
# seat must take Budgie for Budgie, though budgie-wm owns org.gnome.Shell:
# nothing on its standard error. After release Alt+Tab works again.
# Usage: seat_budgie_e2e.sh NIVARA_SEAT
source "$(dirname "$0")/budgie_lib.sh"
budgie_start_session "$1"

note "two ordinary windows"
in_session_spawn xterm -geometry 60x20 -bg "#3A6EA5" -e cat
in_session_spawn xterm -geometry 60x20+300+300 -bg "#A53A3A" -e cat
sleep 2
[[ -n ${drop_in:-} ]] || alt_tab_shows_switcher || fail "Alt+Tab does not show the switcher (before the seat)"
start_session_seat
sleep 1.5
process_gone "$seat_pid" && fail "the seat ended at start"
screen_lit || fail "the screen is dark with no order files"

note "on, then Alt+Tab held while locked"
orders on
wait_until 6 screen_black || fail "not black after on"
# As a student switches: Alt held, Tab pressed (once, then again); the
# switcher stays open while Alt is held. (Tab held down repeats ~30 times
# a second, each time showing the switcher anew, for at most the seat's
# 0.1 s each: the desktops page says so.)
for try in 1 2 3; do
    DISPLAY=$E2E_DISPLAY xdotool keydown Alt_L key Tab
    sleep 0.8
    screen_black || { DISPLAY=$E2E_DISPLAY xdotool keyup Alt_L; fail "Alt+Tab, Alt held ($try): the switcher shows over the lock"; }
    DISPLAY=$E2E_DISPLAY xdotool keyup Alt_L
    sleep 0.5
    screen_black || fail "Alt+Tab ($try): the screen did not stay black"
done

note "off: the switcher shows again"
orders off
wait_until 6 screen_lit || fail "still black after off"
[[ -n ${drop_in:-} ]] || alt_tab_shows_switcher || fail "Alt+Tab does not show the switcher after release"

orders shutdown
wait_seat
[[ $seat_code == 0 ]] || fail "the seat ended with $seat_code on shutdown"
grep -q 'NivaraSeat:' "$WL_DIR/seat.log" && fail "the seat reported: $(grep 'NivaraSeat:' "$WL_DIR/seat.log")"

echo "PASS: seat end to end under Budgie $version"
