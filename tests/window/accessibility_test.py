#!/usr/bin/python3
"""What a screen reader hears of the real program, through the accessibility
bus (AT-SPI), in a real X session with a D-Bus session bus.

A run from real clicks and keys (xdotool): U = 60 from the start values 32,
36, 4, 4, 4, stopping at the next solution. The window writes its solution
display at the pace of the screen, so a screen reader learns of each cube
where the run stops at it: while each of the three questions is open, the 64
cells of the solution display must say which cell they are and the values of
that solution of zanthe-search's same run, the bus must have been told of
each cell that changed since the cube before, the working display must say
the values of its outer cells, and the question must be read as it stands.
Yes at the first two questions stops again at the next solution; No at the
third lets the run go on to its summary, which is read as it stands over the
third solution. After the summary is closed every cell says that it is
empty.

    xvfb-run -a dbus-run-session -- /usr/bin/python3 accessibility_test.py ZANTHE ZANTHE_SEARCH
"""

import json
import os
import re
import signal
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

zanthe, zanthe_search = sys.argv[1], sys.argv[2]
passes = 0
failures = 0


def check(ok, what, detail=""):
    global passes, failures
    if ok:
        passes += 1
        print(f"PASS: {what}")
    else:
        failures += 1
        print(f"FAIL: {what}{': ' + detail if detail else ''}")
    return ok


def handle_events():
    """Delivers the accessibility events that have come in."""
    context = GLib.MainContext.default()
    while context.iteration(False):
        pass


def wait_for(what, probe, seconds):
    """probe() until it returns something true, or None after `seconds`."""
    deadline = time.monotonic() + seconds
    while True:
        handle_events()
        try:
            result = probe()
        except (GLib.Error, RuntimeError):
            result = None
        if result:
            return result
        if time.monotonic() > deadline:
            print(f"gave up waiting for {what} after {seconds} s")
            return None
        time.sleep(0.1)


