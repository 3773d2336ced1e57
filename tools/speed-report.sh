#!/bin/bash
# Runs Release/vantor_bench three times (under xvfb-run when there is no X display, so the window
# figures are measured too) and prints each speed goal's figure as min / median / max of the runs.
# Each run measures both sides of a ratio in the same process; absolute figures depend on how busy
# the machine is.
#   tools/speed-report.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-3}
bench=Release/vantor_bench
[ -x "$bench" ] || { echo "build first: make build" >&2; exit 1; }
wrap=()
if [ -z "${DISPLAY:-}" ]; then
    command -v xvfb-run > /dev/null || { echo "no DISPLAY and no xvfb-run" >&2; exit 1; }
    wrap=(xvfb-run -a -s "-screen 0 1280x1024x24")
fi
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for i in $(seq 1 "$runs"); do
    "${wrap[@]}" "$bench" --benchmark_filter='Present|Sprites|Frame|Game' > "$out/run$i.txt" 2>&1
    sed -n '/^Speed goals/,$p' "$out/run$i.txt" | grep -E '^  ' > "$out/goals$i.txt" || true
done
echo "Speed goals over $runs runs of $bench (min / median / max):"
# Lines look like "  <label>   <value> [unit] target <goal> met|MISSED"; labels are matched by position.
paste -d'\n' "$out"/goals*.txt | awk -v runs="$runs" '
    {
        line = $0
        match(line, /^  .{34}/)
        label = substr(line, 3, 34)
        rest = substr(line, 37)
        split(rest, f, " ")
        value = f[1]
        unit = (f[2] == "target") ? "" : f[2]
        target = ""
        if (match(rest, /target [^ ]+ [^ ]+/)) target = substr(rest, RSTART + 7, RLENGTH - 7)
        n[label]++
        v[label, n[label]] = value + 0
        u[label] = unit
        t[label] = target
        if (!(label in seen)) { seen[label] = 1; order[++count] = label }
    }
    END {
        for (k = 1; k <= count; k++) {
            l = order[k]
            m = n[l]
            for (i = 1; i <= m; i++) a[i] = v[l, i]
            for (i = 1; i <= m; i++) for (j = i + 1; j <= m; j++) if (a[j] < a[i]) { x = a[i]; a[i] = a[j]; a[j] = x }
            printf "  %s %9.2f / %9.2f / %9.2f %-4s target %s\n", l, a[1], a[int((m + 1) / 2)], a[m], u[l], t[l]
        }
    }'
