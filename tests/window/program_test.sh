#!/usr/bin/env bash
# Drives the real zanthe program under an X server with real input events
# (xdotool): the window keeps its size; Check3 toggles under Label16; a
# close forced by SIGTERM, idle and during a run, ends it at once with
# status 0; a short run from typed start values, paused at its first
# solution, lets that cube be copied with Ctrl+C from the question and the
# last one from the summary's context menu (read back from the X clipboard
# with xclip), and ends in the summary box and the restored window; a
# second start is refused; "stop" answered with the default button ends
# the program at once.
#
#   xvfb-run -a bash program_test.sh PATH/TO/zanthe PATH/TO/zanthe-search
set -uo pipefail
binary=$1
search=$2
failures=0
passes=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "PASS: $*"; passes=$((passes + 1)); }

px() { echo $((($1 + 7) / 15)); }
# Clicks the middle of a control given by Left, Top, Width, Height in twips.
click_control() {
    xdotool mousemove --window "$wid" $(($(px "$1") + $(px "$3") / 2)) $(($(px "$2") + $(px "$4") / 2)) click 1
    sleep 0.1
}
# Types into a box given in twips, replacing its text.
type_into() {
    click_control "$1" "$2" "$3" "$4"
    xdotool key ctrl+a
    xdotool type --delay 10 "$5"
}
# The colour of a pixel of the window's client area, as #RRGGBB.
colour_at() {
    import -window "$wid" -crop "1x1+$1+$2" -depth 8 txt:- | grep -o '#[0-9A-F]\{6\}' | head -n 1
}

start_program() {
    "$binary" 2>/dev/null &
    pid=$!
    wid=$(timeout 10 xdotool search --sync --onlyvisible --name "perfect magic" | head -n 1)
    sleep 0.3
}
# The id of a message box (title "zanthe") that is showing, waiting up to
# $1 seconds for it.
message_box() {
    local box
    for _ in $(seq $(($1 * 20))); do
        box=$(xdotool search --onlyvisible --name '^zanthe$' 2>/dev/null | head -n 1)
        if [ -n "$box" ]; then
            echo "$box"
            return 0
        fi
        sleep 0.05
    done
    return 1
}
press_in_box() {
    xdotool windowfocus --sync "$1" 2>/dev/null || true
    xdotool key "$2"
    sleep 0.3
}
# Whether the program has ended within $1 seconds with status 0.
ends_with_zero_within() {
    local deadline=$((SECONDS + $1 + 1))
    for _ in $(seq $(($1 * 20))); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.05
    done
    if kill -0 "$pid" 2>/dev/null; then
        kill -KILL "$pid"
        wait "$pid" 2>/dev/null
        return 1
    fi
    wait "$pid"
    local status=$?
    [ "$status" -eq 0 ] && [ "$SECONDS" -le "$deadline" ]
}

# Controls, in twips: Left Top Width Height.
TEXT2="3600 3000 480 285"
CHECK1="3880 3915 195 375"
CHECK2="7920 2880 255 255"
CHECK3="3880 3465 260 255"
COMMAND1="4440 2880 795 495"
COMMAND3="2160 4365 1455 375"
STOP_DURING_RUN="4440 3000 795 495"
text7() { echo $((120 + 480 * (($1 - 1) % 4))) $((2880 + 480 * (($1 - 1) / 4))) 480 480; }
LIGHT_CYAN="#C0FFFF"

# The frame cannot be resized: the smallest and the largest size the window
# allows are both its client area.
start_program
hints=$(xprop -id "$wid" WM_NORMAL_HINTS)
if grep -q "minimum size: 552 by 336" <<<"$hints" && grep -q "maximum size: 552 by 336" <<<"$hints"; then
    pass "the window keeps its size of 552 x 336"
else
    fail "size hints: $hints"
fi

# A click in the box of Check3, which overlaps Label16, toggles the switch.
check3_picture() { import -window "$wid" -crop 17x17+259+231 png:- | md5sum; }
ticked=$(check3_picture)
click_control $CHECK3
cleared=$(check3_picture)
click_control $CHECK3
if [ "$ticked" != "$cleared" ] && [ "$(check3_picture)" = "$ticked" ]; then
    pass "clicks in the box of Check3 clear and tick it"
