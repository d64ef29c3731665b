#!/usr/bin/env python3
"""The table of bench/real_pictures.sh: one row per kind of input.

Reads the results the script wrote (kind, file, exit status, seconds, peak
kilobytes, the folder its pages went to, what barwiki printed) and measures
every page written: the share of black, the white regions a press can fill
(4-connected, at least 16 pixels, the page's outside counted too), the
thickest black (the side of the largest all-black square: a line is a few
pixels, a blob left from a table or a paper's edge is tens) and whether the
page is pure black and white. Standard library only."""

import os
import statistics
import struct
import sys
import zlib


def read_png(path):
    """Width, height and a bytearray of 0 (black) / 1 (white), or None when
    the page holds any grey."""
    data = open(path, "rb").read()
    at, packed = 8, []
    while at < len(data):
        size, name = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + size]
        at += size + 12
        if name == b"IHDR":
            w, h, depth, kind = struct.unpack(">IIBB", body[:10])
        elif name == b"PLTE":
            palette = body
        elif name == b"IDAT":
            packed.append(body)
    raw = zlib.decompress(b"".join(packed))
    bpp = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[kind] * depth
    stride = (w * bpp + 7) // 8
    step = max(1, bpp // 8)
    pixels = bytearray(w * h)
    prior = bytearray(stride)
    pure = True
    for y in range(h):
        f = raw[y * (stride + 1)]
        row = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = row[i - step] if i >= step else 0
            b = prior[i]
            c = prior[i - step] if i >= step else 0
            if f == 1:
                row[i] = (row[i] + a) & 255
            elif f == 2:
                row[i] = (row[i] + b) & 255
            elif f == 3:
                row[i] = (row[i] + ((a + b) >> 1)) & 255
            elif f == 4:
                pa, pb, pc = abs(b - c), abs(a - c), abs(a + b - 2 * c)
                row[i] = (row[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        prior = row
        for x in range(w):
            if depth == 1:
                v = (row[x >> 3] >> (7 - (x & 7))) & 1
                grey = palette[v * 3] if kind == 3 else v * 255
            elif depth == 8 and kind in (0, 3):
                grey = palette[row[x] * 3] if kind == 3 else row[x]
            else:
                grey = row[x * step]
            if grey not in (0, 255):
                pure = False
            pixels[y * w + x] = 1 if grey >= 128 else 0
    return w, h, pixels, pure


def white_regions(w, h, px, smallest=16):
    seen = bytearray(w * h)
    count = 0
    for start in range(w * h):
        if px[start] != 1 or seen[start]:
            continue
        stack, size = [start], 0
        seen[start] = 1
        while stack:
            i = stack.pop()
            size += 1
            x = i % w
            for j in (i - w, i + w, i - 1 if x > 0 else -1, i + 1 if x + 1 < w else -1):
                if 0 <= j < w * h and px[j] == 1 and not seen[j]:
                    seen[j] = 1
                    stack.append(j)
        if size >= smallest:
            count += 1
    return count


def thickest_black(w, h, px):
    best, above = 0, [0] * w
    for y in range(h):
        row = [0] * w
        for x in range(w):
            if px[y * w + x] == 0:
                row[x] = 1 + min(above[x], row[x - 1] if x else 0, above[x - 1] if x else 0)
                best = max(best, row[x])
        above = row
    return best


def main():
    results, label = sys.argv[1], sys.argv[2]
    kinds = {}
    detail = open(os.path.join(os.path.dirname(results), "pages.tsv"), "w")
    for line in open(results):
        kind, name, status, seconds, kb, folder, said = line.rstrip("\n").split("\t")
        k = kinds.setdefault(kind, {"files": 0, "refused": 0, "pages": [], "time": [], "kb": []})
        k["files"] += 1
        k["time"].append(float(seconds))
        k["kb"].append(int(kb))
        pages = sorted(os.listdir(folder)) if os.path.isdir(folder) else []
        if not pages:
            k["refused"] += 1
        for p in pages:
            w, h, px, pure = read_png(os.path.join(folder, p))
            black = 1 - sum(px) / (w * h)
            m = (white_regions(w, h, px), black, thickest_black(w, h, px), pure)
            k["pages"].append(m)
            detail.write("%s\t%s\t%s\tregions %d\tblack %.3f\tthickest %d\tpure %s\n" % ((kind, name, p) + m))
        detail.write("%s\t%s\tstatus %s\t%s\n" % (kind, name, status, said[:200]))
    print("| %s | kind | files | refused | pages | regions kept (median, min) | black share (median, max) "
          "| near-blank pages | thickest black (max px) | not pure b/w | time s (median, max) | peak MB (max) |" % label)
    print("|---|---|---|---|---|---|---|---|---|---|---|---|")
    for kind, k in kinds.items():
        pages = k["pages"]
        regions = [p[0] for p in pages] or [0]
        black = [p[1] for p in pages] or [0]
        print("| | %s | %d | %d | %d | %d, %d | %.1f %%, %.1f %% | %d | %d | %d | %.2f, %.2f | %d |" % (
            kind, k["files"], k["refused"], len(pages), statistics.median(regions), min(regions),
            100 * statistics.median(black), 100 * max(black), sum(1 for p in pages if p[1] < 0.005),
            max([p[2] for p in pages] or [0]), sum(1 for p in pages if not p[3]),
            statistics.median(k["time"]), max(k["time"]), max(k["kb"]) // 1024))


main()
