#!/usr/bin/env bash
# Draws the classes per bound of a census on a log scale:
#   bash tools/census_plot.sh CENSUS.json OUT.png
# CENSUS.json is the output of `zanthe-search ... --census --json`; the plot
# shows, for each bound m, all cubes that need exactly m, their line classes
# and their classes under every map of the cubes. It needs gnuplot: when
# gnuplot is missing, it offers to install Debian's package gnuplot-nox with
# apt-get (asking first, on a terminal), or says what to run.
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: bash tools/census_plot.sh CENSUS.json OUT.png" >&2; exit 2; }
census=$1
out=$2

if ! command -v gnuplot >/dev/null; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo "
    install="${sudo}apt-get update && ${sudo}apt-get install --no-install-recommends gnuplot-nox"
    echo "census_plot.sh: the plot needs gnuplot, which Debian's package gnuplot-nox installs." >&2
    answer=n
    if [ -t 0 ]; then read -r -p "Install gnuplot-nox now ($install)? [y/N] " answer || answer=n; fi
    if [[ $answer != [yY]* ]]; then
        echo "census_plot.sh: install it with: $install" >&2
        exit 1
    fi
    ${sudo}apt-get update -qq
    DEBIAN_FRONTEND=noninteractive ${sudo}apt-get install -y -qq --no-install-recommends gnuplot-nox
fi

line=$(grep -m1 '^{"census": ' "$census") || { echo "no census line in $census" >&2; exit 1; }
upper=$(sed -E 's/.*"upperBound": ([0-9]+).*/\1/' <<<"$line")
data=$(mktemp)
trap 'rm -f "$data"' EXIT
# One row per bound that has cubes: bound, line classes, cubes, classes.
grep -oE '\{"bound": [0-9]+, "solutions": [0-9]+, "cubes": [0-9]+, "classes": [0-9]+, "symmetricClasses": [0-9]+, "allClasses": [0-9]+' <<<"$line" |
    sed -E 's/.*"bound": ([0-9]+), "solutions": [0-9]+, "cubes": ([0-9]+), "classes": ([0-9]+), "symmetricClasses": [0-9]+, "allClasses": ([0-9]+)/\1 \3 \2 \4/' |
    awk '$2 > 0' >"$data"
[ -s "$data" ] || { echo "the census of $census has no cubes to plot" >&2; exit 1; }

gnuplot <<EOF
set terminal pngcairo size 800,500 font "DejaVu Sans,11"
set output "$out"
set title "Perfect 4x4x4 cubes with 52 distinct entries (census of U = $upper)"
set xlabel "bound m (entries in 65 - m ... m)"
set ylabel "number, log scale"
set logscale y
set format y "10^{%L}"
set xtics 1
set key top left
set grid ytics
plot "$data" using 1:3 with linespoints pt 7 title "cubes", \
     "$data" using 1:2 with linespoints pt 5 title "line classes (384 transformations of the lines)", \
     "$data" using 1:4 with linespoints pt 9 title "classes (3,072 maps of the cubes)"
EOF
echo "wrote $out"
