# Helpers of the tests and figures under GNOME Shell 43 to 48: sourced, not run.
# The whole shell runs as the session's user, in its X11 mode on Xvfb or as
# a headless Wayland compositor (the seat through XWayland), with private
# session and system buses and the administrator's dconf drop-in.
source "$(dirname "${BASH_SOURCE[0]}")/wayland_lib.sh"
require_tools test gnome-shell gdbus gsettings dconf xterm
/usr/bin/python3 -c 'import dbus' 2>/dev/null || skip "python3-dbus is not installed (scripts/install-deps.sh test)"
GNOME_LIB_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# GNOME Shell starts ibus-daemon itself and the session bus starts programs
# on demand (the calendar server, evolution's, goa-daemon): none is a child
# of the test's. An ibus-daemon was seen to stay after its shell and its bus
# had gone, holding the test's output open, so that ctest waited for it
# until its timeout after the test had printed PASS. Once the shell and the
# bus have gone, what is left of the session goes too.
gnome_cleanup() {
    x11_cleanup
    wl_end_session_programs
}
trap gnome_cleanup EXIT

# shell_call METHOD ARGS...: a call on the shell's object, as any client of the session.
shell_call() {
    as_user "$WL_BUS" gdbus call --session --dest org.gnome.Shell --object-path /org/gnome/Shell --method "$@"
}
overview_is() {
    [[ $(shell_call org.freedesktop.DBus.Properties.Get org.gnome.Shell OverviewActive) == "(<$1>,)" ]]
}
set_overview() {
    shell_call org.freedesktop.DBus.Properties.Set org.gnome.Shell OverviewActive "<$1>" >/dev/null
}

# gnome_start_x11_shell: GNOME Shell in its X11 mode on the session's display,
# replacing the one that runs, if any; shell_pid is its process.
gnome_start_x11_shell() {
    session_spawn "$WL_BUS" "$WL_SYSTEM_BUS" "$WL_DCONF" DISPLAY="$E2E_DISPLAY" XDG_SESSION_TYPE=x11 \
        XDG_CURRENT_DESKTOP=GNOME gnome-shell --x11 --replace 2>>"$WL_DIR/compositor.log"
    shell_pid=$!
}

