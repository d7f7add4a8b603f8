# Helpers of the end-to-end tests under KDE Plasma (KWin with its effects,
# plasmashell): sourced, not run. The whole session runs as the unprivileged
# user of the Wayland tests, with a session bus and a system bus of its own,
# so that nothing of the machine's own buses or settings comes in.
# Plasma 5.27 (Debian 12) and Plasma 6 (Debian 13) are both driven: what
# differs between them is set here.
source "$(dirname "${BASH_SOURCE[0]}")/wayland_lib.sh"
require_tools test plasmashell xdotool

# Plasma 6 ships Qt 6's qdbus as qdbus6 (Qt 5's qdbus may be there too).
QDBUS=$(command -v qdbus6 || command -v qdbus) || skip "qdbus is not installed (scripts/install-deps.sh test)"
# The Plasma version, as Debian's package of KWin names it (4:5.27.5-5: 5.27.5).
PLASMA_VERSION=$(dpkg-query -W -f='${Version}' kwin-common 2>/dev/null | sed 's/^[0-9]*://; s/-[^-]*$//') || true
PLASMA_MAJOR=${PLASMA_VERSION%%.*}
[[ $PLASMA_MAJOR == 5 || $PLASMA_MAJOR == 6 ]] || skip "KWin ${PLASMA_VERSION:-is not installed}: the tests know Plasma 5 and 6"
require_tools test "kwriteconfig$PLASMA_MAJOR"

# The views that show every window: KWin effect, shortcut of KWin's global
# shortcuts (component "kwin") and its key, separated by "|". Plasma 6 has
# no Desktop Grid: its Grid View is the Overview's.
KDE_VIEWS=(
    "overview|Overview|super+w"
    "windowview|Expose|ctrl+F9"
    "windowview|ExposeAll|ctrl+F10"
    "windowview|ExposeClass|ctrl+F7"
    "tileseditor|Edit Tiles|super+t"
)
if [[ $PLASMA_MAJOR == 5 ]]; then
    KDE_VIEWS+=("desktopgrid|ShowDesktopGrid|super+F8")
else
    KDE_VIEWS+=("overview|Grid View|super+g")
fi
# kde_view NUMBER: sets view_effect, view_shortcut and view_keys to KDE_VIEWS[NUMBER].
kde_view() {
    IFS='|' read -r view_effect view_shortcut view_keys <<<"${KDE_VIEWS[$1]}"
}

# kde_prepare SEAT: the session's folders (wl_prepare), its settings and its
# system bus.
kde_prepare() {
    wl_prepare "$1"
    local config=$WL_DIR/home/.config
    mkdir -p "$config"
    # The effects need the compositor on; llvmpipe counts as safe OpenGL.
    # Alt+Tab's switcher turned on by the user, as KWin has it by default:
    # the seats' drop-in must win over it.
    cat >"$config/kwinrc" <<EOF
[Compositing]
Enabled=true
Backend=OpenGL
OpenGLIsUnsafe=false
WindowsBlockCompositing=false

[TabBox]
ShowTabBox=true
HighlightWindows=true
EOF
    # No first-start tours: the session's programs are started one by one,
    # not by startplasma, so no autostart entry runs (plasma-welcome's
    # among them, were it installed).
    # No screen saver and its lock of its own over the test's screens.
    cat >"$config/kscreenlockerrc" <<EOF
[Daemon]
Autolock=false
LockOnResume=false
Timeout=0
EOF
    [[ -z ${AS_USER_PREFIX[*]} ]] || chown -R "$AS_USER:" "$WL_DIR/home"
    wl_start_system_bus
}

# kde_write_env VAR=VALUE...: the environment of the session's programs, as
# a Plasma session gives it, and the same for the programs that the session
# bus starts on demand (kglobalaccel, kded).
kde_write_env() {
    printf '%s\n' "$WL_BUS" "$WL_SYSTEM_BUS" XDG_CURRENT_DESKTOP=KDE KDE_FULL_SESSION=true \
        KDE_SESSION_VERSION="$PLASMA_MAJOR" \
        XDG_SESSION_DESKTOP=KDE DESKTOP_SESSION=plasma "$@" >"$WL_ENV"
    in_session dbus-update-activation-environment --all || fail "the session bus did not take the environment"
}

