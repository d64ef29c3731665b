#!/usr/bin/python3
"""End-to-end test of "Open with": the real program on a virtual X display,
started with a picture file as the desktop starts it. The parent is asked
first: "Nie" adds nothing; "Tak" makes the picture into a page in the library
folder "Moje obrazki", on the canvas exactly as written there, ready to take
a fill. A second start, as when the file is opened again, hands it to the
running program and ends: the file is known, nothing is added or asked.
With the parent's option not to ask, a file opened becomes a page at once.

    e2e_open_with.py <barwiki executable> <Obrazki folder of the build>
"""

import os
import subprocess
import sys
import time

# The shared module is imported from the source tree, which stays as it is:
# no compiled copy of it is written there.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import LEFT_START, check, main, picture_file, poll, start  # noqa: E402


def test(workdir, sessions):
    exe, library = sys.argv[1], sys.argv[2]
    session = start(workdir, sessions, exe, library)
    # A parent's picture: a grey-edged house on an off-white JPEG, larger
    # than the canvas.
    picture = os.path.join(workdir, "domek z sieci.jpg")
    subprocess.run(["/usr/bin/convert", "-size", "1200x900", "xc:#f4f2ee", "-fill", "none",
                    "-stroke", "#202020", "-strokewidth", "9",
                    "-draw", "rectangle 300,400 900,800", "-draw", "polyline 300,400 600,120 900,400",
                    "-draw", "rectangle 520,560 680,800", "-quality", "70", picture],
                   check=True, timeout=30)

    page_path = os.path.join(workdir, "Obrazki", "Moje obrazki", "domek z sieci.png")
    session.start_program(picture)
    session.answer("Escape", "the question before adding")
    check(not os.path.exists(page_path), "a page written after \"Nie\"")
    session.stop_program_now()

    session.start_program(picture)
    session.answer("Return", "the question before adding")
    poll(lambda: os.path.isfile(page_path), "the page in Moje obrazki")
    page = picture_file(page_path)
    check((page.width, page.height) == (580, 400), f"the page is {page.width} x {page.height}")

    # The canvas shows the page, pixel for pixel.
    canvas = session.at(202, 96)
    shown = session.wait_until(
        lambda s: s.region(canvas[0], canvas[1], 580, 400) == page.region(0, 0, 580, 400),
        "the page on the canvas")
    check(all(pixel in ((0, 0, 0), (255, 255, 255))
              for pixel in (page.pixel(x, y) for y in range(0, 400, 5) for x in range(0, 580, 5))),
          "the page is not black and white")

    # Inside the house's wall, left of the door: a fill takes the left colour.
    point = None
    for y in range(200, 380, 4):
        for x in range(150, 260, 4):
            if all(shown.pixel(canvas[0] + x + dx, canvas[1] + y + dy) == (255, 255, 255)
                   for dx in (-6, 0, 6) for dy in (-6, 0, 6)):
                point = (canvas[0] + x, canvas[1] + y)
                break
        if point:
            break
    check(point, "no white wall on the canvas")
    session.click(point, 1)
    filled = session.wait_until(lambda s: s.pixel(*point) == LEFT_START, "the fill in the wall")
    # The fill stays inside the house: the sky above the roof is white.
    check(filled.pixel(canvas[0] + 20, canvas[1] + 20) == (255, 255, 255), "the fill ran out of the house")

    # Opened again: the second start hands the file over and ends at once.
    folder = os.path.dirname(page_path)
    again = subprocess.run([exe, picture], env=session.env, timeout=30,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    check(again.returncode == 0, f"the second start ended with {again.returncode}")
    check(session.program.poll() is None, "the running program ended")
    time.sleep(2)
    check(len(session.windows()) == 1, "a question or a second window after opening the file again")
    check(os.listdir(folder) == ["domek z sieci.png"], f"Moje obrazki holds {os.listdir(folder)}")

    # The parent's option not to ask: another picture becomes a page at once.
    session.stop_program_now()
    options = os.path.join(session.env["XDG_CONFIG_HOME"], "barwiki")
    os.makedirs(options, exist_ok=True)
    with open(os.path.join(options, "opcje.ini"), "w", encoding="utf-8") as f:
        f.write("[Barwiki]\npytaj_przed_dodaniem=nie\n")
    other = os.path.join(workdir, "drugi domek.jpg")
    subprocess.run(["/usr/bin/convert", picture, "-flop", other], check=True, timeout=30)
    session.start_program(other)
    poll(lambda: os.path.isfile(os.path.join(folder, "drugi domek.png")), "the page added without asking")
    check(len(session.windows()) == 1, "a question asked against the parent's option")


if __name__ == "__main__":
    sys.exit(main("end-to-end open with", "barwiki-e2e-open-", test))
