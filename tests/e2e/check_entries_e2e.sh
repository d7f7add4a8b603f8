#!/usr/bin/env bash
# NivaraCheck --seat and the seat's start entry, as the real program finds
# it: a user's entry that switches the seat off (Hidden=true,
# X-GNOME-Autostart-enabled=false) is a FAIL, OnlyShowIn is judged against
# the session's desktop or said to be beyond telling without one (as over
# ssh), Path= with a trailing slash or through a link is the room's folder,
# and a FIFO at the entry's name or a home whose server stopped answering
# (slow_share, where FUSE can be mounted) is a FAIL within seconds, not a
# hang. Needs no display.
# Usage: check_entries_e2e.sh NIVARA_CHECK SLOW_SHARE
source "$(dirname "$0")/../script_lib.sh"
CHECK=$1
SLOW_SHARE=$2
work=$(mktemp -d /tmp/nivara-check-entries.XXXXXX)
share_pid=""
cleanup() {
    if [[ -n $share_pid ]]; then
        kill -USR2 "$share_pid" 2>/dev/null || true
        fusermount3 -u "$work/dead-home" 2>/dev/null || umount -l "$work/dead-home" 2>/dev/null || true
        kill "$share_pid" 2>/dev/null || true
        wait "$share_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/room/data" "$work/home/autostart" "$work/xdg/autostart"
ln -s room "$work/linked"
for n in $(seq 0 20); do
    printf 'off\r\n' >"$work/room/data/order$n.ini"
done
room=$(realpath "$work/room")
user_entry=$work/home/autostart/nivara-seat.desktop
printf '[Desktop Entry]\nType=Application\nExec=NivaraSeat\nPath=%s\n' "$room" >"$work/xdg/autostart/nivara-seat.desktop"

# entry_says CASE DESKTOP PATTERN...: the report of --seat with the user's
# entry as made for CASE and XDG_CURRENT_DESKTOP=DESKTOP ("" for none) holds
# a line for each PATTERN (extended grep). $home is the user's config folder.
home=$work/home
entry_says() {
    local name=$1 desktop=$2 status=0 pattern
    shift 2
    local session=(env -i PATH=/usr/bin:/bin LANG=C.UTF-8 HOME="$home" XDG_CONFIG_HOME="$home"
        XDG_CONFIG_DIRS="$work/xdg")
    [[ -z $desktop ]] || session+=(XDG_CURRENT_DESKTOP="$desktop")
    timeout 20 "${session[@]}" "$CHECK" --seat "$room" >"$work/out" 2>"$work/err" || status=$?
    ((status != 124)) || fail "$name: the check did not end within 20 s"
    ((status <= 2)) || fail "$name: status $status: $(cat "$work/err")"
    for pattern in "$@"; do
        grep -qE "$pattern" "$work/out" || fail "$name: no line matching '$pattern':
$(cat "$work/out")"
    done
}

write_entry() { printf '[Desktop Entry]\nType=Application\nExec=NivaraSeat\n%s\n' "$@" >"$user_entry"; }

write_entry "Path=$room" "Hidden = true"
entry_says "Hidden=true" "" "^FAIL +The start entry $user_entry says Hidden=true\."
write_entry "Path=$room" "X-GNOME-Autostart-enabled=false"
entry_says "switched off" GNOME "^FAIL +The start entry $user_entry says X-GNOME-Autostart-enabled=false\."
write_entry "Path=$room" "OnlyShowIn=KDE;"
entry_says "OnlyShowIn another desktop" ubuntu:GNOME "^FAIL +The start entry $user_entry leaves out this session's desktop"
entry_says "OnlyShowIn, no desktop known" "" "^WARN +The start entry $user_entry starts the seat on some desktops only .*cannot be told here"
write_entry "Path=$room/"
entry_says "Path= with a trailing slash" "" "^OK +The start entry $user_entry starts the seat in $room\.$"
write_entry "Path=$work/linked"
entry_says "Path= through a link" "" "^OK +The start entry $user_entry starts the seat in $room\.$"
rm "$user_entry"
mkfifo "$user_entry"
entry_says "a FIFO at the entry's name" "" "^FAIL +The start entry $user_entry is not a regular file\."

# A home on a server that stopped answering: the entry's folder hangs.
if [[ -x $SLOW_SHARE ]] && { exec 3<>/dev/fuse; } 2>/dev/null && command -v fusermount3 >/dev/null; then
    exec 3>&-
    mkdir -p "$work/dead-back/autostart" "$work/dead-home"
    cp "$work/xdg/autostart/nivara-seat.desktop" "$work/dead-back/autostart/"
    "$SLOW_SHARE" --delay-us 200 "$work/dead-back" "$work/dead-home" >"$work/share.log" 2>&1 &
    share_pid=$!
    for _ in $(seq 100); do
        mountpoint -q "$work/dead-home" && break
        sleep 0.1
    done
    mountpoint -q "$work/dead-home" || fail "slow_share did not mount: $(cat "$work/share.log")"
    kill -USR1 "$share_pid" # stops answering
    home=$work/dead-home
    started=$SECONDS
    entry_says "a home that does not answer" "" "^FAIL +The start entries did not answer within 2 s"
    ((SECONDS - started <= 10)) || fail "the check took $((SECONDS - started)) s with a dead home"
else
    echo "(no FUSE mount here: the dead home is left out)"
fi
echo "PASS: the start entry read as the session reads it"
