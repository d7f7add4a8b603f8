#!/usr/bin/env bash
# The README's test command on a fresh Debian system, as a newcomer meets it
# there; by hand, before a release or after a change to the scripts (CI runs
# the shorter scripts/debian13-stage.sh). Runs as root:
#   scripts/fresh-system.sh [--no-tmpdir] bookworm|trixie
#   1. a fresh `mmdebstrap --variant=apt RELEASE` system in
#      $NIVARA_FRESH_DIR/RELEASE (default /var/tmp/nivara-fresh), made anew
#      on every run;
#   2. the checkout (the commit and the working tree's changes over it)
#      cloned into it below private folders (mode 700) whose names hold a
#      space and Japanese characters, as root's home;
#   3. with the network: scripts/install-deps.sh, the first step of
#      scripts/test.sh, which then finds everything in place;
#   4. in a network namespace of its own (loopback only): scripts/test.sh,
#      with TMPDIR a private folder beside the clone, as .ci/run gives it
#      (--no-tmpdir: none, as a plain root shell has).
# Mounts and processes live in namespaces of their own and go when the run
# ends, however it ends; the run is bounded by NIVARA_FRESH_LIMIT (default
# 150m). The system is removed after a run that passes and kept after one
# that fails, to be looked into (chroot).
set -euo pipefail

script=$(realpath "$0")
checkout=$(cd "$(dirname "$script")/.." && pwd)
limit=${NIVARA_FRESH_LIMIT:-150m}
mode=run with_tmpdir=yes
case ${1:-} in
    --inside) mode=inside release=${2:-} with_tmpdir=${3:-} ;;
    --no-tmpdir) with_tmpdir=no release=${2:-} ;;
    *) release=${1:-} ;;
esac
case $release in
    bookworm | trixie) ;;
    *)
        echo "usage: $0 [--no-tmpdir] bookworm|trixie" >&2
        exit 2
        ;;
esac
parent_in="/root/private folder/ニバラ $release"
root=${NIVARA_FRESH_DIR:-/var/tmp/nivara-fresh}/$release
source "$(dirname "$script")/system-lib.sh"

# The run inside its namespaces, PID 1 of its own.
inside() {
    local start=$SECONDS status=0
    mount_system
    clone_checkout
    echo "=== $release: the clone in $clone_in"
    in_system bash "$clone_in/scripts/install-deps.sh"
    echo "=== $release: packages in after $((SECONDS - start)) s; scripts/test.sh (no network)"
    local tmp=()
    [[ $with_tmpdir == no ]] || tmp=(TMPDIR="$parent_in/tmp")
    offline "${tmp[@]}" bash "$clone_in/scripts/test.sh" </dev/null || status=$?
    echo "=== $release: scripts/test.sh took $((SECONDS - start)) s in all, status $status"
    return "$status"
}

if [[ $mode == inside ]]; then
    inside
    exit
fi

[[ $(id -u) -eq 0 ]] || { echo "fresh-system: it runs as root (chroot, mounts, namespaces)" >&2; exit 1; }
for tool in mmdebstrap unshare chroot ip timeout; do
    command -v "$tool" >/dev/null || { echo "fresh-system: $tool is missing (scripts/install-deps.sh extra)" >&2; exit 1; }
done
! mounts_left || { echo "fresh-system: an earlier run still has mounts below $root" >&2; exit 1; }
rm -rf "$root"
make_system "$release"
status=0
timeout --kill-after=30 "$limit" unshare --mount --propagation private --pid --fork --kill-child -- \
    bash "$script" --inside "$release" "$with_tmpdir" || status=$?
((status != 124)) || echo "=== $release: stopped after $limit"
! mounts_left || status=1
if ((status == 0)); then
    rm -rf "$root"
else
    echo "=== $release: failed with status $status; the system stays in $root"
fi
exit "$status"
