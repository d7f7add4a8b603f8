#!/usr/bin/env bash
# NivaraDesk.exe and NivaraSeat.exe under Wine as a Windows desktop meets
# them: boxes modal to the console, every way of closing it, the session's
# end, the keyboard, the manifests, and the seat's stacking and focus. The
# probe looks at the windows from outside and sends what the desktop sends.
# Usage: wine_desktop_e2e.sh NIVARA_DESK_EXE NIVARA_SEAT_EXE ORDER_FILE_HELPER_EXE WINDOW_PROBE_EXE
source "$(dirname "$0")/wine_lib.sh"
DESK=$1
SEAT=$2
HELPER=$3
PROBE=$4
require_tools windows inotifywait

# probe ARGS...: the probe's answer, on the console's display.
probe() {
    (DISPLAY=$desk_display WINEPREFIX=$desk_prefix exec wine "$PROBE" "$@") </dev/null 2>>"$E2E_TMP/wine.log" 7>&- |
        tr -d '\r'
}
state_is() { [[ $(probe state) == "$1" ]]; }
# The seat's display's input focus is in the window titled $1. (Wine's own
# foreground window is one for both displays, and so says less.)
seat_focus_is() { [[ $(on_seat xdotool getwindowfocus getwindowname 2>/dev/null) == "$1" ]]; }

start_console() {
    run_wine "$desk_display" "$room" "$DESK"
    desk_pid=$started_pid
    wait_until 15 console || fail "the console window did not show"
    wait_until 10 state_is "enabled=1 focus=Button1 default=Button1 boxes=0" || fail "the console: $(probe state)"
}

# pixel FILE X Y: "R,G,B" of one pixel of a screenshot.
pixel() {
    convert "$1" -format "%[fx:int(255*p{$2,$3}.r)],%[fx:int(255*p{$2,$3}.g)],%[fx:int(255*p{$2,$3}.b)]" info:
}

# close_console HOW: one of the ways a desktop closes the console.
close_console() {
    case $1 in
        alt+F4) press_in "$(console)" alt+F4 ;;
        minimised)
            on_desk xdotool windowminimize "$(console)"
            wait_until 5 eval '! console' || fail "the console did not minimise"
            probe post application close || fail "minimised: no taskbar entry to close (did the console end?)"
            ;;
        *) probe post $1 || fail "$1: no window to post to (did the console end?)" ;;
    esac
}

mtimes() { stat -c '%n %.9Y' "$room"/data/order{0..4}.ini; }

# Wine's log-off: WM_QUERYENDSESSION and WM_ENDSESSION to every window, then
# the end of every program that has one. A program that holds up its
# WM_ENDSESSION (with a box) would hold wineboot for ever: bounded. Both
# machines log off, the console's first.
end_session() {
    local display
    for display in "$desk_display" "$seat_display"; do
        (cd "$room" && DISPLAY=$display WINEPREFIX=$(wine_prefix_of "$display") exec timeout 30 wineboot --end-session) \
            </dev/null >>"$E2E_TMP/wine.log" 2>&1 7>&- || true
    done
}

note "the manifest is read: the buttons draw with the version 6 look"
start_console
shot "$desk_display" wine-console.png
read -r x y _ < <(console_at)
# Inside 解除, left of its caption: the themed face is white; the classic
# one has the form's own colour.
[[ $(pixel "$E2E_TMP/wine-console.png" $((x + 14)) $((y + 68))) == 255,255,255 ]] ||
    fail "解除 draws the classic look: $(pixel "$E2E_TMP/wine-console.png" $((x + 14)) $((y + 68)))"
[[ $(pixel "$E2E_TMP/wine-console.png" $((x + 4)) $((y + 4))) != 255,255,255 ]] || fail "the form itself is white"

note "Tab and Shift+Tab move between the three buttons; the focused one has the default frame"
on_desk x11_activate "$(console)"
for step in "Tab Button2" "Tab Button3" "Tab Button1" "shift+Tab Button3" "shift+Tab Button2"; do
    read -r key button <<<"$step"
    on_desk xdotool key "$key"
    wait_until 5 state_is "enabled=1 focus=$button default=$button boxes=0" || fail "after $key: $(probe state)"
