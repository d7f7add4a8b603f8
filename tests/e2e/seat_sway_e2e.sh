#!/usr/bin/env bash
# NivaraSeat end to end in a Wayland session: headless sway with XWayland and
# its bar as the tray host, native Wayland windows (foot), screenshots with
# grim. The seat is started as a session's autostart starts it: no
# QT_QPA_PLATFORM, WAYLAND_DISPLAY and DISPLAY both set, XDG_SESSION_TYPE
# wayland; with qt6-wayland installed Qt alone would pick its Wayland plugin.
# Usage: seat_sway_e2e.sh NIVARA_SEAT
source "$(dirname "$0")/wayland_lib.sh"
require_tools test sway

wl_prepare "$1"
wl_start_bus
cat >"$WL_DIR/dump-env.sh" <<EOF
#!/bin/sh
env >"$WL_ENV.part" && mv "$WL_ENV.part" "$WL_ENV"
EOF
chmod 755 "$WL_DIR/dump-env.sh"
cat >"$WL_DIR/sway.config" <<EOF
output HEADLESS-1 mode 1024x768
default_border none
bar {
    position bottom
    tray_output *
}
exec $WL_DIR/dump-env.sh
EOF
session_spawn "$WL_BUS" XDG_SESSION_TYPE=wayland WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 \
    WLR_RENDERER=pixman sway -c "$WL_DIR/sway.config" 2>"$WL_DIR/compositor.log"
wl_wait_session 20
grep -q '^DISPLAY=' "$WL_ENV" || fail "sway started no XWayland"

shoot() {
    in_session grim "$WL_OUT/shot.png"
}
screen_shows_foot() {
    shoot && [[ $(region_max "$WL_OUT/shot.png" 300 300 400 200) -gt 0 ]]
}
# sway_tree_has TEXT: the compositor's window tree (one JSON member a line)
# holds TEXT; the whole tree is read before it is searched.
sway_tree_has() {
    local tree
    tree=$(in_session swaymsg -t get_tree) && grep -qF "$1" <<<"$tree"
}
# foot_window ID_COLOUR: a native terminal with its own background colour.
foot_window() {
    in_session_spawn foot --app-id "$1" -o "colors.background=$2" cat 2>>"$WL_DIR/foot.log"
    wait_until 10 sway_tree_has "\"app_id\": \"$1\"" || fail "foot $1 did not start"
}
# has_focus APP_ID: the native window of that app id holds the focus.
has_focus() {
    in_session swaymsg "[app_id=$1 con_id=__focused__] nop"
}
# tray_items: how many StatusNotifierItems the bar's watcher lists; fails
# while there is no watcher.
tray_items() {
    local reply
    reply=$(in_session dbus-send --session --print-reply --dest=org.kde.StatusNotifierWatcher /StatusNotifierWatcher \
        org.freedesktop.DBus.Properties.Get string:org.kde.StatusNotifierWatcher \
        string:RegisteredStatusNotifierItems) || return 1
    grep -c 'string "' <<<"$reply" || true
}

note "a focused native window"
foot_window native 3a6ea5
wait_until 10 screen_shows_foot || fail "foot does not show"
wait_until 5 has_focus native || fail "foot does not hold the focus"
wait_until 10 tray_items || fail "the bar offers no StatusNotifierItem host"
items_before=$(tray_items)

note "the seat starts hidden, with its tray icon in the bar"
start_session_seat
wait_until 10 eval '[[ $(tray_items) -gt $items_before ]]' || fail "no StatusNotifierItem from the seat"
sleep 1
screen_shows_foot || fail "the screen is dark with no order files"

note "on: black over the focused native window"
orders on
wait_until 6 screen_black || fail "not black within 3 s over a focused native window"
x11_lock_window_mapped || fail "the lock window is not an X11 window: the seat did not start on XWayland"
x11_lock_window_is_override_redirect || fail "the lock window is managed"
cp "$WL_OUT/shot.png" "$E2E_TMP/locked-focused.png"

note "a native window started and focused while locked stays below"
foot_window newcomer a53a3a
wait_until 5 has_focus newcomer || fail "the new window does not hold the focus"
sleep 1.2
screen_black || fail "a newly started native window shows over the lock"

note "off: the native windows show again"
orders off
wait_until 6 screen_shows_foot || fail "still black after off"

note "on over a fullscreen native window"
in_session swaymsg '[app_id=native] focus, fullscreen enable' >/dev/null
wait_until 5 sway_tree_has '"fullscreen_mode": 1' || fail "foot did not go fullscreen"
wait_until 5 screen_shows_foot || fail "the fullscreen window does not show"
orders on
wait_until 6 screen_black || fail "not black within 3 s over a fullscreen native window"

note "the fullscreen window toggled while locked stays below"
in_session swaymsg '[app_id=native] fullscreen disable' >/dev/null
in_session swaymsg '[app_id=native] fullscreen enable' >/dev/null
sleep 1.2
screen_black || fail "a window made fullscreen again shows over the lock"

note "off, then shutdown: the seat ends with exit code 0"
orders off
wait_until 6 screen_shows_foot || fail "still black after off"
orders shutdown
wait_seat
[[ $seat_code == 0 ]] || fail "the seat ended with $seat_code on shutdown"

echo "PASS: seat end to end under sway"
