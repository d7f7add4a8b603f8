# A Wine session for the Windows tests: sourced, not run.
#
# One prefix for every run (made once, about 10 s), one persistent server,
# and Wine's own helper processes started here with every standard stream
# redirected: started by a test instead, they would inherit ctest's pipes and
# hold them open after the test, and ctest would wait for ever.

export WINEPREFIX=${WINEPREFIX:-$HOME/.cache/nivara-wine}
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="

wine_start() {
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
}

wine_stop() {
    wineserver -k 2>/dev/null || true
}
