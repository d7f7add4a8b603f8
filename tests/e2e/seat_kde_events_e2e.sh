#!/usr/bin/env bash
# NivaraSeat under KDE Plasma on X11 when things come in another order than
# login's: the seat started (and locked) before KWin, KWin restarted and
# killed while locked, KWin stopped (SIGSTOP) while locked, and a seat killed
# while it closed a view, then a new seat. Each time the views stay closed while locked, and KWin ends with the
# effects its configuration says it should have.
# Usage: seat_kde_events_e2e.sh NIVARA_SEAT
source "$(dirname "$0")/kde_lib.sh"

kde_prepare "$1"
kde_start_x11_bus
shoot() {
    shoot_x11
}
# The bus's name changes and the calls to KWin's effects, with their times.
in_session_spawn dbus-monitor --session "type='signal',member='NameOwnerChanged',arg0='org.kde.KWin'" \
    "type='method_call',interface='org.kde.kwin.Effects'" >"$WL_DIR/effects.log"
sleep 0.5

note "the seat started and locked before KWin: KWin's views are closed once KWin has come"
orders on
start_session_seat
wait_until 6 screen_black || fail "not black within 6 s"
in_session_spawn xlogo -geometry 300x300+100+100
in_session_spawn xclock -update 1 -geometry 300x300+500+200 -bg '#a53a3a'
in_session_spawn kwin_x11 2>>"$WL_DIR/compositor.log"
KWIN_PID=$!
# From the moment KWin's shortcuts exist, the Overview is asked for until the
# seat closes it: how long after KWin's name appeared was the first view closed?
wait_until 30 eval 'kwin_shortcuts | grep -qx Overview' || fail "KWin's shortcuts are not registered"
wait_until 10 eval 'invoke_shortcut Overview; sleep 0.3; [[ $(calls_of unloadEffect overview) -gt 0 ]]' ||
    fail "the seat started before KWin never closed the Overview"
appeared=$(grep -m1 -B0 'member=NameOwnerChanged' "$WL_DIR/effects.log" | sed -n 's/.*time=\([0-9.]*\).*/\1/p')
closed=$(grep -m1 'member=unloadEffect' "$WL_DIR/effects.log" | sed -n 's/.*time=\([0-9.]*\).*/\1/p')
note "KWin's name on the bus to the first view closed: $(awk -v a="$appeared" -v c="$closed" 'BEGIN {printf "%d ms", (c - a) * 1000}')"
kde_wait_shortcuts
xdotool key shift
wait_until 10 screen_black || fail "the Overview stayed over the lock"
stays_black || fail "the Overview came back over the lock"
opened_while_locked "Meta+W, KWin started after the seat" overview key super+w
opened_while_locked "Meta+T, KWin started after the seat" tileseditor key super+t

note "KWin replaced while locked (kwin_x11 --replace): its views are still closed"
kde_start_kwin_x11
wait_until 6 screen_black || fail "not black after KWin restarted"
opened_while_locked "Meta+W after KWin was replaced" overview key super+w
opened_while_locked "the Overview over D-Bus after KWin was replaced" overview invoke_shortcut Overview

note "KWin killed while locked and started again: its views are still closed"
kill -KILL "$KWIN_PID"
wait_until 10 eval '! kwin /Effects' || fail "KWin did not go"
kde_start_kwin_x11
wait_until 6 screen_black || fail "not black after KWin started again"
opened_while_locked "Meta+W after KWin started again" overview key super+w

note "KWin stopped (SIGSTOP) while locked, asked for a view: it answers nothing, and the seat still releases and locks"
kill -STOP "$KWIN_PID"
invoke_shortcut Overview
orders off
wait_until 5 eval '! x11_lock_window_mapped' || { kill -CONT "$KWIN_PID"; fail "the seat did not release while KWin answered nothing"; }
orders on
wait_until 5 x11_lock_window_mapped || { kill -CONT "$KWIN_PID"; fail "the seat did not lock while KWin answered nothing"; }
kill -CONT "$KWIN_PID"
wait_until 10 eval 'no_effect_active || effect_active overview'
wait_until 6 screen_black || fail "not black once KWin went on"
stays_black || fail "a view showed over the lock once KWin went on"
opened_while_locked "Meta+W once KWin went on" overview key super+w

note "a seat killed (SIGKILL) as it closes the Overview, then a new seat: KWin has its views back"
# An effect the user turned off stays off: KWin's settings say which to load.
kde_turn_effect tileseditor false
unloads=$(calls_of unloadEffect overview)
key super+w
wait_until 5 eval '[[ $(calls_of unloadEffect overview) -gt $unloads ]]' || fail "the seat did not close the Overview"
kill -KILL "$seat_pid"
wait_seat
if effect_loaded overview; then
    # The seat had loaded it again before the kill came: leave KWin as a
    # seat killed a moment earlier leaves it.
    note "(the seat had loaded the Overview again before its end: unloaded as a seat killed earlier leaves it)"
    kwin /Effects org.kde.kwin.Effects.unloadEffect overview >/dev/null
fi
effect_loaded overview && fail "KWin has the Overview loaded still"
orders off
start_session_seat
wait_until 5 effect_loaded overview || fail "the new seat did not have KWin load the Overview again"
effect_loaded tileseditor && fail "the new seat loaded the tile editor, which the user turned off"
wait_until 6 screen_lit || fail "the new seat did not release"
opens_by_key overview super+w
kde_turn_effect tileseditor true

note "shutdown: the seat ends with status 0"
orders shutdown
wait_seat
[[ $seat_code == 0 ]] || fail "the seat ended with $seat_code on shutdown"

echo "PASS: seat under KDE Plasma on X11, whatever the order of events"
