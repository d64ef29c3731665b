#!/usr/bin/python3
"""End-to-end test of the installed program: stages an installation in a
temporary folder (never the machine's /usr), starts the installed program on
a virtual X display as a user whose home has no picture library yet, and
drives it with real mouse events.

    installed_test.py install <cmake> <build folder>   stage with cmake --install
    installed_test.py deb <barwiki_*.deb>               stage with dpkg -x

Checked: the user's library appears in their Pictures folder (the Polish
desktop's ~/Obrazy) as a copy of the installed samples; an icon choice is
written there without an error box; a later start keeps the parent's changes;
a user whose library cannot be made gets the samples, one error box at the
first icon choice and none after; barwiki --add, with no display, adds its
pages to the user's own library (made first for a new user) and refuses with
a message when that library cannot be made; and the staged installation is
the same, byte for byte, afterwards.
"""

import hashlib
import os
import shutil
import stat
import subprocess
import sys
import time

# The shared module is imported from the source tree, which stays as it is:
# no compiled copy of it is written there.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import FOLDER_TOPS, PICTURES, Session, check, main, poll  # noqa: E402

# An error box that must not come: how long the test watches for it.
NO_BOX_WITHIN = 1.0


def stage(mode, args, root):
    if mode == "install":
        # cmake --install under DESTDIR, with the list of installed files
        # kept out of the build folder.
        cmake, build = args
        env = dict(os.environ, DESTDIR=root)
        subprocess.run([cmake, "-DBUILD=" + build, "-DPREFIX=/usr",
                        "-DMANIFEST=" + os.path.join(os.path.dirname(root), "install_manifest.txt"),
                        "-P", os.path.join(os.path.dirname(os.path.abspath(__file__)), "..",
                                           "stage_install.cmake")],
                       env=env, check=True, stdout=subprocess.DEVNULL, timeout=300)
    elif mode == "deb":
        subprocess.run(["dpkg-deb", "-x", args[0], root], check=True, timeout=300)
    else:
        raise SystemExit(__doc__)


def snapshot(root):
    """Every entry below root with its type, mode and content digest."""
    entries = {}
    for folder, dirs, files in os.walk(root):
        for name in dirs + files:
            path = os.path.join(folder, name)
            info = os.lstat(path)
            rel = os.path.relpath(path, root)
            if stat.S_ISLNK(info.st_mode):
                entries[rel] = ("link", os.readlink(path))
            elif stat.S_ISDIR(info.st_mode):
                entries[rel] = ("dir", stat.S_IMODE(info.st_mode))
            else:
                with open(path, "rb") as f:
                    digest = hashlib.sha256(f.read()).hexdigest()
                entries[rel] = ("file", stat.S_IMODE(info.st_mode), info.st_size, digest)
    return entries


def library_content(library):
    """{folder: {file: bytes}} for the picture folders of a library."""
    content = {}
    for folder in sorted(os.listdir(library)):
        path = os.path.join(library, folder)
        if folder.startswith(".") or not os.path.isdir(path):
            continue
        content[folder] = {}
        for name in os.listdir(path):
            if name == "Ico.dat" or name.lower().endswith(PICTURES):
                with open(os.path.join(path, name), "rb") as f:
                    content[folder][name] = f.read()
    return content


def make_home(path, pictures_dir_is_file=False):
    """A home folder on a Polish desktop: Pictures is ~/Obrazy."""
    os.makedirs(os.path.join(path, ".config"))
    with open(os.path.join(path, ".config", "user-dirs.dirs"), "w") as f:
        f.write('XDG_PICTURES_DIR="$HOME/Obrazy"\n')
    if pictures_dir_is_file:
        with open(os.path.join(path, "Obrazy"), "w") as f:
            f.write("not a folder\n")


class InstalledSession(Session):
    def __init__(self, workdir, exe, home):
        super().__init__(workdir)
        self.exe = exe
        self.env.update(HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                        XDG_RUNTIME_DIR=workdir)

    def open_browser(self):
        self.click(self.at(43, 104))
        self.wait_windows(2, "the browser")
        self.wait_settled(self.browser_box(), "the browser")

    def choose_icon(self, folder, icon_point):
        """Alt + left on folder button `folder` (1-based), then a press on the sheet."""
        before = self.screen()
        self.alt_click(self.in_browser(34, FOLDER_TOPS[folder - 1] + 22))
        top = min(FOLDER_TOPS[folder - 1], 263)
        chooser = self.in_browser(77, top)
        self.wait_for_change(chooser + (352, 132), before, f"the icon chooser of folder {folder}")
        self.wait_settled(chooser + (352, 132), f"the icon chooser of folder {folder}")
        self.click((chooser[0] + icon_point[0], chooser[1] + icon_point[1]))

    def close_browser_and_program(self):
        self.click(self.in_browser(88 + 14, 384 + 14))
        self.wait_windows(1, "the browser to close")
        self.click(self.at(779 + 6, 6 + 6))
        self.stop_program()


def wait_for_file(path, content, timeout=10.0):
    def holds():
        if not os.path.isfile(path):
            return False
        with open(path, "rb") as f:
            return f.read() == content
    poll(holds, f"{path} to hold {content!r}", timeout)


