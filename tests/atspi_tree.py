#!/usr/bin/python3
"""atspi_tree.py --pid PID [--damaged]

Looks at a running score-query from outside, through the AT-SPI registry, the
way a screen reader does: finds the program and its window, walks the tree,
drives it through Action and EditableText, and prints one PASS or FAIL line per
check and a closing 'N passed, M failed' line. Exit 0 only if nothing failed.
With --damaged, the program's payload is missing or damaged: it must show
one alert, captioned with the window's caption and saying so, and no window,
and the alert's button is pressed.
"""
import argparse
import sys
import time
import traceback
import warnings

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

# Atspi 2.46 marks get_action_name deprecated but has nothing to replace it.
warnings.simplefilter("ignore", DeprecationWarning)

CAPTION = "2024年霁县教育系统部分学校公开招聘教师笔试成绩查询软件"
HEADING = "2024年霁县教育系统部分学校公开招聘教师笔试成绩"
PANEL = "软件使用说明"
PANEL_TEXT_START = "软件使用说明："
PROMPT = "身份证号或准考证号错误，请重新输入！"
DAMAGED = "本程序文件不完整或已损坏，请重新下载。"
ENTRY_ROLES = ("text", "entry")

passed = 0
failed = 0


def check(ok, what, detail=""):
    global passed, failed
    if ok:
        passed += 1
        print("PASS: " + what)
    else:
        failed += 1
        print("FAIL: " + what + (" -- " + detail if detail else ""))
    sys.stdout.flush()
    return ok


def poll(probe, seconds):
    """probe() until it returns something truthy or the time is up.

    Objects come and go while the program works, so a D-Bus error in one
    round only means 'not yet'."""
    deadline = time.monotonic() + seconds
    while True:
        try:
            got = probe()
        except GLib.Error:
            got = None
        if got or time.monotonic() >= deadline:
            return got
        time.sleep(0.1)


def fresh(a):
    # libatspi caches names, states and children; a poll must see the program
    # as it is now, not as it was when first asked.
    a.clear_cache()
    return a


def children(a):
    return [c for c in (a.get_child_at_index(i) for i in range(a.get_child_count())) if c]


def walk(a, depth=0, out=None):
    out = [] if out is None else out
    out.append((depth, a))
    if depth < 12 and len(out) < 500:
        for c in children(a):
            walk(c, depth + 1, out)
    return out


def showing(a):
    return a.get_state_set().contains(Atspi.StateType.SHOWING)


def text_of(a):
    if "Text" not in a.get_interfaces():
        return None
    return Atspi.Text.get_text(a, 0, Atspi.Text.get_character_count(a))


def describe(a):
    line = "%s %r" % (a.get_role_name(), a.get_name())
    t = text_of(a)
    if t:
        line += " text=%r" % t
    if not showing(a):
        line += " (not showing)"
    return line


def find(nodes, name, roles):
    for _, a in nodes:
        if a.get_name() == name and a.get_role_name() in roles:
            return a
    return None


def press(a):
    """Runs the action named 'Press', as a screen reader's 'activate' does."""
    if "Action" not in a.get_interfaces():
        return False
    for i in range(Atspi.Action.get_n_actions(a)):
        if Atspi.Action.get_action_name(a, i) == "Press":
            return Atspi.Action.do_action(a, i)
    return False


def top_level(app, name=None, role=None):
    for w in children(fresh(app)):
        if (name is None or w.get_name() == name) and (role is None or w.get_role_name() == role):
            return w
    return None


def said_in(a):
    """Every name, description and text inside a window, with its tree printed."""
    inside = walk(fresh(a))
    print("INFO: tree of the %s:" % a.get_role_name())
    for depth, n in inside:
        print("INFO:   " + "  " * depth + describe(n))
    said = [n.get_name() for _, n in inside] + [n.get_description() for _, n in inside]
    return inside, said + [t for t in (text_of(n) for _, n in inside) if t]


