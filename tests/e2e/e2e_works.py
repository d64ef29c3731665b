#!/usr/bin/python3
"""End-to-end test of the child's works: the real program on a virtual X
display, driven with real mouse events (xdotool).

    e2e_works.py <barwiki executable> <Obrazki folder of the build>

Colours a picture, kills the program with SIGKILL once the work is kept
(within a few seconds), starts it again, finds the work in the browser's
"Moje prace" folder, reopens it and compares the pixels; colours more, ends with the close hotspot and checks that
the same file holds the new state. Last, a fill followed at once by SIGTERM,
as at log-out: the program ends in order and the fill is in the work.
"""

import os
import signal
import sys

# The shared module is imported from the source tree, which stays as it is:
# no compiled copy of it is written there.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import (CANVAS, FOLDER_TOPS, LEFT_START, Failure, check, main, pictures,  # noqa: E402
                     picture_file, poll, start, white_spot)

WORKS = "Moje prace"
# The program keeps a work within two seconds of a change; the test allows
# a little more.
KEPT_WITHIN = 3.5


def decode_png(path):
    return picture_file("png:" + path)


PROGRAMS_OWN = ("Moje obrazki", "Moje prace")


def folders(library):
    """The library's folders in the browser's order: the parent's folders,
    then the program's own ones."""
    names = sorted((f for f in os.listdir(library) if os.path.isdir(os.path.join(library, f))
                    and not f.startswith(".")), key=str.casefold)
    return ([f for f in names if f not in PROGRAMS_OWN]
            + [f for f in names if f in PROGRAMS_OWN])


def choose(session, folder_number, count):
    """Opens the browser, presses a folder button (of a folder with count
    pictures) and the first thumbnail."""
    before = session.screen()
    session.click(session.at(43, 104))
    session.wait_for_change(session.browser_box(), before, "the browser to open")
    before = session.wait_settled(session.browser_box(), "the browser")
    session.click(session.in_browser(34, FOLDER_TOPS[folder_number - 1] + 22))
    session.wait_for_change(session.thumbnail_field(), before, "the folder's thumbnails")
    page = session.wait_thumbnails(min(count, 9), "the folder's thumbnails")
    session.click(session.in_browser(85 + 3 + 75, 45 + 3 + 50))
    session.wait_for_change(session.canvas_box(), page, "the chosen picture on the canvas")
    return session.wait_settled(session.canvas_box(), "the chosen picture")


def canvas_rows(screen, canvas):
    return screen.region(canvas[0], canvas[1], CANVAS[0], CANVAS[1])


def test(workdir, sessions):
    exe, library = sys.argv[1], sys.argv[2]
    session = start(workdir, sessions, exe, library)
    root = os.path.join(workdir, "Obrazki")
    works = os.path.join(root, WORKS)
    first_folder = folders(root)[0]
    picture = pictures(os.path.join(root, first_folder))[0]
    name = os.path.splitext(picture)[0] + ".png"
    session.start_program()
    canvas = session.canvas()

    # Colour the first picture of the first folder, then kill the program
    # once the work is kept, without any chance to save on the way out.
    shown = choose(session, 1, len(pictures(os.path.join(root, first_folder))))
    point = white_spot(shown, canvas)
    session.click(point, 1)
    coloured = session.wait_until(lambda s: s.pixel(*point) == LEFT_START, "the fill")
    check(not os.path.exists(works), "a work was saved before the child coloured anything")
    try:
        poll(lambda: os.path.isfile(os.path.join(works, name)), "the work to be kept",
             timeout=KEPT_WITHIN)
    except Failure:
        pass
    session.program.send_signal(signal.SIGKILL)
    session.program.wait()
    session.program = None

    check(os.path.isdir(works) and os.listdir(works) == [name],
          f"the works folder holds {os.listdir(works) if os.path.isdir(works) else None}, not {name}")
    saved = decode_png(os.path.join(works, name))
    check(saved.width >= CANVAS[0] and saved.height >= CANVAS[1],
          f"the work is {saved.width} x {saved.height}")
    check(saved.region(0, 0, *CANVAS) == canvas_rows(coloured, canvas),
          "the saved work differs from the coloured canvas")

    # Started again: the works folder is one of the browser's folders; its
    # work comes back with the same pixels.
    session.start_program()
    listed = folders(root)
    number = listed.index(WORKS) + 1
    check(number <= 7, f"the works folder is folder {number}, past the last button")
    reopened = choose(session, number, 1)
    check(canvas_rows(reopened, canvas) == canvas_rows(coloured, canvas),
          "the reopened work differs from what was coloured")

    # Coloured more and closed with the close hotspot: the same file holds
    # the new state, and no copy was made.
    more = white_spot(reopened, canvas)
    session.click(more, 1)
    session.wait_until(lambda s: s.pixel(*more) == LEFT_START, "the second fill")
    session.click(session.at(779 + 6, 6 + 6))
    session.stop_program()
    check(os.listdir(works) == [name], f"after the close the works folder holds {os.listdir(works)}")
    final = decode_png(os.path.join(works, name))
    check(final.pixel(more[0] - canvas[0], more[1] - canvas[1]) == LEFT_START,
          "the second fill is not in the work")
    check(final.pixel(point[0] - canvas[0], point[1] - canvas[1]) == LEFT_START,
          "the first fill is gone from the work")

    # Log-out: a fill, then SIGTERM long before the two seconds are up.
    session.start_program()
    reopened = choose(session, number, 1)
    last = white_spot(reopened, canvas)
    session.click(last, 1)
    session.wait_until(lambda s: s.pixel(*last) == LEFT_START, "the third fill")
    session.program.send_signal(signal.SIGTERM)
    session.stop_program()
    check(os.listdir(works) == [name], f"after SIGTERM the works folder holds {os.listdir(works)}")
    check(decode_png(os.path.join(works, name)).pixel(last[0] - canvas[0], last[1] - canvas[1])
          == LEFT_START, "the fill made just before SIGTERM is not in the work")


if __name__ == "__main__":
    sys.exit(main("end-to-end works", "barwiki-e2e-works-", test))
