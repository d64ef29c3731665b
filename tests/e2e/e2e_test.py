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
import shutil
import subprocess
import sys
import tempfile
import time

ARTWORK = (800, 572)
LEFT_START = (153, 205, 255)      # the left colour at start-up
SWATCH_CELL_4 = (0, 0, 254)       # set 1, cell 4
BROWSER = (133, 49)               # browser corner on the artwork
FOLDER_TOPS = [39, 95, 151, 208, 263, 319, 375]


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


class Screen:
    """A screenshot as rows of RGB triplets, read through ImageMagick's PPM."""

    def __init__(self, ppm):
        # Header: "P6", width, height, maxval, each followed by one blank.
        fields, pos = [], 0
        while len(fields) < 4:
            while ppm[pos:pos + 1].isspace():
                pos += 1
            end = pos
            while not ppm[end:end + 1].isspace():
                end += 1
            fields.append(ppm[pos:end])
            pos = end
        check(fields[0] == b"P6" and fields[3] == b"255", "not an 8-bit binary PPM")
        self.width, self.height = int(fields[1]), int(fields[2])
        self.data = ppm[pos + 1:]

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.data[i:i + 3])

    def region(self, x, y, w, h):
        return [self.data[((y + j) * self.width + x) * 3:((y + j) * self.width + x + w) * 3]
                for j in range(h)]


class Session:
    def __init__(self, workdir):
        self.workdir = workdir
        self.env = dict(os.environ)
        self.env.update(HOME=workdir, XDG_CONFIG_HOME=os.path.join(workdir, "config"),
                        XDG_CACHE_HOME=os.path.join(workdir, "cache"),
                        XDG_RUNTIME_DIR=workdir, LANG="C.UTF-8")
        self.env.pop("QT_QPA_PLATFORM", None)
        self.xvfb = None
        self.program = None
        self.exe = os.path.join(workdir, "barwiki")

    def start_display(self):
        read_fd, write_fd = os.pipe()
        self.xvfb = subprocess.Popen(
            # -noreset: by default the server resets when its last client
            # leaves, and a program started again at that moment finds no
            # display and aborts.
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1280x800x24",
             "-nolisten", "tcp", "-noreset"], pass_fds=(write_fd,), stderr=subprocess.DEVNULL)
        os.close(write_fd)
        number = b""
        while not number.endswith(b"\n"):
            chunk = os.read(read_fd, 16)
            check(chunk, "Xvfb did not start")
            number += chunk
        os.close(read_fd)
        self.env["DISPLAY"] = ":" + number.decode().strip()

    def run(self, *args, **kw):
        return subprocess.run(list(args), env=self.env, check=True, capture_output=True,
                              timeout=30, **kw).stdout

    def start_program(self, *args):
        self.program = subprocess.Popen([self.exe, *args], env=self.env,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        window = None
        # Up to a minute: a first start on a busy machine can take a while.
        for _ in range(300):
            out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Barwiki 1.0$"],
                                 env=self.env, capture_output=True, text=True).stdout.split()
            if out:
                window = out[0]
                break
            time.sleep(0.2)
        check(window, "the main window did not appear")
        time.sleep(1.0)
        geometry = self.run("xdotool", "getwindowgeometry", "--shell", window).decode()
        values = dict(line.split("=") for line in geometry.split())
        self.origin = (int(values["X"]), int(values["Y"]))
        check((int(values["WIDTH"]), int(values["HEIGHT"])) == ARTWORK,
              f"main window is {values['WIDTH']} x {values['HEIGHT']}")

    def stop_program(self, timeout=10):
        if self.program:
            try:
                self.program.wait(timeout=timeout)
            finally:
                if self.program.poll() is None:
                    self.program.kill()
                    self.program.wait()
                self.program = None

    def stop(self):
        if self.program:
            self.program.kill()
            self.program.wait()
        if self.xvfb:
            self.xvfb.terminate()
            self.xvfb.wait()

    def screen(self):
        return Screen(self.run("/usr/bin/import", "-window", "root", "-depth", "8", "ppm:-"))

    def at(self, x, y):
        """Artwork coordinates to screen coordinates."""
        return self.origin[0] + x, self.origin[1] + y

    def in_browser(self, x, y):
        return self.at(BROWSER[0] + x, BROWSER[1] + y)

    def click(self, point, button=1):
        self.run("xdotool", "mousemove", str(point[0]), str(point[1]), "click", str(button))

    def alt_click(self, point):
        # A press that follows an earlier press on the same spot within the
        # double-click time (Qt's default is 400 ms) arrives as a double
        # click, which does not open the icon chooser: let that time pass.
        time.sleep(0.6)
        self.run("xdotool", "mousemove", str(point[0]), str(point[1]), "keydown", "alt",
                 "mousedown", "1", "mouseup", "1", "keyup", "alt")

    def wait_until(self, predicate, what, timeout=15.0):
        deadline = time.time() + timeout
        while time.time() < deadline:
            screen = self.screen()
            if predicate(screen):
                return screen
            time.sleep(0.2)
        raise Failure("timed out waiting for " + what)

    def wait_for_change(self, box, before, what):
        x, y, w, h = box
        return self.wait_until(lambda s: s.region(x, y, w, h) != before.region(x, y, w, h), what)