def damaged(app, wait):
    alert = poll(lambda: top_level(app, role="alert"), wait)
    if not check(alert is not None, "an alert window appears at start",
                 "top-level windows: %r" % [describe(w) for w in children(fresh(app))]):
        return finish()
    check(alert.get_name() == CAPTION, "the alert is captioned " + CAPTION, alert.get_name())
    inside, said = said_in(alert)
    check(any(DAMAGED in s for s in said), "the alert says " + DAMAGED, "it says: %r" % said)
    others = [describe(w) for w in children(fresh(app)) if w.get_role_name() != "alert"]
    check(not others, "no other window is made", "also: %r" % others)
    ok = next((a for _, a in inside if a.get_role_name() == "push button"), None)
    check(ok is not None and press(ok), "the alert's button takes the Press action")
    return finish()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--pid", type=int, required=True)
    parser.add_argument("--wait", type=float, default=30.0, help="seconds for each bounded wait")
    parser.add_argument("--damaged", action="store_true")
    args = parser.parse_args()

    Atspi.init()
    # A loaded machine running several of these at once answers slowly.
    Atspi.set_timeout(10000, 30000)

    def registered():
        desktop = fresh(Atspi.get_desktop(0))
        for app in children(desktop):
            if app.get_process_id() == args.pid:
                return app
        return None

    app = poll(registered, args.wait)
    if not check(app is not None, "the program is registered on the accessibility bus",
                 "no application with pid %d under the desktop" % args.pid):
        return finish()
    if args.damaged:
        return damaged(app, args.wait)

    frame = poll(lambda: (lambda w: w if w and showing(w) else None)(top_level(app, CAPTION)),
                 args.wait)
    names = [w.get_name() for w in children(fresh(app))]
    if not check(frame is not None, "a showing top-level window is named " + CAPTION,
                 "top-level names: %r" % names):
        return finish()
    print("INFO: main window role: " + frame.get_role_name())

    # The window may be mapped a moment before its controls say so.
    def controls_up():
        tree = walk(fresh(frame))
        first = find(tree, "身份证号", ENTRY_ROLES)
        return tree if first and showing(first) else None

    nodes = poll(controls_up, args.wait) or walk(fresh(frame))
    print("INFO: tree of the main window:")
    for depth, a in nodes:
        print("INFO:   " + "  " * depth + describe(a))

    entries = {}
    for name in ("身份证号", "准考证号"):
        e = find(nodes, name, ENTRY_ROLES)
        entries[name] = e
        check(e is not None and showing(e) and "EditableText" in e.get_interfaces(),
              "a showing editable %s/%s object is named %s" % (*ENTRY_ROLES, name))
    buttons = {}
    for name in ("确定", PANEL):
        b = find(nodes, name, ("push button",))
        buttons[name] = b
        check(b is not None and showing(b), "a showing push button is named " + name)
    heading = find(nodes, HEADING, ("label",))
    check(heading is not None and showing(heading), "a showing label reads " + HEADING)
    again = find(nodes, "继续查询", ("push button",))
    check(again is not None and not showing(again),
          "继续查询 is in the tree but not showing before a query")

    # The instructions panel, opened as a screen-reader user would.
    if buttons[PANEL] is not None:
        check(press(buttons[PANEL]), "the Press action on %s is accepted" % PANEL)

        def panel_open():
            w = top_level(app, PANEL)
            return w if w and showing(w) else None

        panel = poll(panel_open, args.wait)
        if check(panel is not None, "the %s window is showing after Press" % PANEL,
                 "top-level windows: %r" % [describe(w) for w in children(fresh(app))]):
            texts = [a.get_name() for _, a in walk(fresh(panel)) if a.get_role_name() == "label"]
            check(any(t.startswith(PANEL_TEXT_START) for t in texts),
                  "the panel holds a label beginning " + PANEL_TEXT_START, "labels: %r" % texts)

    # A wrong pair typed through EditableText, then 确定: the not-found alert.
    if all(entries.values()) and buttons["确定"] is not None:
        typed = {"身份证号": "1", "准考证号": "2"}
        for name, value in typed.items():
            Atspi.EditableText.set_text_contents(entries[name], value)
        got = {n: poll(lambda n=n: text_of(fresh(entries[n])) == typed[n], 5) for n in typed}
        check(all(got.values()), "both boxes read back what was set through EditableText",
              "read back: %r" % {n: text_of(entries[n]) for n in typed})
        check(press(buttons["确定"]), "the Press action on 确定 is accepted")

        alert = poll(lambda: top_level(app, role="alert"), args.wait)
        if check(alert is not None, "an alert window appears after 确定 with a wrong pair",
                 "top-level windows: %r" % [describe(w) for w in children(fresh(app))]):
            inside, said = said_in(alert)
            check(any(PROMPT in s for s in said), "the alert says " + PROMPT, "it says: %r" % said)

            ok = next((a for _, a in inside if a.get_role_name() == "push button"), None)
            check(ok is not None and press(ok), "the alert's button takes the Press action")
            gone = poll(lambda: top_level(app, role="alert") is None, args.wait)
            check(gone, "the alert closes after its button is pressed")
            cleared = poll(lambda: all(text_of(fresh(entries[n])) == "" for n in typed), args.wait)
            check(cleared, "both boxes are empty again after the alert",
                  "read back: %r" % {n: text_of(entries[n]) for n in typed})

    return finish()


def finish():
    print("%d passed, %d failed" % (passed, failed))
    return 0 if failed == 0 and passed > 0 else 1


if __name__ == "__main__":
    try:
        sys.exit(main())
    except Exception as e:  # noqa: BLE001
        # Say where it broke (a program that stopped answering, mostly) and
        # still give the count.
        traceback.print_exc()
        check(False, "the check ran to its end", repr(e))
        sys.exit(finish())
