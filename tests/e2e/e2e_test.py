#!/usr/bin/python3
"""End-to-end test: starts the real program on a virtual X display, drives it
with real mouse and key events (xdotool) and reads the screen and the
clipboard back.

    e2e_test.py <barwiki executable> <Obrazki folder of the build>

The program and a copy of the picture library run from a temporary folder, with
their own configuration folder, so the build tree and the user's settings stay
untouched.
"""

import os
import subprocess
import sys

# The shared module is imported from the source tree, which stays as it is:
# no compiled copy of it is written there.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import (FOLDER_TOPS, LEFT_START, SWATCH_CELL_4, Failure, Screen, check,  # noqa: E402
                     main, pictures, poll, start, white_spot)

PAGE = 9                          # thumbnails on a page


def clipboard_image(session):
    """The clipboard's picture, once the program offers one."""
    def png():
        done = subprocess.run(["xclip", "-selection", "clipboard", "-t", "image/png", "-o"],
                              env=session.env, capture_output=True, timeout=30)
        return done.stdout if done.returncode == 0 and done.stdout else None
    data = poll(png, "a picture on the clipboard")
    check(data.startswith(b"\x89PNG"), "the clipboard holds no PNG picture")
    return Screen(subprocess.run(["/usr/bin/convert", "png:-", "-depth", "8", "ppm:-"], input=data,
                                 check=True, capture_output=True, timeout=30).stdout)


def test(workdir, sessions):
    exe, library = sys.argv[1], sys.argv[2]
    session = start(workdir, sessions, exe, library)
    folders = sorted(os.listdir(os.path.join(workdir, "Obrazki")))
    session.start_program()
    canvas = session.canvas()
    canvas_box = session.canvas_box()
    browser_box = session.browser_box()
    field = session.thumbnail_field()
    left_point = right_point = None
    try:
        # Open the browser, then the folder with the most pictures.
        counts = {name: len(pictures(os.path.join(workdir, "Obrazki", name))) for name in folders}
        before = session.screen()
        session.click(session.at(43, 104))
        before = session.wait_for_change(browser_box, before, "the browser to open")
        # The folders are listed in natural order; find the first with more than nine pictures.
        listed = sorted(folders, key=lambda n: n.casefold())
        number = next(i for i, n in enumerate(listed[:7]) if counts[n] > PAGE) + 1
        session.click(session.in_browser(34, FOLDER_TOPS[number - 1] + 22))
        session.wait_for_change(field, before, "the first page of thumbnails")
        before = session.wait_thumbnails(PAGE, "the first page of thumbnails")

        # Page forward and choose the first thumbnail of the second page.
        session.click(session.in_browser(536 + 14, 386 + 14))
        session.wait_for_change(field, before, "the second page")
        page2 = session.wait_thumbnails(min(counts[listed[number - 1]], 2 * PAGE), "the second page")
        session.click(session.in_browser(85 + 3 + 75, 45 + 3 + 50))
        session.wait_for_change(canvas_box, page2, "the chosen picture on the canvas")
        shown = session.wait_settled(canvas_box, "the chosen picture")

        # The thumbnails of both pages are kept in the user's cache folder.
        kept = os.path.join(workdir, "cache", "Barwiki", "miniatury")
        entries = [f for f in os.listdir(kept) if f.endswith(".miniatura")] if os.path.isdir(kept) else []
        check(len(entries) >= 10, f"{len(entries)} thumbnails kept in {kept}")

        # Left press on a white region: it takes the left colour.
        left_point = white_spot(shown, canvas)
        session.click(left_point, 1)
        filled = session.wait_until(lambda s: s.pixel(*left_point) == LEFT_START,
                                    f"the left fill at {left_point}")

        # Pick a colour for the right button, then right-press another region.
        session.click(session.at(86 + 75, 293 + 10), 3)
        right_point = white_spot(filled, canvas)  # white, so not the left region
        session.click(right_point, 3)
        session.wait_until(lambda s: s.pixel(*right_point) == SWATCH_CELL_4, "the right fill")

        # Undo takes back the right fill only.
        session.click(session.at(139 + 16, 88 + 16))
        undone = session.wait_until(lambda s: s.pixel(*right_point) == (255, 255, 255), "the undo")
        check(undone.pixel(*left_point) == LEFT_START, "undo changed the left fill")

        # Copy: the clipboard holds the canvas with the left fill.
        session.click(session.at(86 + 16, 89 + 16))
        clip = clipboard_image(session)
        check(clip.width >= 580 and clip.height >= 400, f"clipboard picture {clip.width} x {clip.height}")
        check(clip.pixel(left_point[0] - canvas[0], left_point[1] - canvas[1]) == LEFT_START,
              "the clipboard picture lacks the fill")

        # Alt + left on the first folder button opens the icon chooser; pick icon 24.
        before = session.screen()
        session.click(session.at(43, 104))
        session.wait_for_change(browser_box, before, "the browser to open again")
        before = session.wait_settled(browser_box, "the browser")
        session.alt_click(session.in_browser(34, 39 + 22))
        chooser = session.in_browser(77, 39)
        session.wait_for_change(chooser + (352, 132), before, "the icon chooser")
        sheet = session.wait_settled(chooser + (352, 132), "the icon chooser")
        icon24 = sheet.region(chooser[0] + 7 * 44, chooser[1] + 2 * 44, 44, 44)
        session.click((chooser[0] + 330, chooser[1] + 110))
        ico = os.path.join(workdir, "Obrazki", listed[0], "Ico.dat")

        def holds_24():
            with open(ico, "rb") as f:
                return f.read() == b"24\r\n"
        try:
            poll(holds_24, "Ico.dat", timeout=10)
        except Failure:
            pass
        check(holds_24(), "Ico.dat does not hold 24")

        # Close the browser and end the program with the close hotspot.
        session.click(session.in_browser(88 + 14, 384 + 14))
        session.wait_windows(1, "the browser to close")
        session.click(session.at(779 + 6, 6 + 6))
        session.stop_program()
        settings = os.path.join(workdir, "config", "NovApp", "Barwiki", "Barwiki.ini")
        check(os.path.getsize(settings) == 28, "the settings file was not written")

        # After a restart the first folder shows icon 24.
        session.start_program()
        before = session.screen()
        session.click(session.at(43, 104))
        session.wait_for_change(session.browser_box(), before, "the browser after restart")
        after = session.wait_settled(session.browser_box(), "the browser after restart")
        button = session.in_browser(12, 39)
        check(after.region(button[0], button[1], 44, 44) == icon24,
              "the first folder button does not show icon 24 after the restart")
    except Failure:
        try:
            last = session.screen()
            print("pixels:", {name: last.pixel(*p) for name, p in
                              (("left", left_point), ("right", right_point)) if p})
        except Exception:
            pass
        raise


if __name__ == "__main__":
    sys.exit(main("end-to-end", "barwiki-e2e-", test))