done

note "Enter and Space press the focused button"
write_orders "$room" on
on_desk xdotool key Return
wait_until 6 all_files off || fail "Enter on 解除 did not write off"
on_desk xdotool key shift+Tab
wait_until 5 state_is "enabled=1 focus=Button1 default=Button1 boxes=0" || fail "no focus on ニバラにする"
on_desk xdotool key space
wait_until 6 all_files on || fail "Space on ニバラにする did not write on"

note "after the question the focus is back on the button that asked it"
on_desk xdotool key shift+Tab
wait_until 5 state_is "enabled=1 focus=Button3 default=Button3 boxes=0" || fail "no focus on the third button"
on_desk xdotool key space
wait_until 5 on_desk shown_window 確認 || fail "no question box"
wait_until 5 state_is "enabled=0 focus=none default=Button3 boxes=1" || fail "the question is not modal: $(probe state)"
press_in "$(on_desk shown_window 確認)" n
wait_until 5 state_is "enabled=1 focus=Button3 default=Button3 boxes=0" || fail "after No: $(probe state)"
all_files on || fail "No changed the files"

note "while the error box is up the form is disabled and no click starts a broadcast"
write_orders "$room" off
hold_file "$HELPER" 5
click_button 8
wait_until 10 error_box || fail "no error box"
wait_until 5 state_is "enabled=0 focus=none default=Button1 boxes=1" || fail "the error box is not modal: $(probe state)"
file_holds 4 on && file_holds 5 off || fail "the failed broadcast wrote the wrong files"
before=$(mtimes)
click_button 56
probe click 2
probe click 1
sleep 1 # nothing is to happen: give it time to
[[ $(mtimes) == "$before" ]] || fail "a click under the error box wrote the files"
file_holds 0 on || fail "a click under the error box wrote off"
press_in "$(error_box)" Return
wait_until 5 state_is "enabled=1 focus=Button1 default=Button1 boxes=0" || fail "after the error box: $(probe state)"
release_file

# The taskbar's "Close window" (WM_CLOSE or SC_CLOSE to the application
# window), WM_CLOSE to the form, its system menu's Close (SC_CLOSE), Alt+F4,
# and the taskbar's close while the console is minimised.
for how in "application close" "application sc-close" "form close" "form sc-close" alt+F4 minimised; do
    note "closing by $how: with a held file the box shows and the console stays; then it writes off and ends"
    kill -0 "$desk_pid" 2>/dev/null || start_console
    hold_file "$HELPER" 5
    write_orders "$room" on
    close_console "$how"
    wait_until 10 error_box || fail "$how: no error box"
    wait_until 5 state_is "enabled=0 focus=none default=Button1 boxes=1" || fail "$how: $(probe state)"
    file_holds 4 off && file_holds 5 on || fail "$how: the close did not broadcast off"
    press_in "$(error_box)" Return
    wait_until 5 state_is "enabled=1 focus=Button1 default=Button1 boxes=0" || fail "$how: after the box: $(probe state)"
    console >/dev/null || fail "$how: the console did not stay open"
    release_file
    close_console "$how"
    wait_until 10 process_gone "$desk_pid" || fail "$how: the console did not end"
    all_files off || fail "$how: the files do not all hold off"
done

# The seat's display's tray host ends (it is this shell's child: ended, it
# stays a zombie until waited for).
stop_tray_host() {
    kill "$X11_TRAY_PID"
    wait_until 10 eval '! x11_running "$X11_TRAY_PID"' || fail "the tray host did not end"
}

note "a seat started before its tray host shows its icon once the host is up, and again in a restarted one"
write_orders "$room" off
stop_tray_host
run_wine "$seat_display" "$room" "$SEAT"
seat_pid=$started_pid
wait_until 15 on_seat window_search --name '^Form1$' || fail "the seat made no window"
on_seat x11_start_tray || fail "the tray host did not start"
wait_until 10 tray_icon || fail "no tray icon in a tray host started after the seat"
stop_tray_host
on_seat x11_start_tray || fail "the tray host did not start again"
# The student's window opens on a running seat: under Wine the docking of a
# new tray icon takes the X focus for a moment.
wait_until 10 tray_icon || fail "no tray icon in the restarted tray host"

