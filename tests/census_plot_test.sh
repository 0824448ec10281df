#!/usr/bin/env bash
# tools/census_plot.sh on the census of U = 60: the rows it hands gnuplot,
# whatever the file's JSON spacing, also under the field names of older
# files; the refusal of a file that holds no JSON census, before gnuplot is
# asked for; and a real plot where gnuplot is installed.  Usage: census_plot_test.sh ZANTHE_SEARCH CENSUS_PLOT_SH
set -euo pipefail
search=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
plot=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

"$search" -u 60 --no-reduce --census -q --json -o census.json
jq . census.json >indented.json
jq -c . census.json >compact.json
# The names of older files: "classes" the line classes, "allClasses" the classes.
jq -c 'if has("census") then .census.bounds |= map({bound, solutions, cubes, classes: .lineClasses,
        symmetricClasses: .symmetricLineClasses, allClasses: .classes,
        allSymmetricClasses: .symmetricClasses, stabilisers: .lineStabilisers, leaderDigest}) else . end' \
    census.json >old-names.json
"$search" -u 60 --no-reduce --census -q -o table.txt

# A stand-in for gnuplot that keeps the rows of the plot and notes its call.
mkdir bin
cat >bin/gnuplot <<'EOF'
#!/usr/bin/env bash
data=$(sed -n 's/^plot "\([^"]*\)".*/\1/p')
cp "$data" "$GNUPLOT_ROWS"
EOF
chmod +x bin/gnuplot

# bound, line classes, cubes, classes of the rows 58 to 60
expected=$'58 288 110592 36\n59 792 304128 99\n60 2080 798720 260'
failures=0
for file in census.json indented.json compact.json old-names.json; do
    rm -f rows
    if ! GNUPLOT_ROWS=$work/rows PATH="$work/bin:$PATH" bash "$plot" "$file" out.png >/dev/null; then
        echo "FAIL: $file was not plotted" >&2
        failures=$((failures + 1))
    elif [ "$(tr -s ' \t' ' ' <rows)" != "$expected" ]; then
        echo "FAIL: the rows plotted from $file:" >&2
        cat rows >&2
        failures=$((failures + 1))
    fi
done

rm -f rows
status=0
GNUPLOT_ROWS=$work/rows PATH="$work/bin:$PATH" bash "$plot" table.txt out.png 2>refusal || status=$?
if [ "$status" -ne 1 ] || ! grep -q 'table.txt holds no census' refusal || [ -e rows ]; then
    echo "FAIL: the plain table was not refused before gnuplot (status $status):" >&2
    cat refusal >&2
    failures=$((failures + 1))
fi

if command -v gnuplot >/dev/null; then
    bash "$plot" indented.json real.png >/dev/null
    if [ "$(head -c 8 real.png | od -An -tx1 | tr -d ' ')" != 89504e470d0a1a0a ]; then
        echo "FAIL: gnuplot wrote no PNG" >&2
        failures=$((failures + 1))
    fi
else
    echo "gnuplot is not installed: the real plot is not drawn"
fi
[ "$failures" -eq 0 ] || exit 1
echo "census plot: the rows of 3 spacings and of the older names, the refusal and the plot"
