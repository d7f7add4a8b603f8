#!/usr/bin/env bash
# The time from "on" in the order files to a black screen, 20 tries, in a
# Wayland session (headless sway, the seat through XWayland, over a native
# foot window; pixels from grim) and, beside it, on X11 (Xvfb, openbox and
# trayer; pixels read straight from the X server). Prints p50 and max.
#   bench/lock_latency_wayland.sh [BUILD_DIR]      TRIES=20 by default
set -euo pipefail
project=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$project/build/default}" && pwd)
tries=${TRIES:-20}
source "$project/tests/e2e/wayland_lib.sh"
[[ -x $build/bench/pixel_watch ]] || fail "no $build/bench/pixel_watch: build the benchmarks first"

now_ns() { date +%s%N; }
# black_at: the moment (nanoseconds since the epoch) the X screen's pixel at
# 600,400 turns black, read every millisecond for at most 5 s.
black_at() { "$build/bench/pixel_watch" 600 400 5 black | tail -n 1 | cut -d' ' -f1; }

# summary NAME MS...: p50 (the middle try) and max.
summary() {
    local name=$1
    shift
    local sorted
    sorted=$(printf '%s\n' "$@" | sort -n)
    printf '%-34s p50 %4d ms   max %4d ms   (%d tries: %s)\n' "$name" "$(sed -n "$((($# + 1) / 2))p" <<<"$sorted")" \
        "$(tail -n 1 <<<"$sorted")" "$#" "$(tr '\n' ' ' <<<"$sorted")"
}

# --- Wayland: headless sway, a foot window, the seat through XWayland.
wl_prepare "$build/seat/NivaraSeat"
printf '#!/bin/sh\nenv >"%s.part" && mv "%s.part" "%s"\n' "$WL_ENV" "$WL_ENV" "$WL_ENV" >"$WL_DIR/dump-env.sh"
chmod 755 "$WL_DIR/dump-env.sh"
printf 'output HEADLESS-1 mode 1024x768\ndefault_border none\nexec %s\n' "$WL_DIR/dump-env.sh" >"$WL_DIR/sway.config"
session_spawn XDG_SESSION_TYPE=wayland WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
    sway -c "$WL_DIR/sway.config" 2>"$WL_DIR/compositor.log"
wl_wait_session 20
in_session_spawn foot -o colors.background=3a6ea5 cat 2>/dev/null

# sway_pixel: one pixel of the composited screen, as "R G B".
sway_pixel() {
    in_session grim -t ppm -g "600,400 1x1" - | tail -c 3 | od -An -tu1 | xargs
}
sway_black_at() {
    local deadline=$((SECONDS + 5))
    while ((SECONDS < deadline)); do
        [[ $(sway_pixel) == "0 0 0" ]] && { now_ns; return 0; }
    done
    return 1
}
wait_until 10 eval '[[ $(sway_pixel) != "0 0 0" ]]' || fail "foot does not show"
orders off
start_session_seat
sleep 1

start=$(now_ns)
for ((i = 0; i < 20; i++)); do sway_pixel >/dev/null; done
sway_sample_ms=$((($(now_ns) - start) / 20000000))

wayland=()
for ((try = 0; try < tries; try++)); do
    orders off
    wait_until 5 eval '[[ $(sway_pixel) != "0 0 0" ]]' || fail "not released"
    sleep "0.$((RANDOM % 500))"
    start=$(now_ns)
    orders on
    black=$(sway_black_at) || fail "not black within 5 s"
    wayland+=($(((black - start) / 1000000)))
done
orders shutdown
wait_seat

# --- X11: Xvfb, openbox, trayer, the seat on the X server directly.
e2e_start_display 1024x768
x11_start_desktop || fail "the X11 desktop did not start"
x11_room=$E2E_TMP/x11-room
mkdir -p "$x11_room"
write_orders "$x11_room" off
(cd "$x11_room" && exec "$build/seat/NivaraSeat") 2>/dev/null &
x11_seat=$!
X11_PIDS+=("$x11_seat")
sleep 1
x11=()
for ((try = 0; try < tries; try++)); do
    write_orders "$x11_room" off
    wait_until 5 eval '! mapped_window $x11_seat Form1' || fail "not released on X11"
    sleep "0.$((RANDOM % 500))"
    start=$(now_ns)
    write_orders "$x11_room" on
    black=$(black_at) || fail "not black within 5 s on X11"
    x11+=($(((black - start) / 1000000)))
done
write_orders "$x11_room" shutdown

summary "sway (XWayland), \"on\" to black" "${wayland[@]}"
echo "    (one grim sample of the screen takes about $sway_sample_ms ms: the figures include up to that)"
summary "Xvfb + openbox, \"on\" to black" "${x11[@]}"
echo "    (the X server's pixel is read every millisecond; the seat polls every 500 ms)"
