#!/usr/bin/python3
"""End-to-end test of a prompt end on SIGTERM: the real program on a virtual
X display ends within two seconds whatever is open (the error box of a file
it was started with, that box closed, the browser, the about window, a long
document being made into pages), and a picture coloured before the signal
is kept in "Moje prace". Of the document's pages, only whole ones are left,
and no temporary file; the first is on the canvas while the others are
still being made.

    e2e_termination.py <barwiki executable> <Obrazki folder of the build>
"""

import os
import signal
import subprocess
import sys
import time

# The shared module is imported from the source tree, which stays as it is:
# no compiled copy of it is written there.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import LEFT_START, check, drawing_pdf, main, picture_file, poll, start, white_spot  # noqa: E402

# A PDF document without a single page: opened with the program, it gives
# an error box during the start.
EMPTY_PDF = (b"%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n"
             b"2 0 obj<</Type/Pages/Kids[]/Count 0>>endobj\n"
             b"trailer<</Root 1 0 R>>\n%%EOF\n")

LIMIT = 2.0  # seconds from the signal to the end of the program


def ends_on_sigterm(session, state):
    started = time.monotonic()
    session.program.send_signal(signal.SIGTERM)
    try:
        session.program.wait(timeout=LIMIT)
    except subprocess.TimeoutExpired:
        session.program.kill()
        session.program.wait()
        session.program = None
        check(False, f"{state}: still running {LIMIT} s after SIGTERM")
    took = time.monotonic() - started
    print(f"{state}: ended {took:.2f} s after SIGTERM, status {session.program.returncode}")
    session.program = None


def test(workdir, sessions):
    exe, library = sys.argv[1], sys.argv[2]
    session = start(workdir, sessions, exe, library)
    empty = os.path.join(workdir, "pusty.pdf")
    with open(empty, "wb") as out:
        out.write(EMPTY_PDF)

    # The error box of the start, open; then the same with the box closed.
    for close_box in (False, True):
        session.start_program(empty)
        session.wait_windows(2, "the error box of the start")
        if close_box:
            session.run("xdotool", "key", "Return")
            session.wait_windows(1, "the error box to close")
            state = "error box closed"
        else:
            state = "error box open"
        ends_on_sigterm(session, state)

    # A picture coloured (a sample page, opened with the program), then the
    # browser open (the folder pictogram).
    sample = os.path.join(workdir, "Obrazki", "Bajki", "zamek.png")
    session.start_program(sample)
    spot = white_spot(session.screen(), session.canvas())
    session.click(spot, 1)
    session.wait_until(lambda s: s.pixel(*spot) == LEFT_START, "the fill")
    session.click(session.at(43, 104), 1)
    session.wait_windows(2, "the browser")
    ends_on_sigterm(session, "browser open")
    works = os.path.join(workdir, "Obrazki", "Moje prace")
    check(os.path.isdir(works) and os.listdir(works), "the coloured picture was not kept")

    # A long document being made into pages: the first is on the canvas
    # while the others are still coming, and the signal ends the work.
    document = os.path.join(workdir, "sześćdziesiąt stron.pdf")
    drawing_pdf(document, workdir, 60)
    pages = os.path.join(workdir, "Obrazki", "Moje obrazki")
    session.start_program(document)
    session.answer("Return", "the question before adding")
    canvas = session.canvas()
    first = os.path.join(pages, "sześćdziesiąt stron 1.png")
    poll(lambda: os.path.isfile(first), "the first page", timeout=30.0)
    page = picture_file(first)
    session.wait_until(lambda s: s.region(canvas[0], canvas[1], 580, 400) == page.region(0, 0, 580, 400),
                       "the first page on the canvas")
    written = len(os.listdir(pages))
    check(written < 60, f"all {written} pages were made before the first was shown")
    ends_on_sigterm(session, "a document being made into pages")
    left = sorted(os.listdir(pages))
    check(all(name.startswith("sześćdziesiąt stron ") and name.endswith(".png") for name in left),
          f"other files left among the pages: {left}")
    for name in left:
        kept = picture_file(os.path.join(pages, name))
        check((kept.width, kept.height) == (580, 400), f"{name} is not a whole page")
    print(f"{len(left)} of 60 pages made before the signal")

    # The about window (the question mark in the title band).
    session.start_program()
    session.click(session.at(751, 12), 1)
    session.wait_windows(2, "the about window")
    ends_on_sigterm(session, "about window open")


if __name__ == "__main__":
    sys.exit(main("e2e_termination", "barwiki-e2e-termination-", test))