# kwin CALL ARGS...: qdbus to KWin in the session.
kwin() {
    in_session "$QDBUS" org.kde.KWin "$@"
}

active_effects() {
    kwin /Effects org.kde.kwin.Effects.activeEffects | tr '\n' ' '
}

loaded_effects() {
    kwin /Effects org.kde.kwin.Effects.loadedEffects | sort | tr '\n' ' '
}

effect_loaded() {
    [[ $(kwin /Effects org.kde.kwin.Effects.isEffectLoaded "$1") == true ]]
}

effect_active() {
    [[ " $(active_effects) " == *" $1 "* ]]
}

no_effect_active() {
    local active
    active=$(active_effects) && [[ -z ${active// /} ]]
}

# kde_turn_effect EFFECT true|false: the effect turned on or off as System
# Settings does it: in kwinrc, then loaded or unloaded.
kde_turn_effect() {
    in_session "kwriteconfig$PLASMA_MAJOR" --file kwinrc --group Plugins --key "${1}Enabled" "$2" ||
        fail "kwriteconfig$PLASMA_MAJOR did not write kwinrc"
    if [[ $2 == true ]]; then
        kwin /Effects org.kde.kwin.Effects.loadEffect "$1" >/dev/null
    else
        kwin /Effects org.kde.kwin.Effects.unloadEffect "$1" >/dev/null
    fi
}

# invoke_shortcut NAME: one of KWin's global shortcuts, as its key would.
invoke_shortcut() {
    in_session "$QDBUS" org.kde.kglobalaccel /component/kwin org.kde.kglobalaccel.Component.invokeShortcut "$1" >/dev/null
}

kwin_shortcuts() {
    in_session "$QDBUS" org.kde.kglobalaccel /component/kwin org.kde.kglobalaccel.Component.shortcutNames
}
# kde_wait_shortcuts: KWin's shortcuts are registered with their keys, those
# of the views that this KWin can show among them.
kde_wait_shortcuts() {
    local view view_effect view_shortcut view_keys
    wait_until 20 eval 'kwin_shortcuts | grep -qx "Walk Through Windows"' ||
        fail "KWin's global shortcuts are not registered"
    for view in "${!KDE_VIEWS[@]}"; do
        kde_view "$view"
        [[ $(kwin /Effects org.kde.kwin.Effects.isEffectSupported "$view_effect") == true ]] || continue
        wait_until 10 eval 'kwin_shortcuts | grep -qxF "$view_shortcut"' ||
            fail "KWin's shortcut $view_shortcut ($view_keys) is not registered"
    done
}

# kde_update_settings: the upgrade steps of the settings that KDE ships for
# kconf_update, done on the fresh home before KWin starts, as an earlier
# login of the account would have done them. At an account's first login
# kded runs them beside a KWin already up, and Plasma 6's
# kwin-6.1-remove-gridview-expose-shortcuts (meant for Plasma 5's keys) then
# deletes the shortcuts that the Window View effect has just registered:
# Ctrl+F9, Ctrl+F10 and Ctrl+F7 do nothing from a moment that depends on the
# machine's load, before, between or after the test's keys. Plasma 6 on X11
# needs kglobalacceld up first (kde_start_shortcuts); under Wayland its
# shortcuts are KWin's own, and none are there yet to delete.
kde_update_settings() {
    local updater=/usr/lib/x86_64-linux-gnu/libexec/kf$PLASMA_MAJOR/kconf_update
    [[ -x $updater ]] || skip "kconf_update is not installed (libkf${PLASMA_MAJOR}config-bin, which plasma-workspace needs)"
    "$@" "$updater" 2>>"$WL_DIR/kconf_update.log" || fail "kconf_update failed: $(cat "$WL_DIR/kconf_update.log")"
    [[ $PLASMA_MAJOR == 5 ]] || grep -q 'kwin-6.1-remove-gridview-expose-shortcuts' "$WL_DIR/home/.config/kconf_updaterc" ||
        fail "kconf_update did not do KWin's upgrade steps: $(cat "$WL_DIR/kconf_update.log")"
}

# kde_start_shortcuts: Plasma 6 starts its global shortcuts' daemon itself
# (Plasma 5's starts on demand, by D-Bus activation).
kde_start_shortcuts() {
    local daemon=/usr/lib/x86_64-linux-gnu/libexec/kglobalacceld
    [[ $PLASMA_MAJOR == 6 && -x $daemon ]] || return 0
    in_session_spawn "$daemon" 2>>"$WL_DIR/kglobalaccel.log"
    wait_until 20 in_session "$QDBUS" org.kde.kglobalaccel || fail "kglobalacceld did not start"
}

# kde_suspend_compositing, kde_resume_compositing: KWin 5 over D-Bus; KWin 6
# has no such call, only its "Suspend Compositing" shortcut, which toggles.
kde_suspend_compositing() {
    if [[ $PLASMA_MAJOR == 5 ]]; then
        kwin /Compositor org.kde.kwin.Compositing.suspend
    else
        invoke_shortcut "Suspend Compositing"
    fi
    wait_until 10 eval '[[ $(kwin /Compositor org.kde.kwin.Compositing.active) == false ]]' ||
        fail "KWin did not suspend compositing"
}
kde_resume_compositing() {
    if [[ $PLASMA_MAJOR == 5 ]]; then
        kwin /Compositor org.kde.kwin.Compositing.resume
    else
        invoke_shortcut "Suspend Compositing"
    fi
    wait_until 20 eval '[[ $(kwin /Compositor org.kde.kwin.Compositing.active) == true ]]' ||
        fail "KWin did not resume compositing"
}

# kde_tray_items: how many tray icons (StatusNotifierItems) the session's
# watcher lists; fails while there is no watcher.
kde_tray_items() {
    local items
    items=$(in_session "$QDBUS" org.kde.StatusNotifierWatcher /StatusNotifierWatcher \
        org.kde.StatusNotifierWatcher.RegisteredStatusNotifierItems) || return 1
    grep -c . <<<"$items" || true
}
# kde_start_seat: the seat started (start_session_seat) and up, its tray
# icon shown by plasmashell. The sanitizer's build of the seat on a loaded
# machine takes seconds to get there, which no bound on the lock after an
# order must count.
kde_start_seat() {
    local before
    before=$(kde_tray_items) || fail "plasmashell's tray lists no icons"
    start_session_seat "$@"
    wait_until 30 eval '[[ $(kde_tray_items) -gt $before ]]' || fail "the seat's tray icon did not come"
}

# kde_start_plasmashell: the desktop and its panel, with the tray.
kde_start_plasmashell() {
    in_session_spawn plasmashell --no-respawn 2>>"$WL_DIR/plasmashell.log"
    wait_until 40 in_session "$QDBUS" org.kde.plasmashell || fail "plasmashell did not start"
    kde_wait_shortcuts
}

# The session bus starts programs on demand (kglobalaccel, kded, the
# activity manager) that are no children of the test's: at the end they go
# too.
kde_cleanup() {
    wl_end_session_programs
    x11_cleanup
}
trap kde_cleanup EXIT

# The checks of the tests, on the screenshots of the test's own shoot.
screen_lit() {
    shoot && [[ $(region_max "$WL_OUT/shot.png" 0 30 1024 738) -gt 0 ]]
}
# stays_black: black at five screenshots over about a second.
stays_black() {
    for _ in 1 2 3 4 5; do
        sleep 0.2
        screen_black || return 1
    done
}
# kde_watch_effects: the calls to KWin's effects (the seat's among them)
# from now on, as the session bus carries them, into effects.log.
kde_watch_effects() {
    require_tools test dbus-monitor
    in_session_spawn dbus-monitor --session "type='method_call',interface='org.kde.kwin.Effects'" >"$WL_DIR/effects.log"
}
# calls_of METHOD EFFECT: how many calls of METHOD for EFFECT so far.
calls_of() {
    grep -A1 "member=$1\$" "$WL_DIR/effects.log" | grep -c "string \"$2\"" || true
}
# opened_while_locked WHAT EFFECT COMMAND...: COMMAND opens EFFECT's view
# while locked: the seat closes it and loads the effect again (its load
# comes after KWin has answered the unload: the view is gone then), the
# screen is black again and stays black, and KWin has the effect loaded.
opened_while_locked() {
    local what=$1 effect=$2 loads unloads
    shift 2
    loads=$(calls_of loadEffect "$effect")
    unloads=$(calls_of unloadEffect "$effect")
    "$@"
    if ! wait_until 5 eval '[[ $(calls_of loadEffect "$effect") -gt $loads ]]'; then
        [[ $(calls_of unloadEffect "$effect") -gt $unloads ]] && fail "$what: the seat closed $effect but did not load it again"
        screen_black || fail "$what: the view shows over the lock"
        fail "$what: the seat closed no view (did it open?)"
    fi
    wait_until 5 screen_black || fail "$what: the view shows over the lock"
    stays_black || fail "$what: the view came back over the lock"
    effect_loaded "$effect" || fail "$what: KWin has $effect no longer loaded"
}
# key KEYS: keys as from the keyboard: on X11 into the X server, under
# nested kwin_wayland into the Xvfb that holds it (KDE_KEYS_DISPLAY).
key() {
    DISPLAY=${KDE_KEYS_DISPLAY:-$DISPLAY} xdotool key "$1"
}
# opens_by_key EFFECT KEY: released, the key opens the view, Escape closes it.
opens_by_key() {
    key "$2"
    wait_until 5 effect_active "$1" || fail "$2 does not open $1 after the release"
    wait_until 5 screen_lit || fail "$1 does not show after the release"
    key Escape
    wait_until 5 no_effect_active || fail "Escape did not close $1"
}

# shoot_x11: a screenshot of the X server, as KWin composes it.
shoot_x11() {
    import -window root "$WL_OUT/shot.png"
}

# kde_start_kwin_x11 [VAR=VALUE...]: KWin as the X11 window manager and
# compositor of the display, its effects and global shortcuts ready.
kde_start_kwin_x11() {
    local before=${KWIN_PID:-}
    in_session_spawn "$@" kwin_x11 --replace 2>>"$WL_DIR/compositor.log"
    KWIN_PID=$!
    [[ -z $before ]] || wait_until 20 process_gone "$before" || fail "KWin was not replaced"
    wait_until 30 eval '[[ $(kwin /Compositor org.kde.kwin.Compositing.active) == true ]]' ||
        fail "KWin did not start compositing"
    kde_wait_shortcuts
    # WORKAROUND: KWin on X11 loses the first key that reaches it after it
    # started (seen with Meta+W through XTEST): a key that does nothing first.
    xdotool key shift
    sleep 0.5
}

# kde_start_x11_bus: a fresh Xvfb and the session's bus, no KWin yet.
kde_start_x11_bus() {
    require_tools test kwin_x11 glxinfo xlogo xclock
    e2e_start_display 1024x768
    # KWin composites on X11 with OpenGL only.
    glxinfo -B >/dev/null 2>&1 || skip "the X server offers no GLX: KWin cannot composite, and shows no views"
    # The programs that the bus starts on demand write into its log.
    wl_start_bus 2>>"$WL_DIR/bus.log"
    kde_write_env DISPLAY="$DISPLAY" XDG_SESSION_TYPE=x11
    kde_start_shortcuts
    kde_update_settings in_session
}

# kde_start_x11_session: Plasma on X11 on a fresh Xvfb: KWin compositing,
# plasmashell, and two ordinary windows (xlogo, a red xclock) for the lock
# to cover.
kde_start_x11_session() {
    kde_start_x11_bus
    kde_start_kwin_x11
    kde_start_plasmashell
    in_session_spawn xlogo -geometry 300x300+100+100
    in_session_spawn xclock -update 1 -geometry 300x300+500+200 -bg '#a53a3a'
    wait_until 15 eval '[[ $(xdotool search --onlyvisible --class "^(xlogo|xclock)$" | wc -l) -ge 2 ]]' ||
        fail "the two windows did not show"
}

# kde_start_wayland_session: Plasma on Wayland: kwin_wayland nested in a
# fresh Xvfb (so that the screen can be photographed and keys and the
# pointer reach KWin as from a real keyboard and mouse), with XWayland for
# the seat, plasmashell on Qt's Wayland platform, and two ordinary X11
# windows for the lock to cover. OUTER_DISPLAY is the Xvfb. VAR=VALUE...
# go into the session's environment from the start.
kde_start_wayland_session() {
    require_tools test kwin_wayland glxinfo xlogo xclock
    e2e_start_display 1024x768
    OUTER_DISPLAY=$DISPLAY
    KDE_KEYS_DISPLAY=$OUTER_DISPLAY
    glxinfo -B >/dev/null 2>&1 || skip "the X server offers no GLX: nested KWin cannot draw"
    # plasmashell is a Qt 5 program in Plasma 5, a Qt 6 one in Plasma 6.
    local qt=qt5 package=qtwayland5
    [[ $PLASMA_MAJOR == 5 ]] || { qt=qt6; package=qt6-wayland; }
    [[ -e /usr/lib/x86_64-linux-gnu/$qt/plugins/platforms/libqwayland-generic.so ]] ||
        skip "Qt's Wayland platform plugin is not installed (scripts/install-deps.sh test: $package)"
    # WORKAROUND: kwin_wayland carries the file capability CAP_SYS_RESOURCE,
    # which a container may refuse to grant ("Operation not permitted" at
    # exec); a copy without it runs.
    cp "$(command -v kwin_wayland)" "$WL_DIR/kwin_wayland"
    chmod 755 "$WL_DIR/kwin_wayland"
    wl_start_bus 2>>"$WL_DIR/bus.log"
    kde_update_settings as_user "$WL_BUS" "$WL_SYSTEM_BUS" XDG_CURRENT_DESKTOP=KDE \
        KDE_SESSION_VERSION="$PLASMA_MAJOR" "$@"
    cat >"$WL_DIR/session.sh" <<EOS
#!/bin/sh
env >"$WL_ENV.part" && mv "$WL_ENV.part" "$WL_ENV"
while kill -0 "\$PPID" 2>/dev/null; do sleep 1; done
EOS
    chmod 755 "$WL_DIR/session.sh"
    session_spawn "$WL_BUS" "$WL_SYSTEM_BUS" DISPLAY="$OUTER_DISPLAY" XDG_SESSION_TYPE=wayland \
        XDG_CURRENT_DESKTOP=KDE KDE_FULL_SESSION=true KDE_SESSION_VERSION="$PLASMA_MAJOR" "$@" \
        "$WL_DIR/kwin_wayland" --x11-display "$OUTER_DISPLAY" --width 1024 --height 768 --xwayland \
        --exit-with-session "$WL_DIR/session.sh" 2>>"$WL_DIR/compositor.log"
    KWIN_PID=$!
    wl_wait_session 40
    grep -q '^DISPLAY=' "$WL_ENV" || fail "KWin started no XWayland"
    in_session dbus-update-activation-environment --all || fail "the session bus did not take the environment"
    wait_until 30 kwin /Effects || fail "KWin offers no effects"
    kde_wait_shortcuts
    in_session_spawn QT_QPA_PLATFORM=wayland plasmashell --no-respawn 2>>"$WL_DIR/plasmashell.log"
    wait_until 40 in_session "$QDBUS" org.kde.plasmashell || fail "plasmashell did not start"
    kde_wait_shortcuts
    in_session_spawn xlogo -geometry 300x300+100+100
    in_session_spawn xclock -update 1 -geometry 300x300+500+200 -bg '#a53a3a'
    wait_until 15 eval '[[ $(in_session xdotool search --onlyvisible --class "^(xlogo|xclock)$" | wc -l) -ge 2 ]]' ||
        fail "the two windows did not show"
}

# shoot_outer: a screenshot of the Xvfb that shows nested KWin's output.
shoot_outer() {
    import -display "$OUTER_DISPLAY" -window root "$WL_OUT/shot.png"
}