# gnome_start_session x11|wayland SEAT: the shell, in its overview as it
# starts, and for the mode: shoot (the screen into $WL_OUT/shot.png, with
# HOLD_KEYS held if set), press_super, tap_keys KEY... (each pressed and
# released in turn), push_into_corner, ordinary_window COLOUR. With
# GNOME_SHELL_LATER set (X11 only), the session is made without its shell,
# for the test to start it with gnome_start_x11_shell.
gnome_start_session() {
    local mode=$1 xwayland x_display x_authority
    [[ $mode == x11 || $mode == wayland ]] || fail "unknown GNOME Shell mode '$mode' (x11 or wayland)"
    wl_prepare "$2"
    cp "$GNOME_LIB_DIR/gnome_session.py" "$WL_DIR/gnome_session.py"
    chmod 755 "$WL_DIR/gnome_session.py"
    # The session's programs start here, not in a checkout its user may not read.
    cd "$WL_DIR"

    wl_start_system_bus
    wl_start_bus

    # The administrator's drop-in (packaging/dconf) as the machine's settings,
    # compiled as `dconf update` compiles /etc/dconf/db/local.d; the profile
    # names the compiled file, since /etc is not the test's to write.
    mkdir -p "$WL_DIR/dconf"
    dconf compile "$WL_DIR/dconf/local" "$GNOME_LIB_DIR/../../packaging/dconf/db/local.d" ||
        fail "the dconf drop-in does not compile"
    printf '%s\n' user-db:user "file-db:$WL_DIR/dconf/local" >"$WL_DIR/dconf/profile"
    chmod -R a+rX "$WL_DIR/dconf"
    WL_DCONF="DCONF_PROFILE=$WL_DIR/dconf/profile"

    # No welcome tour, no animations (the overview then opens and closes in
    # one frame), no screen blanking during the test.
    local version
    version=$(gnome-shell --version | awk '{print $3}')
    as_user "$WL_BUS" "$WL_DCONF" sh -c "gsettings set org.gnome.shell welcome-dialog-last-shown-version '$version' &&
        gsettings set org.gnome.desktop.interface enable-animations false &&
        gsettings set org.gnome.desktop.session idle-delay 0 &&
        gsettings set org.gnome.desktop.notifications show-banners false" ||
        fail "gsettings could not set the session's settings"

    if [[ $mode == x11 ]]; then
        e2e_start_display 1024x768
        printf '%s\n' "DISPLAY=$E2E_DISPLAY" "${WL_BUS}" "${WL_SYSTEM_BUS}" "$WL_DCONF" XDG_SESSION_TYPE=x11 \
            XDG_CURRENT_DESKTOP=GNOME >"$WL_ENV"
        [[ -n ${GNOME_SHELL_LATER:-} ]] || gnome_start_x11_shell
        # With HOLD_KEYS set, the screenshot is taken while they are held
        # (pressed in order, released backwards).
        shoot() {
            local status=0
            [[ -z ${HOLD_KEYS:-} ]] || { DISPLAY=$E2E_DISPLAY xdotool keydown $HOLD_KEYS && sleep 0.8; }
            import -display "$E2E_DISPLAY" -window root "$WL_OUT/shot.png" || status=$?
            [[ -z ${HOLD_KEYS:-} ]] || DISPLAY=$E2E_DISPLAY xdotool keyup $(tr ' ' '\n' <<<"$HOLD_KEYS" | tac)
            return "$status"
        }
        press_super() {
            DISPLAY=$E2E_DISPLAY xdotool key super
        }
        tap_keys() {
            local key
            for key; do
                DISPLAY=$E2E_DISPLAY xdotool key "$key" && sleep 0.3 || return 1
            done
        }
        # The hot corner is a pressure barrier: the pointer must push into it.
        push_into_corner() {
            DISPLAY=$E2E_DISPLAY xdotool mousemove 0 0
            for _ in 1 2 3 4 5 6; do
                DISPLAY=$E2E_DISPLAY xdotool mousemove_relative -- -50 -50
                sleep 0.05
            done
        }
        ordinary_window() {
            in_session_spawn xterm -geometry 60x20 -bg "#$1" -e cat
        }
    else
        session_spawn "$WL_BUS" "$WL_SYSTEM_BUS" "$WL_DCONF" XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=GNOME \
            gnome-shell --wayland --headless --virtual-monitor 1024x768 2>"$WL_DIR/compositor.log"
        shell_pid=$!
        wait_until 30 pgrep -P "$shell_pid" -x Xwayland ||
            fail "the shell started no XWayland (log: $(tail -n 5 "$WL_DIR/compositor.log"))"
        # The shell's XWayland: its display and authority, from its command line.
        xwayland=$(pgrep -a -P "$shell_pid" -x Xwayland)
        x_display=$(grep -o ' :[0-9]*' <<<"$xwayland" | tr -d ' ')
        x_authority=$(grep -o -- '-auth [^ ]*' <<<"$xwayland" | cut -d ' ' -f 2)
        wait_until 30 test -S "$WL_RUN/wayland-0" || fail "the shell made no Wayland socket"
        printf '%s\n' "DISPLAY=$x_display" "XAUTHORITY=$x_authority" WAYLAND_DISPLAY=wayland-0 "${WL_BUS}" \
            "${WL_SYSTEM_BUS}" "$WL_DCONF" XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=GNOME >"$WL_ENV"
        # The shell's screenshots carry an alpha channel, which ImageMagick 7
        # counts among the channels of region_max: it goes at once (as the
        # session's user, so that the shell may write the file again).
        shoot() {
            if [[ -n ${HOLD_KEYS:-} ]]; then
                in_session "$WL_DIR/gnome_session.py" hold-shot "$WL_OUT/shot.png" $HOLD_KEYS
            else
                in_session "$WL_DIR/gnome_session.py" shot "$WL_OUT/shot.png"
            fi && in_session mogrify -alpha off "$WL_OUT/shot.png"
        }
        press_super() {
            in_session "$WL_DIR/gnome_session.py" keys Super_L >/dev/null
        }
        tap_keys() {
            in_session "$WL_DIR/gnome_session.py" tap "$@"
        }
        push_into_corner() {
            in_session "$WL_DIR/gnome_session.py" corner
        }
        ordinary_window() {
            in_session_spawn foot -o "colors.background=$1" cat 2>>"$WL_DIR/foot.log"
        }
    fi
    if [[ -n ${GNOME_SHELL_LATER:-} ]]; then
        note "GNOME Shell $mode to come, session: $(tr '\n' ' ' <"$WL_ENV")"
        return 0
    fi
    # A loaded machine (two cores, the sanitizer build beside it) was seen to
    # take longer than 40 s to bring up the headless shell.
    wait_until 90 overview_is true ||
        fail "GNOME Shell did not start in its overview (log: $(tail -n 5 "$WL_DIR/compositor.log"))"
    note "GNOME Shell $mode, session: $(tr '\n' ' ' <"$WL_ENV")"
}
