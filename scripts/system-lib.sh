# A Debian system of its own in a folder, made with mmdebstrap, with the
# checkout cloned into it: shared by scripts/debian13-stage.sh and
# scripts/fresh-system.sh. Sourced, not run, by a script that runs as root and
# sets first:
#   root       the system's folder
#   parent_in  the folder inside the system that holds the clone (private
#              folders whose names hold a space and Japanese characters)
#   checkout   the checkout to clone
# Sets clone_in, the clone's place inside the system.
clone_in=$parent_in/nivara
system_path=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
mirror=http://deb.debian.org/debian

# in_system COMMAND...: COMMAND inside the system as root, with a bare
# environment, as a root shell there would give it.
in_system() {
    chroot "$root" env -i PATH="$system_path" HOME=/root TERM="${TERM:-dumb}" "$@"
}

# offline [VAR=VALUE...] COMMAND...: the same, in a network namespace of its
# own with loopback only: nothing reaches the mirror, and the X servers'
# abstract sockets there do not meet those of the machine's own displays.
offline() {
    unshare --net -- sh -c 'ip link set lo up && exec "$@"' sh chroot "$root" \
        env -i PATH="$system_path" HOME=/root TERM="${TERM:-dumb}" "$@"
}

# make_system RELEASE: the system, made in a folder of its own and moved into
# place when whole, so a run stopped halfway leaves no system half made. An
# existing system is kept.
make_system() {
    local release=$1
    [[ -x $root/usr/bin/apt-get ]] && return 0
    echo "=== making a fresh $release system in $root"
    rm -rf "$root.new"
    mkdir -p "$(dirname "$root")"
    mmdebstrap --quiet --variant=apt "$release" "$root.new" "$mirror"
    # Services are not started in it: nothing of a running system is there.
    printf '#!/bin/sh\nexit 101\n' >"$root.new/usr/sbin/policy-rc.d"
    chmod 755 "$root.new/usr/sbin/policy-rc.d"
    # The installer writes these on a real machine; mmdebstrap leaves them out.
    printf '127.0.0.1\tlocalhost\n::1\t\tlocalhost ip6-localhost ip6-loopback\n' >"$root.new/etc/hosts"
    mv "$root.new" "$root"
}

# mount_system: the file systems the build and the tests need. Call it in a
# mount namespace of its own, which takes them away when it ends.
mount_system() {
    mount -t proc proc "$root/proc"
    mount -t sysfs sysfs "$root/sys"
    mount --bind /dev "$root/dev"
    mount -t devpts devpts "$root/dev/pts" -o newinstance,ptmxmode=0666,mode=0620
    mount -t tmpfs tmpfs "$root/dev/shm" -o mode=1777,nosuid,nodev
    mount -t tmpfs tmpfs "$root/run" -o mode=755,nosuid,nodev
    mkdir -p "$root/run/lock"
    chmod 1777 "$root/run/lock"
    mount -t tmpfs tmpfs "$root/tmp" -o mode=1777,nosuid,nodev
    cp /etc/resolv.conf "$root/etc/resolv.conf"
}

# clone_checkout: the checkout, as .ci/run copies it: the commit checked out,
# then the working tree's changes over it; beside it a private "tmp" folder.
clone_checkout() {
    local parent=$root$parent_in clone=$root$clone_in
    rm -rf "$root/root/private folder"
    mkdir -p "$parent"
    chmod 700 "$root/root" "$root/root/private folder" "$parent"
    git clone -q "$checkout" "$clone"
    (
        cd "$checkout"
        { git diff -z --name-only --diff-filter=d HEAD; git ls-files -z --others --exclude-standard; } |
            tar --null -T - -cf - | tar -xf - -C "$clone"
        git diff -z --name-only --diff-filter=D HEAD | (cd "$clone" && xargs -0 -r rm -f --)
    )
    git -C "$clone" add -A
    mkdir -m 700 "$parent/tmp"
}

# mounts_left: true, and says so, when anything is still mounted below the
# system once its namespace has ended.
mounts_left() {
    if findmnt -rn -o TARGET | grep -F "$root/"; then
        echo "=== mounts remain below $root"
        return 0
    fi
    return 1
}
