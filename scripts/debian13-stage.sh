#!/usr/bin/env bash
# CI's Debian 13 stage: the `ci` preset's build and tests on Debian 13
# (trixie), as a newcomer would meet them there, and the Debian 12 packages
# installed and started there. Runs as root on the Debian 12 machine, after
# the README's test command has passed:
#   1. a fresh `mmdebstrap --variant=apt trixie` system in $NIVARA_DEBIAN13_ROOT
#      (default /var/cache/nivara/debian13), made when missing and kept
#      between runs (its packages too);
#   2. the checkout (the commit and the working tree's changes over it, as
#      .ci/run copies it) cloned into it below private folders (mode 700)
#      whose names hold a space and Japanese characters;
#   3. with the network: scripts/install-deps.sh build test extra inside,
#      and the packages cpack makes from BUILD_DIR (the Debian 12 build)
#      installed with apt;
#   4. in a network namespace of its own (loopback only): a seat of those
#      packages started once under Xvfb, locking on "on" and ending on
#      "shutdown"; the packages purged again; then the `ci` preset's
#      configure, build and ctest.
# Everything runs in mount and PID namespaces of its own, so the file systems
# mounted for the system (proc, sys, dev, dev/pts, dev/shm, /run, /tmp) and
# every process started in it go when the stage ends, however it ends; the
# whole stage is bounded by NIVARA_DEBIAN13_LIMIT (default 30m; it takes 4 to
# 7 minutes).
# Usage: scripts/debian13-stage.sh BUILD_DIR
# NIVARA_JOBS (default: nproc) sets the build's and ctest's parallel jobs.
set -euo pipefail

stage=$(realpath "$0")
checkout=$(cd "$(dirname "$stage")/.." && pwd)
root=${NIVARA_DEBIAN13_ROOT:-/var/cache/nivara/debian13}
limit=${NIVARA_DEBIAN13_LIMIT:-30m}
jobs=${NIVARA_JOBS:-$(nproc)}
# The clone's folder inside the system, as root's home holds it.
parent_in="/root/private folder/ニバラ debian13"
source "$(dirname "$stage")/system-lib.sh"
debs_in=$parent_in/debs-debian12

say() {
    echo "=== debian13: $*"
}

# purge_packages: the nivara packages out of the system (an earlier stage
# stopped halfway may have left them).
purge_packages() {
    local package
    for package in nivara-seat nivara-desk nivara-check; do
        if in_system dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok'; then
            in_system env DEBIAN_FRONTEND=noninteractive apt-get -q -y purge "$package" >/dev/null
        fi
    done
}

# The stage inside its namespaces, PID 1 of its own.
inside() {
    local build=$1 start=$SECONDS status=0
    mount_system
    clone_checkout
    say "the clone in $clone_in"

    say "packages (with the network)"
    # A stage stopped while dpkg worked leaves it to finish first.
    in_system dpkg --configure -a
    in_system bash "$clone_in/scripts/install-deps.sh" build test extra
    purge_packages
    mkdir "$root$debs_in"
    (cd "$build" && cpack -B "$root$debs_in" >"$root$debs_in/cpack.log" 2>&1) ||
        { cat "$root$debs_in/cpack.log"; return 1; }
    local debs=("$root$debs_in"/nivara-{check,seat,desk}_*_amd64.deb)
    say "installing the Debian 12 packages: ${debs[*]##*/}"
    in_system env DEBIAN_FRONTEND=noninteractive apt-get -q -y install "${debs[@]#"$root"}"
    say "packages in after $((SECONDS - start)) s"

    # From here on only loopback: nothing reaches the mirror any more.
    local tmp=TMPDIR=$parent_in/tmp
    say "a seat of the Debian 12 package (no network)"
    offline "$tmp" bash "$clone_in/scripts/debian13-stage.sh" --seat-once || status=$?
    purge_packages
    ((status == 0)) || { say "the installed seat failed"; return "$status"; }

    say "ci preset: configure, build, tests (no network)"
    local begin=$SECONDS
    offline "$tmp" sh -c 'cd "$1" && cmake --preset ci && cmake --build --preset ci -j "$2"' sh "$clone_in" "$jobs"
    say "built in $((SECONDS - begin)) s"
    begin=$SECONDS
    offline "$tmp" sh -c 'cd "$1" && ctest --preset ci -j "$2" </dev/null' sh "$clone_in" "$jobs" || status=$?
    say "tests ran $((SECONDS - begin)) s, status $status; the stage took $((SECONDS - start)) s"
    return "$status"
}

# The installed seat, once, on a display of its own: it locks on "on" in its
# working folder and ends with status 0 on "shutdown". Runs in the system,
# from the clone.
seat_once() {
    source "$checkout/tests/e2e/lib.sh"
    SEAT=/usr/bin/NivaraSeat
    [[ -x $SEAT ]] || fail "the package installed no $SEAT"
    e2e_start_display 800x600
    e2e_start_desktop
    local room=$E2E_TMP/room status=0
    write_orders "$room" on
    e2e_start_seat "$room"
    locked() {
        local window
        window=$(shown_window Form1) && has_geometry "$window" "0 0 800 600"
    }
    wait_until 15 locked || { cat "$E2E_TMP/seat.log"; fail "the installed seat did not lock on \"on\""; }
    write_orders "$room" shutdown
    wait_until 10 process_gone "$seat_pid" || fail "the installed seat did not end on \"shutdown\""
    wait "$seat_pid" || status=$?
    ((status == 0)) || { cat "$E2E_TMP/seat.log"; fail "the installed seat ended with status $status"; }
    echo "PASS: the Debian 12 seat locks on \"on\" and ends on \"shutdown\" on $(. /etc/os-release && echo "$PRETTY_NAME")"
}

case ${1:-} in
    --seat-once)
        seat_once
        exit
        ;;
    --inside)
        inside "$2"
        exit
        ;;
    "" | -*)
        echo "usage: $0 BUILD_DIR" >&2
        exit 2
        ;;
esac

[[ $(id -u) -eq 0 ]] || { echo "debian13: the stage runs as root (chroot, mounts, namespaces)" >&2; exit 1; }
build=$(realpath "$1")
[[ -f $build/CPackConfig.cmake ]] || { echo "debian13: $build is no configured build folder" >&2; exit 2; }
for tool in mmdebstrap unshare chroot ip cpack timeout; do
    command -v "$tool" >/dev/null || { echo "debian13: $tool is missing (scripts/install-deps.sh extra)" >&2; exit 1; }
done
make_system trixie
status=0
# The stage's own mount and PID namespaces: its mounts and processes end
# with it, on failure and at the time limit too.
timeout --kill-after=30 "$limit" unshare --mount --propagation private --pid --fork --kill-child -- \
    bash "$stage" --inside "$build" || status=$?
((status != 124)) || say "stopped after $limit"
# What was mounted lived in the stage's namespace only; nothing may remain.
! mounts_left || status=1
exit "$status"
