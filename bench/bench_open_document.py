#!/usr/bin/python3
"""How long a parent waits for a long document opened with Barwiki: the real
program on a virtual X display, started with a document of 60 pages of
drawings, the question answered at once. Measures, from the answer, the time
until the first page is on the canvas and until all pages are in the
library, then the time a second opening of the same file takes to be handed
over (it adds nothing). Prints the medians of a few runs.

    bench_open_document.py <barwiki executable> <Obrazki folder of the build> [runs]
"""

import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from desktop import drawing_pdf, picture_file, poll, start  # noqa: E402

PAGES = 60


def one_run(exe, library):
    workdir = tempfile.mkdtemp(prefix="barwiki-bench-open-")
    sessions = []
    try:
        session = start(workdir, sessions, exe, library)
        document = os.path.join(workdir, "dokument.pdf")
        drawing_pdf(document, workdir, PAGES)
        folder = os.path.join(workdir, "Obrazki", "Moje obrazki")
        session.start_program(document)
        session.answer("Return", "the question before adding")
        answered = time.monotonic()
        first = os.path.join(folder, "dokument 1.png")
        poll(lambda: os.path.isfile(first), "the first page", timeout=60.0, interval=0.02)
        page = picture_file(first)
        canvas = session.canvas()
        session.wait_until(lambda s: s.region(canvas[0], canvas[1], 580, 400) == page.region(0, 0, 580, 400),
                           "the first page on the canvas")
        shown = time.monotonic() - answered
        poll(lambda: len(os.listdir(folder)) == PAGES
             and session.run("xdotool", "search", "--name", "^Barwiki 1.0$").strip(),
             "all pages", timeout=300.0, interval=0.05)
        done = time.monotonic() - answered
        again_started = time.monotonic()
        subprocess.run([os.path.join(workdir, "barwiki"), document], env=session.env, timeout=60, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        again = time.monotonic() - again_started
        added = len(os.listdir(folder)) - PAGES
        return shown, done, again, added
    finally:
        for session in sessions:
            session.stop()
        shutil.rmtree(workdir, ignore_errors=True)


def main():
    exe, library = sys.argv[1], sys.argv[2]
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    results = [one_run(exe, library) for _ in range(runs)]
    for name, index, unit in (("first page on the canvas", 0, "s"), ("all 60 pages", 1, "s"),
                              ("second opening handed over", 2, "s")):
        values = [r[index] for r in results]
        print(f"{name}: median {statistics.median(values):.2f} {unit} "
              f"(runs: {', '.join(f'{v:.2f}' for v in values)})")
    print("pages added by the second opening:", [r[3] for r in results])


if __name__ == "__main__":
    main()
