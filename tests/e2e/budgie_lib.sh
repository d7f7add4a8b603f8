# Helpers of the tests and figures under Budgie: sourced, not run. Its
# window manager (budgie-wm) on Xvfb and its daemon (budgie-daemon, which
# draws the Alt+Tab switcher), as the session's user, with private session
# and system buses. Budgie 10.7 gets the administrator's dconf drop-in
# (its switcher cannot be closed); 10.9 runs with none, so that its
# switcher's key works and the seat must close it.
source "$(dirname "${BASH_SOURCE[0]}")/wayland_lib.sh"
require_tools test budgie-wm budgie-daemon gdbus dconf gsettings xterm xdotool import
version=$(dpkg-query -W -f='${Version}' budgie-core 2>/dev/null) || skip "budgie-core is not installed"
BUDGIE_DROP_IN=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../packaging/dconf/db/local.d" && pwd)

has_owner() {
    [[ $(in_session gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
        --method org.freedesktop.DBus.NameHasOwner "$1") == "(true,)" ]]
}

# budgie_start_session SEAT: the session, and shoot, screen_lit,
# daemon_windows, alt_tab_shows_switcher; drop_in is set when the drop-in
# is in place.
budgie_start_session() {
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
        dconf compile "$WL_DIR/dconf/local" "$BUDGIE_DROP_IN" ||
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
    wait_until 30 has_owner org.budgie_desktop.BudgieWM || fail "budgie-wm did not start"
    wait_until 30 has_owner org.budgie_desktop.TabSwitcher || fail "budgie-daemon's switcher did not start"
    has_owner org.gnome.Shell || fail "budgie-wm does not own org.gnome.Shell (the case this test is for)"
    note "Budgie $version, drop-in: ${drop_in:-no}"
}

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
