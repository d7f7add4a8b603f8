#!/usr/bin/env bash
# Installs the Debian packages that Nivara's build, tests and demo need, the
# ones missing only. Usage: scripts/install-deps.sh [group ...]
# Groups: build (compile the programs), test (the suites and the demo),
# extra (benchmarks, fuzzing, packaging and its checks, CI's Debian 13
# system), windows (the cross build, Wine, and the installers with their
# checks).
# No group: all of them. Debian 12 (bookworm) and 13 (trixie) get the same
# toolchain, clang 19 among it (both ship it); the few names that differ
# between them are picked from the release below.
set -euo pipefail

# The release's own names for what the groups need. ID and VERSION_CODENAME
# come from os-release(5), which every Debian has.
release=unknown
[[ -r /etc/os-release ]] && release=$(. /etc/os-release && echo "${ID:-}-${VERSION_CODENAME:-}")
case $release in
    debian-bookworm) qdbus=qdbus-qt5 ;;                 # Plasma 5.27's qdbus
    debian-trixie) qdbus="qdbus-qt6 qdbus-qt5" ;;      # Plasma 6's qdbus6, and Qt 5's for its tools
    *)
        echo "install-deps: this is ${release/#-/unknown}, not Debian 12 (bookworm) or 13 (trixie);" \
            "install the packages named in $0 by hand" >&2
        exit 1
        ;;
esac

declare -A groups=(
    [build]="cmake g++ make pkg-config git qt6-base-dev libx11-dev libxcb1-dev libgtest-dev googletest clang-format-19
            nlohmann-json3-dev dpkg-dev"
    [test]="xvfb xauth openbox trayer xdotool x11-utils x11-apps x11-xserver-utils imagemagick
            kwin-x11 kwin-wayland plasma-workspace qtwayland5 $qdbus mesa-utils
            fonts-ipaexfont-gothic libx11-dev libxfixes-dev util-linux procps psmisc xserver-xephyr
            qt6-qpa-plugins sway foot grim xwayland qt6-wayland mutter dbus-daemon dbus-bin passwd
            gnome-shell python3-dbus xterm dconf-cli budgie-desktop"
    [extra]="libbenchmark-dev strace clang-19 libclang-rt-19-dev dpkg-dev file binutils desktop-file-utils
            libfuse3-dev fuse3 gnuplot-nox lintian man-db dex devscripts python3 mmdebstrap iproute2"
    [windows]="g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine wine64 icoutils
            wixl msitools liblnk-utils inotify-tools locales python3"
)

wanted=()
for group in "${@:-build test extra windows}"; do
    for g in $group; do
        [[ -n "${groups[$g]+set}" ]] || { echo "install-deps: unknown group '$g'" >&2; exit 2; }
        wanted+=(${groups[$g]})
    done
done

missing=()
for package in "${wanted[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "install-deps: installing ${missing[*]}"
sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
apt_get=("${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 -q)
"${apt_get[@]}" update
"${apt_get[@]}" install -y "${missing[@]}"