note "the seat never takes the focus, and a stay-on-top window opened over the lock stays over it"
run_wine "$seat_display" "$room" "$PROBE" window NivaraFocus normal
wait_until 10 seat_focus_is NivaraFocus || fail "the student's window did not take the focus"
focus_log_start=$(($(wc -l <"$E2E_TMP/wine.log") + 1))
# The probe tells every loss of its activation, however short (a sampled
# focus would miss one given back within a poll).
never_deactivated() { ! tail -n +"$focus_log_start" "$E2E_TMP/wine.log" | grep -q '^inactive'; }
write_orders "$room" on
wait_until 15 seat_locked || fail "the seat did not lock"
sleep 1.2 # two polls
seat_focus_is NivaraFocus || fail "the lock took the focus: $(on_seat xdotool getwindowfocus getwindowname)"
write_orders "$room" "window on"
wait_until 6 seat_windowed || fail "the seat did not show 800 x 500"
sleep 1.2
seat_focus_is NivaraFocus || fail "the 800 x 500 window took the focus"
never_deactivated || fail "the student's window lost its activation while the seat showed: $(tail -n +"$focus_log_start" "$E2E_TMP/wine.log" | grep -v "^fixme" | head -n 8)"
write_orders "$room" on
wait_until 6 seat_locked || fail "the seat did not lock again"
run_wine "$seat_display" "$room" "$PROBE" window NivaraTop topmost
wait_until 10 on_seat shown_window NivaraTop || fail "the stay-on-top window did not show"
sleep 1.2
shot "$seat_display" wine-seat-topmost.png
top=$(on_seat shown_window NivaraTop) || fail "the stay-on-top window went"
read -r x y w h < <(on_seat geometry "$top")
[[ $(pixel "$E2E_TMP/wine-seat-topmost.png" $((x + w / 2)) $((y + h / 2))) == 255,0,0 ]] ||
    fail "the lock climbed over the stay-on-top window"

note "the session's end: the console writes off once and ends, the seat ends quietly, no box"
start_console
click_button 8
wait_until 6 all_files on || fail "ニバラにする did not write on"
inotifywait -q -m -e close_write "$room/data/order0.ini" >"$E2E_TMP/writes.log" 2>/dev/null &
watcher=$!
X11_PIDS+=("$watcher")
sleep 0.5
click_button 56
wait_until 6 all_files off || fail "解除 did not write off"
sleep 0.5
per_broadcast=$(wc -l <"$E2E_TMP/writes.log")
((per_broadcast > 0)) || fail "the watcher saw no write"
click_button 8
wait_until 6 all_files on || fail "ニバラにする did not write on"
sleep 0.5
: >"$E2E_TMP/writes.log"
end_session
wait_until 10 process_gone "$desk_pid" || fail "the console did not end with the session"
all_files off || fail "the session's end did not write off"
sleep 0.5
[[ $(wc -l <"$E2E_TMP/writes.log") == "$per_broadcast" ]] ||
    fail "the session's end wrote order0.ini $(wc -l <"$E2E_TMP/writes.log") times, one broadcast does $per_broadcast"
wait_until 10 process_gone "$seat_pid" || fail "the seat did not end with the session"
wait "$seat_pid" || fail "the seat ended with exit code $?"

note "the session's end with a held file: no box, the console ends, the failure goes to the debugger"
: >"$E2E_TMP/wine.log"
WINEDEBUG=-all,warn+seh start_console # Wine writes the debugger's output to its log
click_button 8
wait_until 6 all_files on || fail "ニバラにする did not write on"
hold_file "$HELPER" 5
end_session
wait_until 10 process_gone "$desk_pid" || fail "the console did not end with the session (a box?)"
file_holds 4 off && file_holds 5 on || fail "the session's end did not try to write off"
grep -q 'OutputDebugString.*I/O .* (32)' "$E2E_TMP/wine.log" || fail "the failure did not reach the debugger's output"
release_file

echo "PASS: the Windows programs on a desktop under Wine"