def add_without_display(exe, env, picture):
    """barwiki --add "Moje obrazki" <picture> with no display: (status, stderr)."""
    env = {k: v for k, v in env.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    done = subprocess.run([exe, "--add", "Moje obrazki", picture], env=env, capture_output=True,
                          text=True, timeout=120)
    return done.returncode, done.stderr


def test(workdir, sessions):
    root = os.path.join(workdir, "root")
    stage(sys.argv[1], sys.argv[2:], root)
    exe = os.path.join(root, "usr", "bin", "barwiki")
    samples = os.path.join(root, "usr", "share", "barwiki", "Obrazki")
    check(os.access(exe, os.X_OK), f"no installed program at {exe}")
    installed = snapshot(root)
    sample_content = library_content(samples)
    check(sample_content, "no sample folders installed")
    folders = list(sample_content)   # sorted by name, as the program lists them here

    # A new user: the library appears as a copy of the samples.
    home = os.path.join(workdir, "home")
    make_home(home)
    library = os.path.join(home, "Obrazy", "Barwiki")
    session = InstalledSession(workdir, exe, home)
    sessions.append(session)
    session.start_display()
    session.start_program()
    check(library_content(library) == sample_content,
          f"{library} is not a copy of the installed samples")
    check(sorted(os.listdir(os.path.join(home, "Obrazy"))) == ["Barwiki"],
          "something beside the library in ~/Obrazy")

    # An icon choice lands in the user's library, with no error box.
    session.open_browser()
    session.choose_icon(1, (330, 110))
    wait_for_file(os.path.join(library, folders[0], "Ico.dat"), b"24\r\n")
    # No error box comes: nothing to wait for but a while without one.
    time.sleep(NO_BOX_WITHIN / 2)
    check(len(session.windows()) == 2, "an error box appeared after the icon choice")
    session.close_browser_and_program()

    # The parent changes the library; a later start keeps every change.
    removed = sorted(n for n in sample_content[folders[1]] if n != "Ico.dat")[0]
    os.remove(os.path.join(library, folders[1], removed))
    os.makedirs(os.path.join(library, "Nasze"))
    shutil.copy(os.path.join(samples, folders[1], removed), os.path.join(library, "Nasze", "dom.png"))
    before_restart = snapshot(library)
    session.start_program()
    session.click(session.at(779 + 6, 6 + 6))
    session.stop_program()
    check(snapshot(library) == before_restart, "the second start changed the user's library")

    # A user whose library cannot be made (a file where ~/Obrazy would be).
    home2 = os.path.join(workdir, "home2")
    make_home(home2, pictures_dir_is_file=True)
    session.env.update(HOME=home2, XDG_CONFIG_HOME=os.path.join(home2, ".config"))
    session.start_program()
    session.open_browser()
    field = session.in_browser(85, 45) + (490, 330)
    before = session.screen()
    session.click(session.in_browser(34, FOLDER_TOPS[0] + 22))
    session.wait_for_change(field, before, "the thumbnails of the installed samples")
    session.choose_icon(1, (330, 110))
    session.wait_windows(3, "the error box that says why choices are not kept")
    session.run("xdotool", "key", "Return")
    session.wait_windows(2, "the error box to close")
    session.choose_icon(2, (10, 10))
    # No second error box comes: nothing to wait for but a while without one.
    time.sleep(NO_BOX_WITHIN)
    check(len(session.windows()) == 2, "a second error box for the second icon choice")
    session.close_browser_and_program()
    check(sorted(os.listdir(home2)) == [".config", "Obrazy"], f"{home2} holds {os.listdir(home2)}")

    # barwiki --add: into the user's own library, with no display.
    picture = os.path.join(workdir, "domek.png")
    subprocess.run(["/usr/bin/convert", "-size", "600x400", "xc:white", "-fill", "none",
                    "-stroke", "black", "-strokewidth", "6", "-draw", "rectangle 150,170 450,370",
                    "-draw", "polyline 150,170 300,40 450,170", picture], check=True, timeout=30)
    as_user = session.env | dict(HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"))
    status, errors = add_without_display(exe, as_user, picture)
    check((status, errors) == (0, ""), f"--add in the user's library: {status} {errors!r}")
    check(os.path.isfile(os.path.join(library, "Moje obrazki", "domek.png")),
          "--add wrote no page into the user's library")
    # A new user's first call makes the library, then adds to it.
    home3 = os.path.join(workdir, "home3")
    make_home(home3)
    as_new_user = session.env | dict(HOME=home3, XDG_CONFIG_HOME=os.path.join(home3, ".config"))
    status, errors = add_without_display(exe, as_new_user, picture)
    check((status, errors) == (0, ""), f"--add for a new user: {status} {errors!r}")
    library3 = os.path.join(home3, "Obrazy", "Barwiki")
    added = library_content(library3)
    check(list(added.pop("Moje obrazki")) == ["domek.png"] and added == sample_content,
          "--add for a new user did not make the library from the samples and add the page")
    # The user whose library cannot be made: the read-only samples take nothing.
    status, errors = add_without_display(exe, session.env, picture)
    check(status == 1 and errors == "barwiki: Nie można dodać obrazka „domek.png”: biblioteka obrazków "
          "jest tylko do odczytu (nie udało się utworzyć własnej).\n",
          f"--add without a library of one's own: {status} {errors!r}")

    # The installed files are as they were staged.
    check(snapshot(root) == installed, "the staged installation changed")


if __name__ == "__main__":
    if len(sys.argv) < 3 or sys.argv[1] not in ("install", "deb"):
        raise SystemExit(__doc__)
    sys.exit(main("installed end-to-end", "barwiki-installed-", test))
