"""What every end-to-end test of the real program does: a virtual X display
of its own, the program started there with a home of its own, its window
found, the screen read back, mouse and keys sent with xdotool, and on a
failure a screenshot kept in a temporary folder of the test's own.

Waits are for a condition (a window, a file, a pixel, a part of the screen
that has stopped changing), each with a time limit, never for a fixed time.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time
import zlib

SCREEN = (1280, 800)
ARTWORK = (800, 572)
LEFT_START = (153, 205, 255)      # the left colour at start-up
SWATCH_CELL_4 = (0, 0, 254)       # set 1, cell 4
BROWSER = (133, 49)               # browser corner on the artwork
BROWSER_SIZE = (607, 458)
FOLDER_TOPS = [39, 95, 151, 208, 263, 319, 375]
CANVAS_AT = (202, 96)             # canvas corner on the artwork
CANVAS = (580, 400)
THUMBNAIL_FIELD = (85, 45, 490, 330)   # in the browser
PICTURES = (".png", ".gif", ".bmp")
# Qt's double-click time is 400 ms: a press on the spot of an earlier press
# sooner than this arrives as a double click.
DOUBLE_CLICK_GAP = 0.6


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def poll(condition, what, timeout=15.0, interval=0.1):
    """Calls condition until it returns something true, and returns that."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise Failure("timed out waiting for " + what)
        time.sleep(interval)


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


def picture_file(path):
    """A picture file (PNG, JPEG...) read as a Screen, through ImageMagick."""
    return Screen(subprocess.run(["/usr/bin/convert", path, "-depth", "8", "ppm:-"], check=True,
                                 capture_output=True, timeout=30).stdout)


def pictures(folder):
    """The picture files of a library folder, in the program's order."""
    return sorted((f for f in os.listdir(folder) if f.lower().endswith(PICTURES)), key=str.casefold)


def white_spot(screen, canvas, margin=6):
    """A point of the canvas whose whole neighbourhood is still white."""
    cx, cy = canvas
    for y in range(cy + 20, cy + 380, 7):
        for x in range(cx + 20, cx + 560, 7):
            if all(screen.pixel(x + dx, y + dy) == (255, 255, 255)
                   for dx in range(-margin, margin + 1, 2) for dy in range(-margin, margin + 1, 2)):
                return x, y
    raise Failure("no white region on the canvas")


def drawing_pdf(path, workdir, pages):
    """A document of the given number of pages, each a scanned drawing (a
    house, as a grey picture on the page)."""
    raw = os.path.join(workdir, "dom.gray")
    subprocess.run(["/usr/bin/convert", "-size", "600x450", "xc:white", "-fill", "none",
                    "-stroke", "black", "-strokewidth", "5",
                    "-draw", "rectangle 150,200 450,400", "-draw", "polyline 150,200 300,60 450,200",
                    "-draw", "rectangle 260,280 340,400", "-depth", "8", "gray:" + raw],
                   check=True, timeout=30)
    with open(raw, "rb") as f:
        image = zlib.compress(f.read(), 9)
    objects = [b"<< /Type /Catalog /Pages 2 0 R >>",
               b"<< /Type /Pages /Kids [%s] /Count %d >>"
               % (b" ".join(b"%d 0 R" % (4 + i) for i in range(pages)), pages),
               b"<< /Type /XObject /Subtype /Image /Width 600 /Height 450 /ColorSpace /DeviceGray"
               b" /BitsPerComponent 8 /Filter /FlateDecode /Length %d >>\nstream\n" % len(image)
               + image + b"\nendstream"]
    content = b"q 500 0 0 375 47 300 cm /Im0 Do Q"
    for i in range(pages):
        objects.append(b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842]"
                       b" /Resources << /XObject << /Im0 3 0 R >> >> /Contents %d 0 R >>" % (4 + pages + i))
    for i in range(pages):
        objects.append(b"<< /Length %d >>\nstream\n" % len(content) + content + b"\nendstream")
    out = b"%PDF-1.4\n"
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    out += b"".join(b"%010d 00000 n \n" % offset for offset in offsets)
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    with open(path, "wb") as f:
        f.write(out)