def display_ready():
    return subprocess.run(["xdpyinfo"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0


def enable_accessibility():
    """Sets the flag that a screen reader sets on the desktop: the bus is
    started on demand, and programs then connect to it."""
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    bus.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
                  GLib.Variant("(ssv)", ("org.a11y.Status", "IsEnabled", GLib.Variant("b", True))),
                  None, Gio.DBusCallFlags.NONE, 5000, None)
    return True


if not wait_for("the X display", display_ready, 20) or not wait_for("the accessibility bus",
                                                                     enable_accessibility, 20):
    print("0 passed, 1 failed")
    sys.exit(1)

import pyatspi  # noqa: E402  (connects to the accessibility bus once it is there)

# The names announced as changed, as a screen reader is told of them: what
# the control says when the event is handled.
announced = []


def note_name_change(event):
    announced.append(event.source.name)


pyatspi.Registry.registerEventListener(note_name_change, "object:property-change:accessible-name")

# The solutions zanthe-search finds for the same run, with the repeated
# cells filled in.
driver = subprocess.run([zanthe_search, "-u", "60", "-s", "32,36,4,4,4", "--json"], capture_output=True,
                        text=True, check=True)
solutions = [json.loads(line) for line in driver.stdout.splitlines() if line.startswith('{"solution"')]
assert len(solutions) == 3, driver.stdout

program = subprocess.Popen([zanthe], env=dict(os.environ, QT_QPA_PLATFORM="xcb"), stderr=subprocess.PIPE,
                           text=True)


def application():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == "zanthe":
            return app
    return None


def windows():
    app = application()
    return [w for w in app] if app is not None else []


def main_window():
    return next((w for w in windows() if "perfect magic" in (w.name or "")), None)


def children(window):
    return [c for c in window if c is not None]


def descendants(accessible):
    for c in children(accessible):
        yield c
        yield from descendants(c)


def cells(role):
    """The cells of one grid by their names, "c01: 52": cell -> what it says."""
    said = {}
    window = main_window()
    for c in children(window) if window is not None else []:
        m = re.fullmatch(r"(c\d\d): (.*)", c.name or "")
        if m and c.getRoleName() == role:
            said[m.group(1)] = m.group(2)
    return said


def solution_cells():
    said = cells("label")
    return said if len(said) == 64 else None


def text_of(accessible):
    text = accessible.queryText()
    return text.getText(0, text.characterCount)


def message_box(prompt):
    """The message box "zanthe" that reads `prompt`, with what it reads."""
    for w in windows():
        if w.name != "zanthe":
            continue
        labels = [c.name for c in children(w) if c.getRoleName() == "label" and c.name]
        if prompt in labels:
            return w
    return None


def cell_name(k):
    return f"c{k:02d}"


def expect_solution(said, solution, when):
    wanted = {cell_name(k): str(v) for k, v in enumerate(solution["cells"], start=1)}
    wrong = {c: (said.get(c), wanted[c]) for c in wanted if said.get(c) != wanted[c]}
    check(not wrong, f"{when}: the 64 cells say the values of solution {solution['solution']}",
          f"(said, wanted) {wrong}")
    print(f"  read back: {' '.join(said.get(cell_name(k), '?') for k in range(1, 65))}")


def expect_announced(names, when):
    """Every one of `names` has been announced as a change of name."""
    handle_events()
    missing = [n for n in names if n not in announced]
    check(not missing, f"{when}: the accessibility bus was told of each change", f"not told {missing}")
    announced.clear()


def px(twips):
    return (twips + 7) // 15


def click(wid, left, top, width, height):
    subprocess.run(["xdotool", "mousemove", "--window", wid, str(px(left) + px(width) // 2),
                    str(px(top) + px(height) // 2), "click", "1"], check=True)
    time.sleep(0.1)


def type_into(wid, box, text):
    click(wid, *box)
    subprocess.run(["xdotool", "key", "ctrl+a"], check=True)
    subprocess.run(["xdotool", "type", "--delay", "10", text], check=True)


def press(key):
    subprocess.run(["xdotool", "key", key], check=True)
    time.sleep(0.2)


def text7(k):
    return 120 + 480 * ((k - 1) % 4), 2880 + 480 * ((k - 1) // 4), 480, 480


try:
    before = wait_for("the window on the accessibility bus", solution_cells, 30)
    if check(before is not None, "the program's window is on the accessibility bus"):
        check(set(before.values()) == {"empty"}, "before a run every cell of the solution says it is empty",
              str(before))
        first_layer = cells("text")
        check(len(first_layer) == 16 and set(first_layer.values()) == {"empty"},
              "the 16 cells of the first layer say they are empty", str(first_layer))
        wid = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "perfect magic"],
                             capture_output=True, text=True, timeout=20).stdout.split()[0]
        time.sleep(0.3)

        type_into(wid, (3600, 3000, 480, 285), "60")  # Text2
        click(wid, 3880, 3915, 195, 375)  # Check1
        for k, value in zip((4, 11, 10, 14, 9), ("32", "36", "4", "4", "4")):
            type_into(wid, text7(k), value)
        typed = cells("text")
        check(all(typed.get(cell_name(k)) == v for k, v in ((4, "32"), (11, "36"), (10, "4"), (9, "4"))),
              "typed start values are said by their cells", str(typed))
        click(wid, 7920, 2880, 255, 255)  # Check2: stop at next solution
        click(wid, 4440, 2880, 795, 495)  # start

        # The run stops at each of its solutions; a screen reader learns
        # each cube while its question is open.
        prompt = "continue stop at next solution ?"
        for i, solution in enumerate(solutions):
            number = i + 1
            wanted_cells = {cell_name(k): str(v) for k, v in enumerate(solution["cells"], start=1)}
            question = wait_for(f"the question at solution {number}",
                                lambda: message_box(prompt) if cells("label") == wanted_cells else None, 20)
            if not check(question is not None, f'at solution {number} the question "{prompt}" is read as it '
                         "stands over that solution"):
                break
            buttons = [c.name for c in descendants(question) if c.getRoleName() == "push button"]
            check(buttons == ["Yes", "No", "Cancel"], "the question offers Yes, No and Cancel", str(buttons))
            when = f"at the question of solution {number}"
            said = cells("label")
            expect_solution(said, solution, when)
            before = solutions[i - 1]["cells"] if i > 0 else None
            expect_announced([f"{cell_name(k)}: {v}" for k, v in enumerate(solution["cells"], start=1)
                              if before is None or v != before[k - 1]], when)
            working = cells("text")
            wanted = {cell_name(k): str(solution["cells"][k - 1]) for k in (4, 11, 10, 14)} | {"c09": "empty"}
            check(all(working.get(c) == v for c, v in wanted.items()),
                  f"{when}: the working display says c04, c11, c10 and c14 of the solution, c09 empty",
                  str(working))
            bound = next((c for c in children(main_window()) if c.name == "smallest upper bound"), None)
            check(bound is not None and text_of(bound) == str(solution["smallestUpperBound"]),
                  f"{when}: the smallest upper bound reads the solution's bound")
            # Yes stops at the next solution too; No at the last lets the
            # run go on without stopping.
            press("alt+y" if number < len(solutions) else "alt+n")

        summary_text = "computation terminated\n3 solutions were found."
        summary = wait_for("the summary", lambda: message_box(summary_text), 20)
        if check(summary is not None, "the summary is read as it stands: " + repr(summary_text)):
            expect_solution(cells("label"), solutions[-1], "at the summary")
            press("Return")
        after = wait_for("the emptied cells", lambda: set(cells("label").values()) == {"empty"}, 10)
        check(after is not None, "after the summary every cell says that it is empty", str(cells("label")))
        expect_announced([f"{cell_name(k)}: empty" for k in range(1, 65)], "after the summary")
        check(set(cells("text").values()) == {"empty"}, "and so does every cell of the first layer")
finally:
    program.send_signal(signal.SIGTERM)
    try:
        check(program.wait(10) == 0, "SIGTERM ends the program with status 0")
    except subprocess.TimeoutExpired:
        program.kill()
        check(False, "SIGTERM ends the program")
    errors = program.stderr.read()
    if errors.strip():
        print("zanthe's stderr:\n" + errors)

print(f"{passes} passed, {failures} failed")
sys.exit(1 if failures else 0)
