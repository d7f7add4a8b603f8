#!/usr/bin/env bash
# NivaraSeat under KDE Plasma (5.27 or 6) on Wayland: kwin_wayland nested in Xvfb,
# the seat through XWayland, plasmashell on Qt's Wayland platform, two
# ordinary windows under the lock, keys and the pointer sent to the Xvfb as
# from a real keyboard and mouse, and the seats' KWin settings of the
# seat's package (packaging/kde/kwinrc) in XDG_CONFIG_DIRS.
# KWin draws its full-screen views (Overview, Present Windows, the others)
# with OpenGL only. Without a DRM render node (as in most containers) nested
# KWin composites with QPainter and offers none of them: the test then
# checks that their keys, shortcuts and the hot corner show nothing over the
# lock, and the rest as with OpenGL.
# Usage: seat_kde_wayland_e2e.sh NIVARA_SEAT
source "$(dirname "$0")/kde_lib.sh"

kde_prepare "$1"
mkdir -p "$WL_DIR/xdg"
cp "$(dirname "$0")/../../packaging/kde/kwinrc" "$WL_DIR/xdg/kwinrc"
chmod -R a+rX "$WL_DIR/xdg"
kde_start_wayland_session XDG_CONFIG_DIRS="$WL_DIR/xdg:/etc/xdg"

shoot() {
    shoot_outer
}
kde_watch_effects
outer() {
    DISPLAY=$OUTER_DISPLAY xdotool "$@"
}
views=$(for effect in $(printf '%s\n' "${KDE_VIEWS[@]}" | cut -d'|' -f1 | sort -u); do
    echo "$effect $(kwin /Effects org.kde.kwin.Effects.isEffectSupported "$effect")"
done | tr '\n' ' ')
note "KWin: $(kwin /Compositor org.kde.kwin.Compositing.compositingType) compositing, views supported: $views"
offered=false
effect_loaded overview && offered=true

loaded_before=$(loaded_effects)
kde_start_seat
if [[ $offered == true ]]; then
    note "released: every view opens by its key"
    for view in "${!KDE_VIEWS[@]}"; do
        kde_view "$view"
        opens_by_key "$view_effect" "$view_keys"
    done
fi

note "on: black over the two windows and the panel"
orders on
wait_until 6 screen_black || fail "not black within 6 s"

note "locked: each view, by its key and over D-Bus, and the hot corner"
for view in "${!KDE_VIEWS[@]}"; do
    kde_view "$view"
    if [[ $offered == true ]]; then
        opened_while_locked "$view_keys" "$view_effect" key "$view_keys"
        opened_while_locked "the shortcut $view_shortcut over D-Bus" "$view_effect" invoke_shortcut "$view_shortcut"
    else
        key "$view_keys"
        stays_black || fail "$view_keys shows something over the lock"
        invoke_shortcut "$view_shortcut"
        stays_black || fail "the shortcut $view_shortcut shows something over the lock"
    fi
done
outer mousemove 500 400 sleep 0.3 mousemove 0 0 sleep 0.3 mousemove 1 1 sleep 0.3 mousemove 0 0
stays_black || fail "the top-left hot corner shows something over the lock"
outer mousemove 500 400

note "Alt+Tab with the KDE drop-in: neither the switcher nor a window shows over the lock"
outer keydown alt key Tab
sleep 1
screen_black || { outer keyup alt; fail "Alt+Tab shows over the lock with the drop-in"; }
outer keyup alt
stays_black || fail "Alt+Tab left something over the lock"

note "off: the windows show again, and KWin keeps every effect it had"
orders off
wait_until 6 screen_lit || fail "still black after off"
[[ $(loaded_effects) == "$loaded_before" ]] || fail "KWin's effects changed: $(loaded_effects), was $loaded_before"
if [[ $offered == true ]]; then
    for view in "${!KDE_VIEWS[@]}"; do
        kde_view "$view"
        opens_by_key "$view_effect" "$view_keys"
    done
fi

note "shutdown: the seat ends with status 0, having met no refusal"
orders shutdown
wait_seat
[[ $seat_code == 0 ]] || fail "the seat ended with $seat_code on shutdown"
grep -q 'KWin d' "$WL_DIR/seat.log" && fail "the seat met a refusal: $(cat "$WL_DIR/seat.log")"

echo "PASS: seat under KDE Plasma on Wayland (views offered: $offered)"
