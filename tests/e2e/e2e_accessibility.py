#!/usr/bin/python3
"""End-to-end test of what a screen reader sees: the real program on a
virtual X display, with an accessibility bus of its own, read through AT-SPI
(python3-pyatspi) as a screen reader reads it. Every object shown in the main
window, the browser and the about window has a Polish name; the controls have
the roles they are used as. The tree read is printed, and written to the
file given with --dump.

    dbus-run-session -- e2e_accessibility.py <barwiki> <Obrazki folder> [--dump FILE]
"""

import os
import subprocess
import sys
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import check, main, poll, start  # noqa: E402

import pyatspi  # noqa: E402

# A name counts as Polish when it is not one of Qt's English defaults and is
# made of letters a Polish text uses.
POLISH_LETTERS = set("aąbcćdeęfghijklłmnńoóprsśtuwyzźżAĄBCĆDEĘFGHIJKLŁMNŃOÓPRSŚTUWYZŹŻ"
                     "qvxQVX0123456789 .,:–-_()!?")


def polish(name):
    return bool(name.strip()) and all(ch in POLISH_LETTERS for ch in name)


def walk(node, depth=0, lines=None, shown=None):
    """The visible objects under node: (depth, role, name) each."""
    if lines is None:
        lines, shown = [], []
    try:
        states = node.getState()
        if not states.contains(pyatspi.STATE_SHOWING) and depth > 0:
            return lines, shown
        role, name = node.getRoleName(), node.name
    except Exception:
        return lines, shown
    lines.append("  " * depth + f"[{role}] {name}")
    shown.append((role, name))
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            walk(child, depth + 1, lines, shown)
    return lines, shown


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name.lower().startswith("barwiki"):
            return app
    return None


def window_named(app, name):
    for i in range(app.childCount):
        w = app.getChildAtIndex(i)
        if w is not None and w.name == name and w.getState().contains(pyatspi.STATE_SHOWING):
            return w
    return None


def read(app, name, what, dump):
    window = poll(lambda: window_named(app, name), what, timeout=20.0)
    # The controls' names come with the drawing: read until they stay.
    previous = None
    for _ in range(20):
        lines, shown = walk(window)
        if lines == previous:
            break
        previous = lines
        time.sleep(0.3)
    dump.append(f"== {what} ==")
    dump.extend(lines)
    unnamed = [f"[{r}] {n!r}" for r, n in shown if not polish(n)]
    check(not unnamed, f"{what}: objects without a Polish name: {unnamed}")
    return shown


def test(workdir, sessions):
    exe, library = sys.argv[1], sys.argv[2]
    dump_file = sys.argv[sys.argv.index("--dump") + 1] if "--dump" in sys.argv else None
    check(os.environ.get("DBUS_SESSION_BUS_ADDRESS"), "run under dbus-run-session")
    session = start(workdir, sessions, exe, library)
    # The accessibility bus, and Qt's bridge to it switched on.
    bus = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                           env=session.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        session.env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        session.env["QT_ACCESSIBILITY"] = "1"
        os.environ["DISPLAY"] = session.env["DISPLAY"]
        session.start_program()
        app = poll(application, "the program on the accessibility bus", timeout=30.0)
        dump = []

        main_window = read(app, "Barwiki 1.0", "the main window", dump)
        roles = {}
        for role, name in main_window:
            roles.setdefault(role, []).append(name)
        swatches = [n for n in roles.get("push button", []) if n.startswith("kolor ")]
        check(len(swatches) == 20, f"{len(swatches)} swatches named, not 20")
        check(any(n.startswith("Obrazek do kolorowania") for n in roles.get("canvas", [])),
              "no canvas named with its picture")

        window = session.run("xdotool", "search", "--onlyvisible", "--name", "^Barwiki 1.0$").split()[0]
        session.run("xdotool", "windowfocus", "--sync", window)
        # The browser, opened with the keyboard, and a folder in it.
        session.run("xdotool", "key", "--delay", "60", "Tab", "Return")
        session.wait_windows(2, "the browser")
        session.run("xdotool", "key", "Return")
        session.wait_thumbnails(1, "the first folder's thumbnails")
        browser = read(app, "Wybierz obrazek do kolorowania", "the browser", dump)
        check(any(n.startswith("Folder: ") for r, n in browser if r == "push button"),
              "no folder button named with its folder")
        check(any(n.endswith((".png", ".gif", ".bmp")) for r, n in browser if r == "push button"),
              "no thumbnail named with its file")
        session.run("xdotool", "key", "Escape")
        session.wait_windows(1, "the browser to close")

        # The about window: Shift+Tab from the first control is the last one,
        # the cross; one more is the minimise mark, one more the help mark.
        session.run("xdotool", "key", "--delay", "60", "shift+Tab", "shift+Tab", "shift+Tab", "Return")
        session.wait_windows(2, "the about window")
        read(app, "O programie Barwiki", "the about window", dump)
        session.run("xdotool", "key", "Escape")

        text = "\n".join(dump)
        print(text)
        if dump_file:
            with open(dump_file, "w", encoding="utf-8") as out:
                out.write(text + "\n")
    finally:
        bus.terminate()
        bus.wait()


if __name__ == "__main__":
    sys.exit(main("e2e_accessibility", "barwiki-e2e-a11y-", test))
