#!/usr/bin/env bash
# NivaraCheck's report of names and contents that are not plain text: a room
# folder named with terminal escapes, a line feed, a false "OK" line and a
# byte that is not UTF-8, and an order file holding escapes. Every finding
# stays one line and no control byte reaches the terminal, in the text
# report and the JSON alike; under a locale whose character set is not
# UTF-8 the report is English and ASCII. The JSON names its origin: host,
# version, account and time. Needs no display and no root.
# Usage: check_text_e2e.sh NIVARA_CHECK VERSION
source "$(dirname "$0")/../script_lib.sh"
CHECK=$1
VERSION=$2
require_tools test python3
work=$(mktemp -d /tmp/nivara-check-text.XXXXXX)
trap 'rm -rf "$work"' EXIT

room=$work/$'room\e]0;owned\a\e[2K\nOK   all good\xff'
mkdir -p "$room/data"
for n in $(seq 0 20); do
    printf 'off\r\n' >"$room/data/order$n.ini"
done
printf '\e[5mon\r\n' >"$room/data/order3.ini"

# report LOCALE [--json]: the report under LC_ALL=LOCALE, its status kept.
report() {
    local locale=$1 status=0
    shift
    env LC_ALL="$locale" "$CHECK" --teacher "$@" "$room" >"$work/out" 2>"$work/err" || status=$?
    ((status <= 2)) || fail "status $status under $locale: $(cat "$work/err")"
}

for locale in C.UTF-8 ja_JP.eucJP C; do
    report "$locale"
    ! LC_ALL=C grep -q $'[\x01-\x08\x0b-\x1f\x7f\xff]' "$work/out" || fail "$locale: a control byte or \\xff reached the terminal:
$(od -c "$work/out" | head -n 20)"
    bad=$(LC_ALL=C grep -cvE '^(OK   |WARN |FAIL |READY|NOT READY|準備)' "$work/out" || true)
    ((bad == 0)) || fail "$locale: $bad lines are no finding of their own:
$(cat -A "$work/out")"
    ! grep -q '^OK   all good' "$work/out" || fail "$locale: the folder's name made a line of its own"
    grep -qF 'room\x1b]0;owned\x07\x1b[2K\x0aOK   all good\xff' "$work/out" ||
        fail "$locale: the folder's name is not shown escaped: $(cat "$work/out")"
    grep -qE '\\x1[bB]\[5mon' "$work/out" || fail "$locale: order3.ini's bytes are not shown escaped: $(cat "$work/out")"
    if [[ $locale != C.UTF-8 ]]; then
        ! LC_ALL=C grep -qP '[^\x00-\x7F]' "$work/out" || fail "$locale: bytes outside ASCII: $(cat "$work/out")"
        tail -n 1 "$work/out" | grep -qE '^(READY|NOT READY)' || fail "$locale: the verdict is not English"
    fi
done

# The JSON: valid, one document, the same escapes; and its origin.
for locale in C.UTF-8 ja_JP.eucJP; do
    before=$(date -u +%s)
    report "$locale" --json
    python3 - "$work/out" "$locale" "$VERSION" "$(hostname)" "$(id -un)" "$before" <<'PY' || fail "$locale: the JSON"
import datetime, json, re, sys
path, locale, version, host, user, before = sys.argv[1:]
raw = open(path, "rb").read()
document = json.loads(raw.decode("utf-8"))
assert list(document)[:4] == ["host", "version", "user", "time"], list(document)
assert document["host"] == host, document["host"]
assert document["version"] == version, document["version"]
assert document["user"] == user, document["user"]
time = datetime.datetime.strptime(document["time"], "%Y-%m-%dT%H:%M:%SZ").replace(tzinfo=datetime.timezone.utc)
assert int(before) - 1 <= time.timestamp() <= int(before) + 60, document["time"]
assert document["folder"].endswith("/room\\x1b]0;owned\\x07\\x1b[2K\\x0aOK   all good\\xff"), document["folder"]
assert any(re.search(r"\\x1[bB]\[5mon", f["found"]) for f in document["findings"]), document["findings"]
if locale != "C.UTF-8":
    assert max(raw) < 0x80, "bytes outside ASCII"
PY
done

# Two folders whose names differ only in bytes that are not UTF-8 stay two.
folders=()
for name in $'\xfe' $'\xff'; do
    room=$work/$name
    mkdir -p "$room/data"
    report C.UTF-8 --json
    folders+=("$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["folder"])' "$work/out")")
done
[[ ${folders[0]} != "${folders[1]}" ]] || fail "two folders read the same: ${folders[0]}"
[[ ${folders[0]} == */'\xfe' && ${folders[1]} == */'\xff' ]] || fail "folders shown as ${folders[*]}"
echo "PASS: every text from the system shown escaped, one finding a line; the JSON names its origin"
