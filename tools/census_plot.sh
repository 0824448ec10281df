#!/usr/bin/env bash
# Draws the cubes, line classes and classes per bound of a census on a log
# scale:
#   bash tools/census_plot.sh CENSUS.json OUT.png
# CENSUS.json is what `zanthe-search ... --census --json` or the merge of
# census shards writes, in any JSON spacing. The census is read with jq and
# drawn with gnuplot; when one of them is missing, the script offers to
# install Debian's package (jq, gnuplot-nox) with apt-get, asking first on a
# terminal, or says what to run. The file is checked before gnuplot is
# asked for.
set -euo pipefail
usage="usage: bash tools/census_plot.sh CENSUS.json OUT.png"
[ $# -eq 2 ] || { echo "$usage" >&2; exit 2; }
census=$1
out=$2

fail() {
    echo "census_plot.sh: $*" >&2
    exit 1
}

# Offers to install Debian's package when the program is missing.
need() {  # program, package, what it is needed for
    local program=$1 package=$2 what=$3 sudo="" install answer=n
    command -v "$program" >/dev/null && return
    [ "$(id -u)" -eq 0 ] || sudo="sudo "
    install="${sudo}apt-get update && ${sudo}apt-get install --no-install-recommends $package"
    echo "census_plot.sh: $what needs $program, which Debian's package $package installs." >&2
    if [ -t 0 ]; then read -r -p "Install $package now ($install)? [y/N] " answer || answer=n; fi
    [[ $answer == [yY]* ]] || fail "install it with: $install"
    ${sudo}apt-get update -qq
    DEBIAN_FRONTEND=noninteractive ${sudo}apt-get install -y -qq --no-install-recommends "$package"
}

need jq jq "reading the census"
[ -r "$census" ] && [ ! -d "$census" ] || fail "cannot read $census"
# The first census object of the file: a line with its upper bound and the
# number of transformations of the lines and of all maps, then one line per
# bound that has cubes: bound, line classes, cubes, classes.
jq_program='
    first(inputs | select(type == "object" and has("census")) | .census)
    | def number: if type == "number" then . else error("a census field is not a number") end;
      ([.upperBound, .transformations.lines, .transformations.all] | map(number) | @tsv),
      (.bounds[]
       # Older files name the line classes "classes" and the classes "allClasses".
       | (if has("allClasses") then [.bound, .classes, .cubes, .allClasses]
          else [.bound, .lineClasses, .cubes, .classes] end)
       | map(number) | select(.[2] > 0) | @tsv)'
if ! table=$(jq -n -r "$jq_program" "$census" 2>&1); then
    fail "$census holds no census that can be read (jq: ${table#jq: }); write it with zanthe-search ... --census --json"
fi
[ -n "$table" ] || fail "$census holds no census line; write it with zanthe-search ... --census --json"
read -r upper lines all <<<"${table%%$'\n'*}"
rows=$(tail -n +2 <<<"$table")
[ -n "$rows" ] || fail "the census of $census has no cubes to plot"

need gnuplot gnuplot-nox "drawing the plot"
data=$(mktemp)
trap 'rm -f "$data"' EXIT
printf '%s\n' "$rows" >"$data"
# A label on every bound up to 20 bounds, on every second or further one
# beyond, so that the labels do not run into each other.
xstep=$((($(wc -l <"$data") + 19) / 20))
gnuplot <<EOF
set terminal pngcairo size 800,500 font "DejaVu Sans,11"
set output "$out"
set title "Perfect 4x4x4 cubes with 52 distinct entries (census of U = $upper)"
set xlabel "bound m (entries in 65 - m ... m)"
set ylabel "number, log scale"
set logscale y
set format y "10^{%L}"
set xtics $xstep
set mxtics $xstep
set key bottom right
set grid ytics
plot "$data" using 1:3 with linespoints pt 7 title "cubes", \
     "$data" using 1:2 with linespoints pt 5 title "line classes ($lines transformations of the lines)", \
     "$data" using 1:4 with linespoints pt 9 title "classes ($all maps of the cubes)"
EOF
echo "wrote $out"
