#!/usr/bin/env bash
# NivaraSeat end to end under Budgie: its window manager (budgie-wm, on
# Xvfb) and its daemon, which draws the Alt+Tab switcher (the icons and
# titles of the windows) above every window, the lock included. Two
# ordinary windows lie under the lock; Alt+Tab is held while locked and
# the screen must stay black. Budgie 10.9 (Debian 13): the seat closes the
# switcher, no dconf drop-in in place. Budgie 10.7 (Debian 12): its
# switcher cannot be closed, the drop-in turns its keys off. On both, the
# seat must take Budgie for Budgie, though budgie-wm owns org.gnome.Shell:
# nothing on its standard error. After release Alt+Tab works again.
# Usage: seat_budgie_e2e.sh NIVARA_SEAT
source "$(dirname "$0")/wayland_lib.sh"
drop_in_dir=$(cd "$(dirname "$0")/../../packaging/dconf/db/local.d" && pwd)
require_tools test budgie-wm budgie-daemon gdbus dconf gsettings xterm xdotool import
version=$(dpkg-query -W -f='${Version}' budgie-core 2>/dev/null) || skip "budgie-core is not installed"
wl_prepare "$1"
cd "$WL_DIR"
wl_start_system_bus
wl_start_bus

# Budgie 10.7 needs the administrator's drop-in (compiled as `dconf
# update` would); 10.9 runs with none, so that its switcher's key works.
mkdir -p "$WL_DIR/dconf"
printf '%s\n' user-db:user >"$WL_DIR/dconf/profile"
if dpkg --compare-versions "$version" lt 10.9; then
    drop_in=yes
    dconf compile "$WL_DIR/dconf/local" "$drop_in_dir" ||
        fail "the dconf drop-in does not compile"
    echo "file-db:$WL_DIR/dconf/local" >>"$WL_DIR/dconf/profile"
fi
chmod -R a+rX "$WL_DIR/dconf"
WL_DCONF="DCONF_PROFILE=$WL_DIR/dconf/profile"
as_user "$WL_BUS" "$WL_DCONF" sh -c "gsettings set org.gnome.desktop.interface enable-animations false &&
    gsettings set org.gnome.desktop.session idle-delay 0" || fail "gsettings could not set the session's settings"

e2e_start_display 1024x768
printf '%s\n' "DISPLAY=$E2E_DISPLAY" "$WL_BUS" "$WL_SYSTEM_BUS" "$WL_DCONF" XDG_SESSION_TYPE=x11 \
    XDG_CURRENT_DESKTOP=Budgie:GNOME >"$WL_ENV"
in_session_spawn budgie-wm --x11 --replace 2>"$WL_DIR/compositor.log"
in_session_spawn budgie-daemon 2>"$WL_DIR/daemon.log"
has_owner() {
    [[ $(in_session gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
        --method org.freedesktop.DBus.NameHasOwner "$1") == "(true,)" ]]
}
wait_until 30 has_owner org.budgie_desktop.BudgieWM || fail "budgie-wm did not start"
wait_until 30 has_owner org.budgie_desktop.TabSwitcher || fail "budgie-daemon's switcher did not start"
has_owner org.gnome.Shell || fail "budgie-wm does not own org.gnome.Shell (the case this test is for)"
note "Budgie $version, drop-in: ${drop_in:-no}"

shoot() {
    import -display "$E2E_DISPLAY" -window root "$WL_OUT/shot.png"
}
screen_lit() {
    shoot && [[ $(region_max "$WL_OUT/shot.png" 0 30 1024 738) -gt 0 ]]
}
# The switcher is a window of budgie-daemon's, mapped while it shows.
daemon_windows() {
    DISPLAY=$E2E_DISPLAY xdotool search --onlyvisible --classname budgie-daemon 2>/dev/null | wc -l
}
# alt_tab_shows_switcher: Alt+Tab, Alt held, maps another window of the daemon's.
alt_tab_shows_switcher() {
    local before shown
    before=$(daemon_windows)
    DISPLAY=$E2E_DISPLAY xdotool keydown Alt_L key Tab
    wait_until 3 eval '(($(daemon_windows) > before))' && shown=yes
    DISPLAY=$E2E_DISPLAY xdotool keyup Alt_L
    [[ -n ${shown:-} ]]
}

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
