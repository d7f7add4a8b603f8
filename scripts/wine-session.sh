# A Wine session for the Windows tests: sourced, not run.
#
# One prefix for every run (made once, about 10 s), one persistent server,
# and Wine's own helper processes started here with every standard stream
# redirected: started by a test instead, they would inherit ctest's pipes and
# hold them open after the test, and ctest would wait for ever.

source "$(dirname "${BASH_SOURCE[0]}")/utf8-locale.sh"

export WINEPREFIX=${WINEPREFIX:-$HOME/.cache/nivara-wine}
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
# WORKAROUND: Debian 13's Wine 10 (10.0~repack-6) aborts as it starts
# ("free(): invalid pointer") whenever TMPDIR is set, to any value, and
# /run/user/UID is missing (root at a console, a chroot, a CI job: no login
# session), where Debian's own patch then looks for the server's folder.
# Wine's programs need no TMPDIR (their TEMP is the prefix's): the variable
# stays this shell's but leaves the environment of what it starts from here.
export -n TMPDIR

# Starts the session, or joins the one a caller started (WINE_SESSION=1).
wine_start() {
    [[ ${WINE_SESSION:-} == 1 ]] && return 0
    export WINE_SESSION=1 WINE_SESSION_OWNER=$$
    wineserver -k 2>/dev/null || true
    if [[ ! -f $WINEPREFIX/system.reg ]]; then
        mkdir -p "$WINEPREFIX"
        wineboot -i </dev/null >/dev/null 2>&1
        wineserver -w
    fi
    # WORKAROUND: the server opens files for Wine's programs; as root it would
    # open a read-only file for writing. Without these capabilities it cannot.
    local server=(wineserver -p)
    if [[ $(id -u) -eq 0 ]]; then
        server=(setpriv --bounding-set=-dac_override,-dac_read_search,-fowner wineserver -p)
    fi
    "${server[@]}" </dev/null >/dev/null 2>&1
    wine cmd /c exit </dev/null >/dev/null 2>&1
    wine_use_japanese_fonts
}

# Windows' font names mapped to an installed Japanese font: without this Wine
# draws Japanese text as boxes.
wine_use_japanese_fonts() {
    local font=IPAexGothic name
    for name in Tahoma "MS UI Gothic" "MS Shell Dlg" "MS Shell Dlg 2" "MS Gothic" "MS PGothic" "Segoe UI" \
        "Microsoft Sans Serif" Arial; do
        wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$name" /t REG_SZ /d "$font" /f \
            </dev/null >/dev/null 2>&1
    done
    for name in Tahoma "MS UI Gothic" "Microsoft Sans Serif" "Segoe UI"; do
        wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' /v "$name" \
            /t REG_MULTI_SZ /d 'ipaexg.ttf,IPAexGothic' /f </dev/null >/dev/null 2>&1
    done
}

# Ends the session, if this shell started it.
wine_stop() {
    if [[ ${WINE_SESSION_OWNER:-} == "$$" ]]; then
        wineserver -k 2>/dev/null || true
        unset WINE_SESSION WINE_SESSION_OWNER
    fi
}