else
    fail "Check3 does not toggle"
fi

# SIGTERM while idle.
kill -TERM "$pid"
if ends_with_zero_within 1; then pass "SIGTERM while idle ends the program with status 0"; else fail "SIGTERM while idle"; fi

# SIGTERM during a run: the complete count of U = 64 without reduction, a
# run of many seconds.
start_program
click_control $CHECK3
click_control $COMMAND1
sleep 0.5
if kill -0 "$pid" 2>/dev/null && ! message_box 0; then pass "the run goes on without a box"; else fail "the run"; fi
kill -TERM "$pid"
if ends_with_zero_within 1; then pass "SIGTERM during a run ends the program with status 0"; else fail "SIGTERM during a run"; fi

# The X clipboard's text; empty when no program holds it.
clipboard() { timeout 5 xclip -o -selection clipboard 2>/dev/null; }
# Solution $1 of zanthe-search's plain output for the same run.
solution_text() {
    "$search" -u 60 -s 32,36,4,4,4 | awk -v n="solution no.: $1" 'index($0, n) == 1 { on = 1 } on { print } on && $0 == "" { exit }'
}

# A short run: U = 60 from start values 32, 36, 4, 4, 4 finds three
# solutions; it stops at the first, and No lets it run on to the summary.
start_program
type_into $TEXT2 60
click_control $CHECK1
type_into $(text7 4) 32
type_into $(text7 11) 36
type_into $(text7 10) 4
type_into $(text7 14) 4
type_into $(text7 9) 4
click_control $CHECK2
click_control $COMMAND1
if box=$(message_box 10); then
    press_in_box "$box" ctrl+c
    if [ "$(clipboard)" = "$(solution_text 1)" ]; then
        pass "Ctrl+C at the question copies the first solution"
    else
        fail "clipboard at the question: '$(clipboard)'"
    fi
    press_in_box "$box" alt+n
else
    fail "no question at the first solution"
fi
if box=$(message_box 10); then
    pass "the run ends in the summary box"
    xdotool mousemove --window "$box" 40 20 click 3
    sleep 0.3
    xdotool key Down Return
    sleep 0.2
    if [ "$(clipboard)" = "$(solution_text 3)" ]; then
        pass "\"copy solution\" in the summary's context menu copies the last solution"
    else
        fail "clipboard at the summary: '$(clipboard)'"
    fi
    if [ "$(colour_at 150 300)" = "$LIGHT_CYAN" ]; then pass "\"default values\" is hidden while the summary is open"; else fail "hidden default values"; fi
    press_in_box "$box" Return
    if ! message_box 0 >/dev/null; then pass "Return closes the summary"; else fail "the summary stays open"; fi
    if [ "$(colour_at 150 300)" != "$LIGHT_CYAN" ]; then pass "\"default values\" is back after the summary"; else fail "restore"; fi
else
    fail "no summary box"
fi

# The marked boxes are empty now: the next start is refused at once.
click_control $COMMAND1
if box=$(message_box 2); then
    pass "a second start with empty marked boxes is refused with a message"
    press_in_box "$box" Return
else
    fail "second start"
fi

# "default values", a start, then "stop": Return takes the default, Yes.
# U = 96 without reduction keeps the run going far longer than the test.
type_into $TEXT2 96
click_control $CHECK3
click_control $COMMAND3
click_control $COMMAND1
sleep 0.3
if ! message_box 0 >/dev/null; then pass "the run from the default values goes on"; else fail "run from the default values"; fi
click_control $STOP_DURING_RUN
if box=$(message_box 2); then
    pass "\"stop\" asks"
    press_in_box "$box" Return
    if ends_with_zero_within 1; then pass "Yes to \"terminate program ?\" ends the program with status 0"; else fail "end after stop"; fi
else
    fail "\"stop\" did not ask"
    kill -KILL "$pid" 2>/dev/null
fi

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