def white_spot(screen, canvas, margin=6):
    """A point of the canvas whose whole neighbourhood is still white."""
    cx, cy = canvas
    for y in range(cy + 20, cy + 380, 7):
        for x in range(cx + 20, cx + 560, 7):
            if all(screen.pixel(x + dx, y + dy) == (255, 255, 255)
                   for dx in range(-margin, margin + 1, 2) for dy in range(-margin, margin + 1, 2)):
                return x, y
    raise Failure("no white region on the canvas")


def clipboard_image(session):
    png = session.run("xclip", "-selection", "clipboard", "-t", "image/png", "-o")
    check(png.startswith(b"\x89PNG"), "the clipboard holds no PNG picture")
    return Screen(subprocess.run(["/usr/bin/convert", "png:-", "-depth", "8", "ppm:-"], input=png, check=True,
                                 capture_output=True, timeout=30).stdout)


def main():
    exe, library = sys.argv[1], sys.argv[2]
    workdir = tempfile.mkdtemp(prefix="barwiki-e2e-")
    session = Session(workdir)
    try:
        shutil.copy2(exe, os.path.join(workdir, "barwiki"))
        shutil.copytree(library, os.path.join(workdir, "Obrazki"))
        folders = sorted(os.listdir(os.path.join(workdir, "Obrazki")))
        session.start_display()
        session.start_program()
        canvas = session.at(202, 96)
        canvas_box = (canvas[0], canvas[1], 580, 400)
        browser_box = session.in_browser(0, 0) + (607, 458)

        # Open the browser, then the folder with the most pictures.
        counts = {}
        for name in folders:
            counts[name] = len([f for f in os.listdir(os.path.join(workdir, "Obrazki", name))
                                if f.lower().endswith((".png", ".gif", ".bmp"))])
        before = session.screen()
        session.click(session.at(43, 104))
        before = session.wait_for_change(browser_box, before, "the browser to open")
        # The folders are listed in natural order; find the first with more than nine pictures.
        listed = sorted(folders, key=lambda n: n.casefold())
        number = next(i for i, n in enumerate(listed[:7]) if counts[n] > 9) + 1
        field = session.in_browser(85, 45) + (490, 330)
        session.click(session.in_browser(34, FOLDER_TOPS[number - 1] + 22))
        before = session.wait_for_change(field, before, "the first page of thumbnails")
        time.sleep(1.0)
        before = session.screen()

        # Page forward and choose the first thumbnail of the second page.
        session.click(session.in_browser(536 + 14, 386 + 14))
        page2 = session.wait_for_change(field, before, "the second page")
        time.sleep(1.0)
        session.click(session.in_browser(85 + 3 + 75, 45 + 3 + 50))
        shown = session.wait_for_change(canvas_box, page2, "the chosen picture on the canvas")
        time.sleep(0.5)
        shown = session.screen()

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
        time.sleep(0.5)
        clip = clipboard_image(session)
        check(clip.width >= 580 and clip.height >= 400, f"clipboard picture {clip.width} x {clip.height}")
        check(clip.pixel(left_point[0] - canvas[0], left_point[1] - canvas[1]) == LEFT_START,
              "the clipboard picture lacks the fill")

        # Alt + left on the first folder button opens the icon chooser; pick icon 24.
        before = session.screen()
        session.click(session.at(43, 104))
        before = session.wait_for_change(browser_box, before, "the browser to open again")
        time.sleep(0.5)
        before = session.screen()
        session.alt_click(session.in_browser(34, 39 + 22))
        chooser = session.in_browser(77, 39)
        sheet = session.wait_for_change(chooser + (352, 132), before, "the icon chooser")
        time.sleep(0.3)
        sheet = session.screen()
        icon24 = sheet.region(chooser[0] + 7 * 44, chooser[1] + 2 * 44, 44, 44)
        session.click((chooser[0] + 330, chooser[1] + 110))
        ico = os.path.join(workdir, "Obrazki", listed[0], "Ico.dat")
        deadline = time.time() + 10
        while time.time() < deadline and open(ico, "rb").read() != b"24\r\n":
            time.sleep(0.2)
        check(open(ico, "rb").read() == b"24\r\n", "Ico.dat does not hold 24")

        # Close the browser and end the program with the close hotspot.
        session.click(session.in_browser(88 + 14, 384 + 14))
        time.sleep(0.5)
        session.click(session.at(779 + 6, 6 + 6))
        session.stop_program()
        settings = os.path.join(workdir, "config", "NovApp", "Barwiki", "Barwiki.ini")
        check(os.path.getsize(settings) == 28, "the settings file was not written")

        # After a restart the first folder shows icon 24.
        session.start_program()
        before = session.screen()
        session.click(session.at(43, 104))
        session.wait_for_change(session.in_browser(0, 0) + (607, 458), before, "the browser after restart")
        time.sleep(0.5)
        after = session.screen()
        button = session.in_browser(12, 39)
        check(after.region(button[0], button[1], 44, 44) == icon24,
              "the first folder button does not show icon 24 after the restart")
        print("end-to-end: all steps passed")
        return 0
    except Failure as failure:
        try:
            shot = os.path.join(tempfile.gettempdir(), "barwiki-e2e-failure.png")
            session.run("/usr/bin/import", "-window", "root", shot)
            print("screenshot of the failure:", shot)
        except Exception:
            pass
        print("end-to-end FAILED:", failure)
        try:
            last = session.screen()
            print("pixels:", {name: last.pixel(*p) for name, p in
                              (("left", locals().get("left_point")), ("right", locals().get("right_point"))) if p})
        except Exception:
            pass
        return 1
    finally:
        session.stop()
        shutil.rmtree(workdir, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
