# A UTF-8 locale for the X and Wine sessions: sourced, not run. The X tools
# (xdotool, xprop) read window titles, and Wine names Unix files, in the
# locale's character set: under the C or POSIX locale (a bare ssh or su
# session, cron, CI) they cannot read the programs' Japanese titles, and Wine
# cannot open a program or a file whose path is not ASCII. A locale that is
# not UTF-8 gives way to C.UTF-8, which every Debian has; a UTF-8 one
# (ja_JP.UTF-8, say) is kept.
if [[ $(locale charmap 2>/dev/null) != UTF-8 ]]; then
    export LC_ALL=C.UTF-8
fi
