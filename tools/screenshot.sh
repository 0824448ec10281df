#!/usr/bin/env bash
# Takes a screenshot of zanthe's window under Xvfb.
#
#   bash tools/screenshot.sh [OUT.png [STEPS]]
#
# OUT.png defaults to screenshots/form1.png. STEPS, if given, is a shell
# snippet run before the picture is taken, with the window's id in $wid
# (for example: 'xdotool mousemove --window $wid 315 280 click 1; sleep 1').
# The program is taken from build/app/zanthe unless ZANTHE_BINARY names
# another one.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath -m "${1:-$root/screenshots/form1.png}")
steps=${2:-}
binary=${ZANTHE_BINARY:-$root/build/app/zanthe}
mkdir -p "$(dirname "$out")"

xvfb-run -a -s "-screen 0 800x600x24" bash -c '
    set -euo pipefail
    binary=$1 out=$2 steps=$3
    "$binary" &
    pid=$!
    trap "kill $pid 2>/dev/null || true" EXIT
    wid=$(xdotool search --sync --onlyvisible --name "perfect magic" | head -n 1)
    sleep 0.5
    eval "$steps"
    import -window root "$out"
' screenshot "$binary" "$out" "$steps"
echo "$out"
