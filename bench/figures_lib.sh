# What the desktop figure scripts share: sourced, not run.

now_ns() { date +%s%N; }

# summary NAME MS...: the median (the middle try) and the worst.
summary() {
    local name=$1
    shift
    (($# > 0)) || { printf '%-46s no tries\n' "$name"; return; }
    local sorted
    sorted=$(printf '%s\n' "$@" | sort -n)
    printf '%-46s median %4d ms   worst %4d ms   (%d tries: %s)\n' "$name" "$(sed -n "$((($# + 1) / 2))p" <<<"$sorted")" \
        "$(tail -n 1 <<<"$sorted")" "$#" "$(tr '\n' ' ' <<<"$sorted")"
}

# cpu_ticks PID: user and system time of the process, in clock ticks.
cpu_ticks() {
    awk '{print $14 + $15}' "/proc/$1/stat"
}
