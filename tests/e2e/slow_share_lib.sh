# The dead-share tests' file server: slow_share (a FUSE passthrough) serving
# $back at $share. Sourced after lib.sh, not run.
# Usage: SLOW_SHARE=path; source slow_share_lib.sh
[[ -x $SLOW_SHARE ]] || skip "slow_share was not built (libfuse3-dev: scripts/install-deps.sh extra)"
{ exec 3<>/dev/fuse; } 2>/dev/null || skip "/dev/fuse cannot be opened here: no FUSE mount possible"
exec 3>&-
require_tools extra fusermount3

back=$E2E_TMP/back
share=$E2E_TMP/share

# share_start: the orders hold "on", served at $share; share_pid is the server.
share_start() {
    mkdir -p "$back" "$share"
    write_orders "$back" on
    "$SLOW_SHARE" --delay-us 200 "$back" "$share" >"$E2E_TMP/share.log" 2>&1 &
    share_pid=$!
    wait_until 10 mountpoint -q "$share" || fail "slow_share did not mount: $(cat "$E2E_TMP/share.log")"
}

# A server that has ended (a signal it did not expect) would let every
# hanging call fail at once: the tests would no longer try a hanging share.
share_running() {
    kill -0 "$share_pid" 2>/dev/null || fail "slow_share has ended: $(cat "$E2E_TMP/share.log")"
}
share_stops_answering() { share_running && kill -USR1 "$share_pid"; }
share_answers() { share_running && kill -USR2 "$share_pid"; }

# share_stop [COMMAND...]: the server answers again (or the unmount would
# wait for it), COMMAND ends what still uses the share, then the unmount.
share_stop() {
    kill -USR2 "$share_pid" 2>/dev/null || true
    "$@"
    fusermount3 -u "$share" 2>/dev/null || umount -l "$share" 2>/dev/null || true
    kill "$share_pid" 2>/dev/null || true
    wait "$share_pid" 2>/dev/null || true
}
