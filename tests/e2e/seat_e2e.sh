#!/usr/bin/env bash
# NivaraSeat end to end: the real program on a real X server with openbox
# and trayer, driven only through the order files and its tray menu.
# Usage: seat_e2e.sh NIVARA_SEAT CURSOR_PROBE
source "$(dirname "$0")/lib.sh"
SEAT=$1
CURSOR_PROBE=$2

e2e_start_display 1024x768
e2e_start_desktop
read -r screen_w screen_h < <(screen_size)
room=$E2E_TMP/room
mkdir -p "$room"

lock_window() {
    xdotool search --all --pid "$seat_pid" --name '^Form1$' | head -n 1 | grep .
}

lock_window_mapped() {
    mapped_window "$seat_pid" Form1 >/dev/null
}

lock_window_unmapped() {
    ! lock_window_mapped
}

# pointer_pixels X Y: the visible pixels of the pointer at X, Y.
pointer_pixels() {
    xdotool mousemove "$1" "$2"
    sleep 0.3
    "$CURSOR_PROBE"
}

# region_max X Y W H: the brightest channel value of a screen region (0 = black).
region_max() {
    import -window root "$E2E_TMP/shot.png"
    convert "$E2E_TMP/shot.png" -crop "$3x$4+$1+$2" +repage -format '%[fx:int(255*maxima)]' info:
}

note "start: hidden, with its tray icon"
e2e_start_seat "$room"
wait_until 10 tray_icon || fail "no tray icon in the tray host"
sleep 1
lock_window_unmapped || fail "the window shows with no order files"

note "all files hold on: the window covers the primary screen"
write_orders "$room" on
wait_until 6 lock_window_mapped || fail "not locked within 3 s"
window=$(lock_window)
[[ $(geometry "$window") == "0 0 $screen_w $screen_h" ]] || fail "locked geometry $(geometry "$window")"
[[ $(region_max 0 30 "$screen_w" $((screen_h - 30))) == 0 ]] || fail "the locked screen is not black"
[[ $(pointer_pixels 500 400) == 0 ]] || fail "the pointer shows over the lock window"
[[ $(pointer_pixels 14 12) == 0 ]] || fail "the pointer shows over the label"
! xprop -root _NET_CLIENT_LIST | grep -q "$(printf '0x%x' "$window")" || fail "the window manager lists the lock window"
[[ $(xprop -id "$window" WM_NAME) == 'WM_NAME(STRING) = "Form1"' ]] || fail "title: $(xprop -id "$window" WM_NAME)"
import -window root "$E2E_TMP/locked.png"
[[ -n ${E2E_SHOTS:-} ]] && cp "$E2E_TMP/locked.png" "$E2E_SHOTS/seat-locked.png"

note "a normal window raised after the lock stays below it"
x11_spawn xlogo -geometry 300x300+200+200
wait_until 5 xdotool search --sync --onlyvisible --class xlogo || fail "xlogo did not start"
xdotool search --onlyvisible --class xlogo windowactivate windowraise 2>/dev/null || true
sleep 1.2
[[ $(region_max 200 200 300 300) == 0 ]] || fail "a raised window shows over the lock"

note "window on: 800 x 500 at 0, 0 with the ordinary pointer"
write_orders "$room" "window on"
wait_until 6 has_geometry "$window" "0 0 800 500" || fail "windowed geometry $(geometry "$window")"
[[ $(pointer_pixels 400 250) -gt 0 ]] || fail "the pointer is hidden in the windowed state"

note "off: hidden"
write_orders "$room" off
wait_until 6 lock_window_unmapped || fail "still shown after off"

note "the data folder removed while locked: hidden at the next poll; recreated: locked again"
write_orders "$room" on
wait_until 6 lock_window_mapped || fail "not locked again"
rm -rf "$room/data"
wait_until 6 lock_window_unmapped || fail "still locked without a data folder"
write_orders "$room" on
wait_until 6 lock_window_mapped || fail "not locked once the folder came back"
write_orders "$room" off
wait_until 6 lock_window_unmapped || fail "still locked after off"

note "the tray host restarts: the icon comes back"
tray_pid=$X11_TRAY_PID
kill "$tray_pid"
wait "$tray_pid" 2>/dev/null || true
e2e_start_tray
wait_until 10 tray_icon || fail "the icon did not come back to the new tray host"

note "shutdown: the agent ends with exit code 0"
write_orders "$room" shutdown
wait_until 6 process_gone "$seat_pid" || fail "still running after shutdown"
wait "$seat_pid" || fail "exit code $? after shutdown"

note "a left click on the tray icon does nothing; the menu's item ends the agent"
write_orders "$room" off
e2e_start_seat "$room"
wait_until 10 tray_icon || fail "no tray icon after the restart"
eval "$(xdotool getwindowgeometry --shell "$(tray_icon)")"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 1
sleep 0.5
xdotool click --repeat 2 1
sleep 0.5
menus=$(xdotool search --onlyvisible --pid "$seat_pid" | grep -vc "$(printf '%d' "$(tray_icon)")" || true)
[[ $menus == 0 ]] || fail "a primary click opened a window"
xdotool click 3
sleep 0.5
menu=$(xdotool search --onlyvisible --pid "$seat_pid" | grep -v "^$(printf '%d' "$(tray_icon)")$" | head -n 1)
[[ -n $menu ]] || fail "no menu after a secondary click"
eval "$(xdotool getwindowgeometry --shell "$menu")"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 1
wait_until 6 process_gone "$seat_pid" || fail "still running after ニバラの終了"
wait "$seat_pid" || fail "exit code $? after ニバラの終了"
! tray_icon || fail "the tray icon stayed"

echo "PASS: seat end to end"
