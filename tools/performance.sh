#!/usr/bin/env bash
# Runs the benchmark workloads and writes docs/performance.md: one table of
# what each workload is, the values it marks, its time, its cost per value
# marked and how it compares with the reference engine, with the commit, the
# processor and the load it was measured on.
#   bash tools/performance.sh [-r N] [BUILD]
# BUILD is a Release build of the benchmark programs and zanthe-search
# (build/ by default); every workload runs N times (3 by default) and the
# best time counts. The page is written to docs/performance.md of the
# repository, or to the file named by $PERFORMANCE_PAGE.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
repeats=3
if [ "${1:-}" = -r ]; then
    repeats=${2:?"usage: bash tools/performance.sh [-r N] [BUILD]"}
    shift 2
fi
build=$(cd "${1:-$root/build}" && pwd)
page=${PERFORMANCE_PAGE:-$root/docs/performance.md}
bench=$build/bench/zanthe_bench
check_bench=$build/bench/zanthe_check_bench
search=$build/driver/zanthe-search
for program in "$bench" "$check_bench" "$search"; do
    [ -x "$program" ] || {
        echo "performance.sh: $program is missing; build it with" >&2
        echo "  cmake --build $build --target zanthe_bench zanthe_check_bench zanthe-search" >&2
        exit 1
    }
done
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt" 2>/dev/null || true)
[ "$build_type" = Release ] ||
    echo "performance.sh: $build is a ${build_type:-unknown} build, not a Release build" >&2

# The bounds whose complete count the benchmark runs for one value of c04:
# bound and value.
slices=("64 16" "65 16")
# Slices of larger bounds, where nearly every loop of level 0 holds a cube:
# c04 = 20 and c11 = 30, each to a fixed pump of the event loop (one at each
# cube and each working display), so that every bound finds about as many
# cubes. The bound and the width of its sets.
wide_slices=("96|two words" "97|three words" "128|three words" "160|four words" "200|eight words"
    "256|eight words" "1000|32 words" "2000|62 words, the run's width" "10000|312 words, the run's width")
wide_slice_pumps=1000000
# The headless runs, timed as whole processes: a description and the options.
runs=(
    "U = 58, complete count, 1 thread|-u 58 --no-reduce -q --threads 1"
    "U = 58, complete count, 2 threads|-u 58 --no-reduce -q --threads 2"
    "U = 64, complete count, 2 threads|-u 64 --no-reduce -q --threads 2"
    "U = 64, census, 2 threads|-u 64 --no-reduce --census -q --threads 2"
    "U = 80, census, 2 threads|-u 80 --no-reduce --census -q --threads 2"
    "U = 96, reduction on (39 solutions, down to 58)|-u 96 -q"
    "U = 97, reduction on, the first bound of three-word sets|-u 97 -q"
)
# The window's jobs, each timed as a whole process headless and in the
# window (under Qt's offscreen platform): a description, zanthe-search's
# options and window_run_bench's.
window_bench=$build/tests/window/window_run_bench
window_jobs=(
    "U = 64, the window's defaults|-u 64 -q|--only window"
    "U = 60, complete count|-u 60 --no-reduce -q --threads 1|--count 60 --only window"
)

group() { sed -E ':a; s/([0-9])([0-9]{3})($|,)/\1,\2\3/; ta' <<<"$1"; }  # 1234567 as 1,234,567
load() { cut -d' ' -f1 /proc/loadavg; }
rows=()
# A row of the table: what (empty on the further rows of a workload),
# engine, marks, wall seconds, processor seconds, and the processor seconds
# of the reference engine on the same work (or -, or = for the reference
# engine's own row).
add_row() {
    local what=$1 engine=$2 marks=$3 wall=$4 cpu=$5 reference=$6 against="—"
    case $reference in
        -) ;;
        =) against="the yardstick" ;;
        *) against=$(awk -v r="$reference" -v c="$cpu" 'BEGIN { printf "%.1f times as fast\n", r / c }') ;;
    esac
    rows+=("| $what | $engine | $(group "$marks") | $wall s | $cpu s | \
$(awk -v c="$cpu" -v m="$marks" 'BEGIN { printf "%.3f", c * 1e9 / m }') ns | $against |")
}

