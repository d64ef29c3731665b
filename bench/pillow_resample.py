#!/usr/bin/env python3
"""Yardstick for bench_resample: times Pillow's Lanczos resize of raw RGB pictures.

Arguments come in groups of six: raw-file width height new-width new-height label.
For each group one line "label milliseconds" is printed: the mean wall time of one
resize, measured like Google Benchmark measures ours (one warm-up call, then
batches that grow until one batch takes at least the minimum time).
"""

import sys
import time

from PIL import Image

MIN_TIME = 0.5  # seconds, Google Benchmark's default minimum per benchmark


def mean_seconds(resize):
    resize()  # warm-up, not counted
    iterations = 1
    while True:
        start = time.perf_counter()
        for _ in range(iterations):
            resize()
        elapsed = time.perf_counter() - start
        if elapsed >= MIN_TIME:
            return elapsed / iterations
        # Google Benchmark's rule for the next batch: aim 40 % past the
        # minimum when the batch was long enough to judge, else ten times more.
        if elapsed / MIN_TIME > 0.1:
            multiplier = MIN_TIME * 1.4 / max(elapsed, 1e-9)
        else:
            multiplier = 10.0
        iterations = max(int(multiplier * iterations + 0.5), iterations + 1)


def main(args):
    if len(args) % 6 != 0 or not args:
        sys.exit("usage: pillow_resample.py (raw width height new-width new-height label)...")
    for k in range(0, len(args), 6):
        path, width, height, new_width, new_height, label = args[k:k + 6]
        with open(path, "rb") as raw:
            data = raw.read()
        picture = Image.frombytes("RGB", (int(width), int(height)), data)
        size = (int(new_width), int(new_height))
        seconds = mean_seconds(lambda: picture.resize(size, Image.LANCZOS, reducing_gap=None))
        print(f"{label} {seconds * 1000.0:.4f}", flush=True)


if __name__ == "__main__":
    main(sys.argv[1:])
