#!/usr/bin/env bash
# zanthe started where no display can be opened says so in one line on
# stderr, points to zanthe-search and ends with status 1; with Qt's
# offscreen platform named on purpose it starts as usual. --help and
# --version answer in the terminal without any display.
#
#   bash no_display_test.sh PATH/TO/zanthe
set -uo pipefail
binary=$1
failures=0
passes=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "PASS: $*"; passes=$((passes + 1)); }

expected="zanthe: the window needs a graphical display; zanthe-search runs the same search in a terminal."

# What each case leaves of the environment that names a display.
cases=(
    "nothing named|-u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM"
    "an X display that does not exist|-u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=:4711"
    "X named as the platform, no display|-u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb"
    "Wayland named as the platform, no compositor|-u DISPLAY QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=zanthe-none"
)
for c in "${cases[@]}"; do
    what=${c%%|*}
    read -ra settings <<<"${c#*|}"
    timeout 20 env "${settings[@]}" "$binary" >"$work/out" 2>"$work/err"
    status=$?
    if [ "$status" -eq 1 ] && [ ! -s "$work/out" ] && [ "$(cat "$work/err")" = "$expected" ]; then
        pass "$what: status 1 and the one line"
    else
        fail "$what: status $status, stdout '$(cat "$work/out")', stderr '$(cat "$work/err")'"
    fi
done

# The command line, with no display at all: what is printed where, and the
# status. Each case: arguments | status | stdout | stderr, the outputs as
# bash patterns over their whole text.
command_lines=(
    "--help|0|Usage: *zanthe \[options\]*zanthe-search*-v, --version*|"
    "-h|0|Usage: *zanthe \[options\]*-h, --help*|"
    "--version|0|zanthe [0-9]*.[0-9]*.[0-9]*|"
    "-v|0|zanthe [0-9]*.[0-9]*.[0-9]*|"
    "--hepl|1||zanthe: Unknown option 'hepl'."
    "cube.json|1||zanthe: unexpected argument 'cube.json'; the window takes only --help and --version"
    "-session 1a2b|1||$expected"
)
for c in "${command_lines[@]}"; do
    IFS='|' read -r arguments want_status want_out want_err <<<"$c"
    read -ra words <<<"$arguments"
    timeout 20 env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$binary" "${words[@]}" >"$work/out" 2>"$work/err"
    status=$?
    out=$(cat "$work/out")
    err=$(cat "$work/err")
    # shellcheck disable=SC2053 # the expected outputs are patterns
    if [ "$status" -eq "$want_status" ] && [[ $out == $want_out ]] && [[ $err == $want_err ]]; then
        pass "zanthe $arguments: status $status"
    else
        fail "zanthe $arguments: status $status, stdout '$out', stderr '$err'"
    fi
done

# The offscreen platform, named on purpose, opens the window: the program
# runs until SIGTERM ends it with status 0.
env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen "$binary" >"$work/out" 2>"$work/err" &
pid=$!
sleep 1
if kill -0 "$pid" 2>/dev/null; then
    kill -TERM "$pid"
    wait "$pid"
    status=$?
    if [ "$status" -eq 0 ] && ! grep -qF "$expected" "$work/err"; then
        pass "offscreen: the window starts"
    else
        fail "offscreen: status $status after SIGTERM, stderr '$(cat "$work/err")'"
    fi
else
    wait "$pid"
    fail "offscreen: ended at once with status $?, stderr '$(cat "$work/err")'"
fi

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
