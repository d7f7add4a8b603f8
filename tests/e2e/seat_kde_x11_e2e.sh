#!/usr/bin/env bash
# NivaraSeat under KDE Plasma (5.27 or 6) on X11: KWin as window manager and
# compositor (OpenGL, on Mesa's llvmpipe) with plasmashell on Xvfb, two
# ordinary windows under the lock. KWin's full-screen views (Overview,
# Present Windows, Desktop Grid or Grid View, the tile editor) draw pictures
# of every window above all
# windows, the lock included: while locked the seat closes each as soon as it
# opens, whatever opened it, and gives every view back on release.
# Usage: seat_kde_x11_e2e.sh NIVARA_SEAT
source "$(dirname "$0")/kde_lib.sh"

kde_prepare "$1"
kde_start_x11_session

shoot() {
    shoot_x11
}
kde_watch_effects

note "released: every view opens by its key"
loaded_before=$(loaded_effects)
start_session_seat
for view in "${!KDE_VIEWS[@]}"; do
    kde_view "$view"
    opens_by_key "$view_effect" "$view_keys"
done

note "on: black over the two windows and the panel"
orders on
wait_until 6 screen_black || fail "not black within 6 s"

note "locked: each view, by its key and over D-Bus, is closed again"
for view in "${!KDE_VIEWS[@]}"; do
    kde_view "$view"
    opened_while_locked "$view_keys" "$view_effect" key "$view_keys"
    opened_while_locked "the shortcut $view_shortcut over D-Bus" "$view_effect" invoke_shortcut "$view_shortcut"
done
[[ $(loaded_effects) == "$loaded_before" ]] || fail "KWin's effects changed: $(loaded_effects), was $loaded_before"

note "off, then a lock ordered while the Overview shows: black within a second or two, and stays"
orders off
wait_until 6 screen_lit || fail "still black after off"
key super+w
wait_until 5 effect_active overview || fail "Meta+W did not open the Overview"
orders on
wait_until 6 screen_black || fail "the Overview stayed over the new lock"
stays_black || fail "the Overview came back over the new lock"

note "an effect turned off before the lock (in KWin's settings, as System Settings does) stays off after the release"
orders off
wait_until 6 screen_lit || fail "still black after off"
kde_turn_effect tileseditor false
orders on
wait_until 6 screen_black || fail "not black within 6 s"
opened_while_locked "Meta+W with the tile editor off" overview key super+w
orders off
wait_until 6 screen_lit || fail "still black after off"
effect_loaded tileseditor && fail "the seat loaded the tile editor, which was off before the lock"
kde_turn_effect tileseditor true

note "after the release every view opens again by its key"
for view in "${!KDE_VIEWS[@]}"; do
    kde_view "$view"
    opens_by_key "$view_effect" "$view_keys"
done
[[ $(loaded_effects) == "$loaded_before" ]] || fail "KWin's effects changed: $(loaded_effects), was $loaded_before"

note "KWin without effects (compositing suspended): the seat locks and says so once"
kde_suspend_compositing
orders on
wait_until 6 screen_black || fail "not black within 3 s without compositing"
sleep 1
[[ $(grep -c 'KWin does not say which of its views show' "$WL_DIR/seat.log") == 1 ]] ||
    fail "the seat did not say once that KWin refused: $(cat "$WL_DIR/seat.log")"
kde_resume_compositing
wait_until 20 effect_loaded overview || fail "KWin did not load its effects again"
opened_while_locked "Meta+W once compositing is back" overview key super+w

note "Alt+Tab with the KDE drop-in: neither the switcher nor a window shows over the lock"
mkdir -p "$WL_DIR/xdg"
cp "$(dirname "$0")/../../packaging/kde/kwinrc" "$WL_DIR/xdg/kwinrc"
chmod -R a+rX "$WL_DIR/xdg"
kde_start_kwin_x11 XDG_CONFIG_DIRS="$WL_DIR/xdg:/etc/xdg"
wait_until 6 screen_black || fail "not black after KWin restarted"
xdotool keydown alt key Tab
sleep 1
screen_black || { xdotool keyup alt; fail "Alt+Tab shows over the lock with the drop-in"; }
xdotool key Tab
sleep 0.5
screen_black || { xdotool keyup alt; fail "Alt+Tab shows over the lock with the drop-in"; }
xdotool keyup alt
opened_while_locked "Meta+W after KWin restarted" overview key super+w

note "shutdown while locked: the seat ends with status 0 and KWin keeps every view"
orders shutdown
wait_seat
[[ $seat_code == 0 ]] || fail "the seat ended with $seat_code on shutdown"
[[ $(loaded_effects) == "$loaded_before" ]] || fail "KWin's effects changed: $(loaded_effects), was $loaded_before"
grep -q 'KWin did not' "$WL_DIR/seat.log" && fail "the seat met a refusal: $(cat "$WL_DIR/seat.log")"

echo "PASS: seat under KDE Plasma on X11"
