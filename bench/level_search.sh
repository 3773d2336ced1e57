#!/bin/sh
# The level search on the shipped levels: the one-core search of forked tries (--jobs 1
# --fork-tries, the search before in-memory copies) against the search as it runs by default
# (tries on in-memory copies, --jobs N, default 1), in the same run. Prints per level the wall
# time, the CPU time (user+sys, of the search and every process it forked), whether both wrote the
# same demo, the ratio of the wall times and the load average before each search (a busy machine
# shows here), and the result line of the default search.
#   bench/level_search.sh [-j N] [-o FOLDER] [LEVEL...]     (from the source tree, after a build)
# The demos are left in FOLDER (default: a temporary folder), named levelN-fork.demo and
# levelN-jobsJ.demo.
set -e
jobs=1
out=""
while [ $# -gt 0 ]; do
    case "$1" in
    -j) jobs="$2"; shift 2 ;;
    -o) out="$2"; shift 2 ;;
    *) break ;;
    esac
done
levels="${*:-1 2 3 4}"
bot="${LEVELBOT:-Release/levelbot}"
[ -x "$bot" ] || { echo "level_search: build $bot first" >&2; exit 2; }
[ -n "$out" ] || out=$(mktemp -d /tmp/level_search.XXXXXX)
mkdir -p "$out"

# Runs one search; prints "WALL CPU" in seconds.
search() { # level name options...
    level=$1 name=$2
    shift 2
    /usr/bin/time -f "%e %U %S" -o "$out/time-$level-$name.txt" \
        "$bot" "$@" --budget 5000 "data/level$level.dat" -o "$out/level$level-$name.demo" \
        > "$out/out-$level-$name.txt" 2> "$out/err-$level-$name.txt" || true
    awk '{ printf "%.1f %.1f", $1, $2 + $3 }' "$out/time-$level-$name.txt"
}

printf '%-6s %-28s %-28s %-10s %-6s %s\n' level "forked, 1 job: wall / cpu (load)" "memory, $jobs jobs: wall / cpu (load)" "same demo" ratio result
for n in $levels; do
    load1=$(cut -d' ' -f1 /proc/loadavg)
    set -- $(search "$n" fork --jobs 1 --fork-tries)
    wall1=$1 cpu1=$2
    loadj=$(cut -d' ' -f1 /proc/loadavg)
    set -- $(search "$n" "jobs$jobs" --jobs "$jobs")
    wallj=$1 cpuj=$2
    same=no
    cmp -s "$out/level$n-fork.demo" "$out/level$n-jobs$jobs.demo" && same=yes
    ratio=$(awk -v a="$wall1" -v b="$wallj" 'BEGIN { printf "%.2f", (b > 0) ? a / b : 0 }')
    printf '%-6s %-28s %-28s %-10s %-6s %s\n' "$n" "${wall1}s / ${cpu1}s ($load1)" "${wallj}s / ${cpuj}s ($loadj)" \
        "$same" "$ratio" "$(head -n 1 "$out/out-$n-jobs$jobs.txt")"
done
echo "demos and outputs in $out"