# zanthe_bench's lines: "NAME ENGINE U=.. reduce=.. solutions=.. smallest=..
# marks=.. displays=.. WALL s CPU s cpu NS ns/mark".
bench_rows() {  # description, zanthe_bench arguments...
    local what=$1 output reference=- name engine marks wall cpu first=1
    shift
    echo "performance.sh: zanthe_bench $*" >&2
    output=$("$bench" -r "$repeats" "$@") || {
        echo "performance.sh: zanthe_bench $* failed:" >&2
        echo "$output" >&2
        exit 1
    }
    while read -r name engine marks wall cpu; do
        if [ "$engine" = reference ]; then
            add_row "$what: \`zanthe_bench $*\`" "$engine" "$marks" "$wall" "$cpu" =
            reference=$cpu
        else
            add_row "$( ((first)) && echo "$what: \`zanthe_bench $*\`")" "$engine" "$marks" "$wall" "$cpu" "$reference"
        fi
        first=0
    done < <(sed -nE 's/^(\S+) +(\S+) .* marks=([0-9]+) .* ([0-9.]+) s +([0-9.]+) s cpu .*/\1 \2 \3 \4 \5/p' <<<"$output")
}

# Runs a command N times as a whole process, its output to `out` (its
# messages are shown only when it fails); sets best_wall and best_cpu (user
# and system time) to the best of the runs.
best_wall="" best_cpu=""
time_best() {  # out, command...
    local out=$1 i times wall user sys cpu
    shift
    best_wall="" best_cpu=""
    for ((i = 0; i < repeats; ++i)); do
        times=$( { TIMEFORMAT='%R %U %S'; time "$@" >"$out" 2>"$out.err"; } 2>&1) || {
            echo "performance.sh: $* failed:" >&2
            cat "$out.err" >&2
            exit 1
        }
        rm -f "$out.err"
        read -r wall user sys <<<"$times"
        cpu=$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.3f", u + s }')
        if [ -z "$best_wall" ] || awk -v a="$wall" -v b="$best_wall" 'BEGIN { exit !(a < b) }'; then best_wall=$wall; fi
        if [ -z "$best_cpu" ] || awk -v a="$cpu" -v b="$best_cpu" 'BEGIN { exit !(a < b) }'; then best_cpu=$cpu; fi
    done
}

# A whole run of zanthe-search, best of N, with the values marked from its
# summary, which it also leaves in `marks`.
marks=""
search_row() {  # description, options
    local what=$1 options=$2 out
    out=$(mktemp)
    echo "performance.sh: zanthe-search $options" >&2
    # shellcheck disable=SC2086 # the options are words
    time_best "$out" "$search" $options --json
    marks=$(sed -nE 's/^\{"summary": .*"marks": ([0-9]+).*/\1/p' "$out")
    rm -f "$out"
    [ -n "$marks" ] || { echo "performance.sh: zanthe-search $options wrote no summary" >&2; exit 1; }
    add_row "$what: \`zanthe-search $options\`" fast "$marks" "$best_wall" "$best_cpu" -
}

# The same job in the window, which marks what the headless run of it did.
window_row() {  # description, window_run_bench options, marks
    local what=$1 options=$2 marks=$3 out
    out=$(mktemp)
    echo "performance.sh: window_run_bench $options" >&2
    # shellcheck disable=SC2086 # the options are words
    time_best "$out" env QT_QPA_PLATFORM=offscreen "$window_bench" $options
    rm -f "$out"
    add_row "$what, in the window: \`window_run_bench $options\`" fast "$marks" "$best_wall" "$best_cpu" -
}

commit=$(git -C "$root" rev-parse --short HEAD)
git -C "$root" diff --quiet HEAD 2>/dev/null || commit="$commit with uncommitted changes"
processor=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)
cores=$(nproc --all)
usable=$(nproc)  # fewer when the script runs under taskset
on_cores="$cores cores"
[ "$usable" = "$cores" ] || on_cores="$cores cores, the runs on $usable of them"
lanes="one word at a time (the processor lacks AVX-512 F, DQ, VPOPCNTDQ or VBMI2)"
flags=" $(grep -m1 '^flags' /proc/cpuinfo) "
if [[ $flags == *" avx512f "* && $flags == *" avx512dq "* && $flags == *" avx512_vpopcntdq "* &&
    $flags == *" avx512_vbmi2 "* ]]; then
    lanes="in AVX-512 lanes"
fi
started=$(date -u '+%Y-%m-%d %H:%M UTC')
load_before=$(load)

bench_rows "U = 56, complete count (no solution)" u56-full -e reference -e fast -e fast-words
bench_rows "U = 64, the window's defaults (reduction on, 7 solutions, down to 58)" u64-defaults \
    -e reference -e fast -e fast-words
for slice in "${slices[@]}"; do
    read -r u c04 <<<"$slice"
    bench_rows "U = $u, complete count of c04 = $c04" -u "$u" -c "$c04" -e fast
done
for slice in "${wide_slices[@]}"; do
    IFS='|' read -r u width <<<"$slice"
    bench_rows "U = $u ($width), c04 = 20 and c11 = 30 to pump $(group $wide_slice_pumps)" \
        -u "$u" -c 20 -k 30 -p "$wide_slice_pumps" -e fast
done
for run in "${runs[@]}"; do search_row "${run%%|*}" "${run#*|}"; done
if [ -x "$window_bench" ]; then
    for job in "${window_jobs[@]}"; do
        IFS='|' read -r what options bench_options <<<"$job"
        search_row "$what, headless" "$options"
        window_row "$what" "$bench_options" "$marks"
    done
else
    echo "performance.sh: $window_bench is missing: the window's rows are left out" >&2
fi
echo "performance.sh: zanthe_check_bench" >&2
check=$("$check_bench")
find_fault=$(sed -nE 's/^FindCubeFault +([0-9.]+) ns per cube/\1/p' <<<"$check")
upper_bound=$(sed -nE 's/^UpperBoundOf +([0-9.]+) ns per cube/\1/p' <<<"$check")
load_after=$(load)

{
    cat <<EOF
# Performance

What the benchmark workloads cost, as \`bash tools/performance.sh\`
measured them; run it again (\`-r N\` for the best of N, a build folder as
its argument) to bring this page up to date.

Measured at commit $commit (${build_type:-unknown} build) on $started, on
$processor ($on_cores; the fast engine runs $lanes), best of $repeats. The
load average over one minute (\`/proc/loadavg\`) was $load_before before the
runs and $load_after after them (on $cores cores a load of $cores keeps every core
busy): where it is above 0 other work ran beside them, which lengthens the
wall times most and the processor times least.

| what | engine | values marked | time | processor time | per mark | against the reference engine |
|---|---|---:|---:|---:|---:|---:|
EOF
    printf '%s\n' "${rows[@]}"
    cat <<EOF

- **values marked**: the values the enumeration marks as taken, counted in
  the order of the reference engine, which tries one candidate after
  another; every engine marks the same number on the same work.
- **time**: wall clock; **processor time**: over all threads (for
  \`zanthe-search\` and \`window_run_bench\` the whole process, its start
  and the planning of its work units included; the window runs under Qt's
  offscreen platform).
- **per mark**: processor time over values marked, the figure that other
  load disturbs least. In the slices of larger bounds most of it is the
  work of each cube found (writing its cells for the hooks, the solution
  step), and the marks per cube fall as the bound grows.
- **against the reference engine**: the reference engine's processor time
  over this one's, on the same workload.
- **engines**: \`reference\` tries one candidate after another; \`fast\`
  tests all values of a loop at once with word operations on the set of
  free values, as this processor runs it by default; \`fast-words\` is the
  fast engine with its one-word loops only.

The check of every solution that \`zanthe-search\` makes before it prints
one (\`zanthe_check_bench\`) takes $find_fault ns per cube, and working out
a cube's bound $upper_bound ns.
EOF
} >"$page"
echo "wrote $page"