class Session:
    """The program on a virtual X display of its own, with everything it
    writes (home, settings, cache) in workdir."""

    def __init__(self, workdir, exe=None):
        self.workdir = workdir
        self.env = dict(os.environ)
        self.env.update(HOME=workdir, XDG_CONFIG_HOME=os.path.join(workdir, "config"),
                        XDG_CACHE_HOME=os.path.join(workdir, "cache"),
                        XDG_RUNTIME_DIR=workdir, LANG="C.UTF-8")
        self.env.pop("QT_QPA_PLATFORM", None)
        self.xvfb = None
        self.program = None
        self.exe = exe or os.path.join(workdir, "barwiki")
        self.last_press = (None, 0.0)

    # ------------------------------------------------------------ display
    def start_display(self):
        read_fd, write_fd = os.pipe()
        self.xvfb = subprocess.Popen(
            # -displayfd: the server picks a free display number and tells it,
            # so tests running side by side each have a display of their own.
            # -noreset: by default the server resets when its last client
            # leaves, and a program started again at that moment finds no
            # display and aborts.
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "%dx%dx24" % SCREEN,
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

    def screen(self):
        return Screen(self.run("/usr/bin/import", "-window", "root", "-depth", "8", "ppm:-"))

    def screenshot(self, path):
        self.run("/usr/bin/import", "-window", "root", path)

    # ------------------------------------------------------------ program
    def windows(self):
        """The program's visible windows: main window, browser, error box."""
        return subprocess.run(["xdotool", "search", "--onlyvisible", "--class", "^barwiki$"],
                              env=self.env, capture_output=True, text=True).stdout.split()

    def wait_windows(self, count, what, timeout=20.0):
        try:
            poll(lambda: len(self.windows()) == count, what, timeout)
        except Failure:
            raise Failure(f"timed out waiting for {what}: {len(self.windows())} windows") from None

    def start_program(self, *args):
        self.program = subprocess.Popen([self.exe, *args], env=self.env,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

        def main_window():
            # The one of the artwork's size: a question box has the same title.
            out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Barwiki 1.0$"],
                                 env=self.env, capture_output=True, text=True).stdout.split()
            for window in out:
                if self.window_size(window) == ARTWORK:
                    return window
            return None
        # Up to a minute: a first start on a busy machine can take a while.
        window = poll(main_window, "the main window to appear", timeout=60.0)
        # Shown: placed and drawn, the screen no longer changing.
        self.wait_settled((0, 0) + SCREEN, "the main window")
        geometry = self.run("xdotool", "getwindowgeometry", "--shell", window).decode()
        values = dict(line.split("=") for line in geometry.split())
        self.origin = (int(values["X"]), int(values["Y"]))
        check((int(values["WIDTH"]), int(values["HEIGHT"])) == ARTWORK,
              f"main window is {values['WIDTH']} x {values['HEIGHT']}")

    def window_size(self, window):
        geometry = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window], env=self.env,
                                  capture_output=True, text=True).stdout
        values = dict(line.split("=") for line in geometry.split() if "=" in line)
        return (int(values.get("WIDTH", 0)), int(values.get("HEIGHT", 0)))

    def answer(self, key, what):
        """Waits for a question box over the main window and answers it with a
        key (Return: the default "Tak", Escape: "Nie")."""
        def question():
            out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Barwiki 1.0$"],
                                 env=self.env, capture_output=True, text=True).stdout.split()
            boxes = [w for w in out if self.window_size(w) != ARTWORK]
            return boxes[0] if boxes else None
        box = poll(question, what, timeout=30.0)
        self.run("xdotool", "windowfocus", "--sync", box, "key", key)
        poll(lambda: question() is None, f"{what} to close")

    def stop_program_now(self, timeout=10):
        """Ends the program as the desktop does at logout (SIGTERM)."""
        if self.program:
            self.program.terminate()
        self.stop_program(timeout)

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
            self.program = None
        if self.xvfb:
            self.xvfb.terminate()
            self.xvfb.wait()
            self.xvfb = None

    # --------------------------------------------------------- coordinates
    def at(self, x, y):
        """Artwork coordinates to screen coordinates."""
        return self.origin[0] + x, self.origin[1] + y

    def in_browser(self, x, y):
        return self.at(BROWSER[0] + x, BROWSER[1] + y)

    def canvas(self):
        return self.at(*CANVAS_AT)

    def canvas_box(self):
        return self.canvas() + CANVAS

    def browser_box(self):
        return self.in_browser(0, 0) + BROWSER_SIZE

    def thumbnail_field(self):
        return self.in_browser(*THUMBNAIL_FIELD[:2]) + THUMBNAIL_FIELD[2:]

    # ------------------------------------------------------- mouse and keys
    def click(self, point, button=1):
        self.run("xdotool", "mousemove", str(point[0]), str(point[1]), "click", str(button))
        self.last_press = (tuple(point), time.monotonic())

    def alt_click(self, point):
        # A press on the spot of the previous one within the double-click
        # time arrives as a double click, which does not open the icon
        # chooser: only the rest of that time passes first.
        spot, when = self.last_press
        if spot == tuple(point):
            time.sleep(max(0.0, when + DOUBLE_CLICK_GAP - time.monotonic()))
        self.run("xdotool", "mousemove", str(point[0]), str(point[1]), "keydown", "alt",
                 "mousedown", "1", "mouseup", "1", "keyup", "alt")
        self.last_press = (tuple(point), time.monotonic())

    # --------------------------------------------------------------- waits
    def wait_until(self, predicate, what, timeout=15.0):
        """The first screen for which predicate holds."""
        def matching():
            screen = self.screen()
            return screen if predicate(screen) else None
        return poll(matching, what, timeout)

    def wait_for_change(self, box, before, what):
        x, y, w, h = box
        return self.wait_until(lambda s: s.region(x, y, w, h) != before.region(x, y, w, h), what)

    def wait_settled(self, box, what, still=0.5, timeout=15.0):
        """The screen once the box has stayed the same for `still` seconds:
        a window or a page drawn to the end."""
        x, y, w, h = box
        deadline = time.monotonic() + timeout
        screen = self.screen()
        since = time.monotonic()
        while True:
            time.sleep(0.1)
            now_screen = self.screen()
            now = time.monotonic()
            if now_screen.region(x, y, w, h) != screen.region(x, y, w, h):
                screen, since = now_screen, now
            elif now - since >= still:
                return now_screen
            if now >= deadline:
                raise Failure("timed out waiting for " + what + " to be drawn to the end")

    def wait_thumbnails(self, count, what, timeout=30.0):
        """Until the program keeps `count` thumbnails in its cache (it keeps
        a page's thumbnails once they are all made), then until the field
        shows them all."""
        kept = os.path.join(self.env["XDG_CACHE_HOME"], "Barwiki", "miniatury")

        def enough():
            return os.path.isdir(kept) and len(
                [f for f in os.listdir(kept) if f.endswith(".miniatura")]) >= count
        poll(enough, what, timeout)
        return self.wait_settled(self.thumbnail_field(), what)


