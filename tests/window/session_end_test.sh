#!/usr/bin/env bash
# The end of a desktop session, for real: zanthe runs as a client of the X
# session manager xsm, a search is started with real clicks, and the
# session is shut down from xsm's own window, both ways xsm offers:
# "Immediately" (the manager tells its clients to die) and "With
# Checkpoint" (it first asks them to save their work). Either way the
# program must end at once with status 0, without a question.
#
#   xvfb-run -a bash session_end_test.sh PATH/TO/zanthe
set -uo pipefail
binary=$1
failures=0
passes=0
work=$(mktemp -d)
trap 'kill "$xsm" 2>/dev/null; rm -rf "$work"' EXIT

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "PASS: $*"; passes=$((passes + 1)); }

# The session's only client: the program, with its exit status written
# where the test can read it.
cat >"$work/client" <<EOF
#!/bin/sh
QT_QPA_PLATFORM=xcb "$binary" 2>"$work/stderr"
echo \$? >"$work/status"
EOF
chmod +x "$work/client"

# The ids of the visible windows, one a line.
windows() { xdotool search --onlyvisible --name '' 2>/dev/null | sort; }
# The id of the first visible window whose name matches $1, waiting up to
# $2 seconds for it.
window_named() {
    for _ in $(seq $(($2 * 20))); do
        local id
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.05
    done
    return 1
}
geometry() { xdotool getwindowgeometry --shell "$1"; }  # sets X, Y, WIDTH, HEIGHT
# Whether the program has written its status within $1 seconds.
status_within() {
    for _ in $(seq $(($1 * 20))); do
        [ -s "$work/status" ] && return 0
        sleep 0.05
    done
    return 1
}

# $1: the entry of xsm's Shutdown menu, "checkpoint" or "immediately".
end_session_during_a_run() {
    local how=$1
    rm -rf "$work/home" "$work/status" "$work/stderr"
    mkdir "$work/home"
    echo "$work/client" >"$work/home/.xsmstartup"
    HOME=$work/home xsm >"$work/xsm.log" 2>&1 &
    xsm=$!
    local program manager
    if ! program=$(window_named "perfect magic" 20) || ! manager=$(window_named '^xsm: ' 10); then
        fail "$how: the session did not start the program ($(cat "$work/xsm.log"))"
        kill "$xsm" 2>/dev/null
        return
    fi
    sleep 0.5
    # A long run: U = 64 without reduction.
    xdotool mousemove --window "$program" 267 239 click 1  # Check3 off
    sleep 0.2
    xdotool mousemove --window "$program" 322 208 click 1  # start
    sleep 1

    # xsm's window, beside the program's: its Shutdown button is the lower
    # right of four; it opens a menu under itself while the button is held.
    xdotool windowmove "$manager" 600 0 windowraise "$manager"
    sleep 0.3
    eval "$(geometry "$manager")"
    local before menu
    before=$(windows)
    xdotool mousemove --window "$manager" $((WIDTH * 3 / 4)) $((HEIGHT * 3 / 4)) mousedown 1
    sleep 0.5
    menu=$(comm -13 <(echo "$before") <(windows) | head -n 1)
    if [ -z "$menu" ]; then
        xdotool mouseup 1
        fail "$how: xsm's Shutdown menu did not open"
        kill "$xsm" 2>/dev/null
        return
    fi
    eval "$(geometry "$menu")"
    # Two entries: "With Checkpoint" above "Immediately".
    local entry=$((HEIGHT / 4))
    [ "$how" = immediately ] && entry=$((HEIGHT * 3 / 4))
    xdotool mousemove $((X + WIDTH / 2)) $((Y + entry)) mouseup 1
    if [ "$how" = checkpoint ]; then
        # The checkpoint's dialog: a name for the saved session in the field
        # at its top right, then its Shutdown button, the first of the
        # bottom row.
        local dialog
        if dialog=$(window_named '^Shutdown$' 5); then
            eval "$(geometry "$dialog")"
            sleep 0.3
            xdotool windowfocus --sync "$dialog"
            xdotool mousemove --window "$dialog" $((WIDTH * 2 / 3)) 14 click 1
            xdotool type --delay 10 zanthe
            sleep 0.3
            xdotool mousemove --window "$dialog" 32 $((HEIGHT - 14))
            sleep 0.3
            xdotool mousedown 1
            sleep 0.1
            xdotool mouseup 1
        else
            fail "$how: xsm showed no Shutdown dialog"
        fi
    fi

    if status_within 5; then
        if [ "$(cat "$work/status")" = 0 ]; then
            pass "$how: the end of the session ends the program with status 0"
        else
            fail "$how: the program ended with status $(cat "$work/status"): $(cat "$work/stderr")"
        fi
    else
        local asked
        asked=$(xdotool search --onlyvisible --name "perfect magic|^zanthe$" 2>/dev/null | grep -vx "$program")
        fail "$how: the program is still there after the end of the session${asked:+, with a question open}"
        kill -KILL "$(xdotool getwindowpid "$program")" 2>/dev/null
    fi
    kill "$xsm" 2>/dev/null
    { wait "$xsm"; } 2>/dev/null  # xsm itself may crash once its last client is gone
}

end_session_during_a_run immediately
end_session_during_a_run checkpoint

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
