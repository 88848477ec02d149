#!/bin/sh
# The first run of a fresh process against the later runs of the same process: runs the largest
# farm K times, each in a process of its own with --repeat 5, and prints each process's first run
# and the median of its later four, then the medians over all processes of both and their ratio.
#
#   bench/first_run.sh [CLI] [K] [THREADS] [PAUSE]
#
# CLI defaults to build/src/app/acremark-cli, K to 20, THREADS to every core (0), PAUSE (seconds
# between processes, so that memory the last one gave back is not simply taken again) to 0.5.
set -eu
cli=${1:-build/src/app/acremark-cli}
count=${2:-20}
threads=${3:-0}
pause=${4:-0.5}
here=$(cd "$(dirname "$0")" && pwd)
farm=$(mktemp /tmp/first-run-XXXXXX.crs)
trap 'rm -f "$farm"' EXIT
"$cli" import "$here/largest-farm.json" "$farm"
set -- --seed 7 --repeat 5
[ "$threads" -gt 0 ] && set -- "$@" --threads "$threads"
i=0
while [ "$i" -lt "$count" ]; do
    sleep "$pause"
    out=$("$cli" run "$farm" "$@") || exit 1
    printf '%s\n' "$out" | tr -d '\n' | sed 's/.*"elapsed_ms_all":\[\([^]]*\)\].*/\1/'
    echo
    i=$((i + 1))
done | awk -F, '
    function median(a, n,   i, j, t) {
        for (i = 2; i <= n; ++i)
            for (j = i; j > 1 && a[j - 1] > a[j]; --j) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
        return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
    }
    {
        for (k = 2; k <= NF; ++k) later[k - 1] = $k
        m = median(later, NF - 1)
        firsts[NR] = $1; lates[NR] = m
        printf "first %6.1f ms   later (median) %6.1f ms\n", $1, m
    }
    END {
        f = median(firsts, NR); l = median(lates, NR)
        printf "median over %d processes: first %.1f ms, later %.1f ms, first / later %.2f\n", NR, f, l, f / l
    }'