def main(name, prefix, body):
    """Runs body(workdir) with a temporary folder of the test's own, removed
    afterwards; on a failure prints it, keeps a screenshot in a temporary
    folder of its own and prints that folder's path. Returns the exit status."""
    workdir = tempfile.mkdtemp(prefix=prefix)
    sessions = []
    try:
        body(workdir, sessions)
        print(f"{name}: all steps passed")
        return 0
    except Failure as failure:
        for session in sessions:
            if session.xvfb:
                try:
                    shots = tempfile.mkdtemp(prefix=prefix + "failure-")
                    shot = os.path.join(shots, "screen.png")
                    session.screenshot(shot)
                    print("screenshot of the failure:", shot)
                except Exception:
                    pass
        print(f"{name} FAILED:", failure)
        return 1
    finally:
        for session in sessions:
            session.stop()
        shutil.rmtree(workdir, ignore_errors=True)


def start(workdir, sessions, exe, library, session_class=Session):
    """A session whose program runs from a copy in workdir beside a copy of
    the build's picture library, on a display of its own."""
    shutil.copy2(exe, os.path.join(workdir, "barwiki"))
    shutil.copytree(library, os.path.join(workdir, "Obrazki"))
    session = session_class(workdir)
    sessions.append(session)
    session.start_display()
    return session


if __name__ == "__main__":
    sys.exit(__doc__)
