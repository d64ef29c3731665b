#!/usr/bin/python3
"""End-to-end test of the keyboard alone: the real program on a virtual X
display opens a picture through the browser and colours a region of it with
key presses only (Tab, Enter, the arrows), no mouse.

    e2e_keyboard.py <barwiki executable> <Obrazki folder of the build>
"""

import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import CANVAS, LEFT_START, check, main, start  # noqa: E402

CROSSHAIR_START = (290, 200)  # the canvas pixel the crosshair starts on
STEP, LONG_STEP = 5, 40       # an arrow key, and with Shift
# Tab presses from the browser's pictogram (the first control) to the canvas.
TABS_TO_CANVAS = 14


def keys(session, *names):
    session.run("xdotool", "key", "--delay", "60", *names)


def white_on_grid(screen, canvas):
    """A canvas pixel the crosshair can reach, white all round, away from
    where the crosshair is drawn now."""
    cx, cy = canvas
    for dy in range(-180, 181, STEP):
        for dx in range(-270, 271, STEP):
            if abs(dx) < 30 and abs(dy) < 30:
                continue
            x, y = CROSSHAIR_START[0] + dx, CROSSHAIR_START[1] + dy
            if not (8 <= x < CANVAS[0] - 8 and 8 <= y < CANVAS[1] - 8):
                continue
            if all(screen.pixel(cx + x + ddx, cy + y + ddy) == (255, 255, 255)
                   for ddx in range(-6, 7, 2) for ddy in range(-6, 7, 2)):
                return x, y
    check(False, "no white region the crosshair can reach")


def arrows(delta, less, more):
    """The arrow presses that move the crosshair by delta pixels."""
    name = more if delta > 0 else less
    steps = abs(delta)
    presses = ["shift+" + name] * (steps // LONG_STEP)
    presses += [name] * ((steps % LONG_STEP) // STEP)
    return presses


def test(workdir, sessions):
    exe, library = sys.argv[1], sys.argv[2]
    session = start(workdir, sessions, exe, library)
    session.start_program()
    window = session.run("xdotool", "search", "--onlyvisible", "--name", "^Barwiki 1.0$").split()[0]
    # The window gets the keyboard (there is no window manager to give it).
    session.run("xdotool", "windowfocus", "--sync", window)
    canvas_before = session.screen().region(*session.canvas_box())

    # Tab to the browser's pictogram, Enter: the browser opens on the first
    # folder's button; Enter opens the folder, the arrow goes to the first
    # thumbnail, Enter opens its picture and closes the browser.
    keys(session, "Tab", "Return")
    session.wait_windows(2, "the browser")
    session.wait_settled(session.browser_box(), "the browser")
    keys(session, "Return")
    session.wait_thumbnails(1, "the first folder's thumbnails")
    keys(session, "Right", "Return")
    session.wait_windows(1, "the browser to close on the chosen picture")
    session.wait_for_change(session.canvas_box(), _Canvas(canvas_before), "the picture")
    print("picture opened with the keyboard")

    # Tab on to the canvas; the crosshair shows at its start.
    keys(session, *["Tab"] * TABS_TO_CANVAS)
    screen = session.wait_settled(session.canvas_box(), "the crosshair")
    spot = white_on_grid(screen, session.canvas())
    presses = arrows(spot[0] - CROSSHAIR_START[0], "Left", "Right")
    presses += arrows(spot[1] - CROSSHAIR_START[1], "Up", "Down")
    keys(session, *presses, "Return")
    on_screen = (session.canvas()[0] + spot[0], session.canvas()[1] + spot[1])
    session.wait_until(lambda s: s.pixel(*on_screen) == LEFT_START, "the region filled by Enter")
    print(f"region at {spot} of the canvas filled with the keyboard")


class _Canvas:
    """The canvas as it was, for waiting until it changes."""

    def __init__(self, region):
        self._region = region

    def region(self, *box):
        return self._region


if __name__ == "__main__":
    sys.exit(main("e2e_keyboard", "barwiki-e2e-keyboard-", test))
