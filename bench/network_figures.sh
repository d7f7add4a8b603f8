#!/usr/bin/env bash
# The network-folder figures: the classroom (real seats, the real
# broadcaster, a teacher who clicks again after a failure) on a folder served
# by slow_share, for every delay and cache setting, each on a FUSE mount of
# its own, a few at a time. Prints the table (Markdown, with the model
# 1 - exp(-2.1 x seats x k x delay) for k = 2) and draws the plot (SVG).
# A benchmark run by hand (root, /dev/fuse); about ten minutes.
#
#   bench/network_figures.sh [BUILD_DIR] [PLOT.svg]
#   FIGURE_CLICKS=N    clicks per cell (default 100)
#   FIGURE_JOBS=N      mounts at a time (default 3)
#   FIGURE_SEATS="20 40 60"  FIGURE_DELAYS_MS="5 2 0.5"
#   FIGURE_ROWS=FILE   measure nothing: table and plot from the rows a run saved
# The measured rows are saved beside the plot (PLOT.dat):
#   delay_ms cache seats clicks failed share ops_per_poll ops_per_broadcast
set -euo pipefail
build=$(realpath "${1:-build/default}")
plot=$(realpath -m "${2:-docs/images/network-failed-clicks.svg}")
clicks=${FIGURE_CLICKS:-100}
jobs=${FIGURE_JOBS:-3}
seats=${FIGURE_SEATS:-20 40 60}
delays=${FIGURE_DELAYS_MS:-5 2 0.5}
for tool in "$build/bench/slow_share" "$build/bench/classroom" "$build/seat/NivaraSeat"; do
    [[ -x $tool ]] || { echo "network_figures: $tool is missing (build the default preset)" >&2; exit 1; }
done
rows=${plot%.svg}.dat
command -v gnuplot >/dev/null || { echo "network_figures: gnuplot is missing (scripts/install-deps.sh extra)" >&2; exit 1; }
work=$(mktemp -d)
trap 'for m in "$work"/*/mnt; do fusermount3 -u "$m" 2>/dev/null || umount -l "$m" 2>/dev/null || true; done; rm -rf "$work"' EXIT

# cell DELAY_MS CACHE(on|off): one mount, every room size on it.
cell() {
    local delay=$1 cache=$2 dir=$work/$1-$2 pid status=0
    mkdir -p "$dir/back" "$dir/mnt"
    local flags=(--delay-us "$(awk -v d="$delay" 'BEGIN {printf "%d", d * 1000}')" --counts "$dir/counts")
    [[ $cache == off ]] && flags+=(--no-cache)
    "$build/bench/slow_share" "${flags[@]}" "$dir/back" "$dir/mnt" >"$dir/share.log" 2>&1 &
    pid=$!
    for _ in $(seq 100); do
        mountpoint -q "$dir/mnt" && break
        sleep 0.1
    done
    "$build/bench/classroom" --clicks "$clicks" --share-pid "$pid" --counts "$dir/counts" "$dir/mnt" $seats \
        >"$dir/classroom.txt" 2>"$dir/classroom.log" || status=$?
    fusermount3 -u "$dir/mnt" 2>/dev/null || umount -l "$dir/mnt" || true
    wait "$pid" 2>/dev/null || true
    awk -v d="$delay" -v c="$cache" '$1 ~ /^[0-9]+$/ {print d, c, $0}' "$dir/classroom.txt" >"$dir/rows"
    return "$status"
}
export -f cell
export build clicks seats work

if [[ -n ${FIGURE_ROWS:-} ]]; then
    cp "$FIGURE_ROWS" "$work/all"
else
    start=$SECONDS
    for delay in $delays; do
        for cache in on off; do
            echo "$delay $cache"
        done
    done | xargs -P "$jobs" -L 1 bash -c 'cell "$0" "$1"'
    echo "(measured in $((SECONDS - start)) s, $clicks clicks per cell)" >&2
    cat "$work"/*/rows | awk '{print $1, $2, $3, $4, $5, $5 / $4, $7, $8}' | sort -k1,1g -k2,2r -k3,3n >"$work/all"
    cp "$work/all" "$rows"
fi
# delay cache seats clicks failed share ops/poll ops/broadcast
awk 'BEGIN {
        print "| Delay per operation | Cache | Seats | Clicks | Failed clicks | Model, k = 2 | Measured / model | Server operations per poll | per broadcast |"
        print "|---|---|---|---|---|---|---|---|---|"
     }
     {
        model = 1 - exp(-2.1 * $3 * 2 * $1 / 1000)
        share = $5 / $4
        printf "| %s ms | %s | %d | %d | %d (%.1f %%) | %.1f %% | %.2f | %.2f | %.0f |\n",
               $1, $2, $3, $4, $5, 100 * share, 100 * model, (model > 0 ? share / model : 0), $7, $8
     }' "$work/all"

# The plot: failed share against seats, a line per delay and cache, the model dotted.
awk '{print > ("'"$work"'/plot-" $1 "-" $2)}' "$work/all"
{
    echo "set terminal svg size 900,460 dynamic font 'sans,12' background '#ffffff'"
    echo "set output '$plot'"
    echo "set title 'Failed clicks on a slow share (real seats, 500 ms polls)'"
    echo "set xlabel 'seats'; set ylabel 'failed clicks (%)'"
    echo "set key outside right top; set grid; set xrange [15:65]; set yrange [0:80]; set xtics (20, 40, 60)"
    echo "model(s, d) = 100 * (1 - exp(-2.1 * s * 2 * d / 1000))"
    printf "plot "
    colour=(1 2 3 4 5 6)
    i=0
    for delay in $delays; do
        for cache in on off; do
            f=$work/plot-$delay-$cache
            [[ -s $f ]] || continue
            dash=$([[ $cache == on ]] && echo 1 || echo 2)
            printf "'%s' using 3:(100*\$5/\$4) with linespoints lw 2 dt %s lc %s title '%s ms, cache %s', " \
                "$f" "$dash" "${colour[i]}" "$delay" "$cache"
        done
        printf "model(x, %s) with lines dt 3 lc %s title '%s ms, model k = 2', " "$delay" "${colour[i]}" "$delay"
        i=$((i + 1))
    done
    echo "1/0 notitle"
} >"$work/plot.gp"
gnuplot "$work/plot.gp"
echo "plot: $plot" >&2
