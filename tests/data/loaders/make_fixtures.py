#!/usr/bin/env python3
"""Writes the small picture files that tst_loaders reads.

Run from this folder; the files are committed, so this only matters when a
fixture has to change. The BMP, PNG and GIF files are written byte by byte
here so that their exact content (bit depth, palette, transparency, declared
size) is known; the two JPEGs come from ImageMagick's convert.
"""
import struct
import subprocess
import zlib

RED = (255, 0, 0)
BLUE = (0, 0, 255)


def write(name, data):
    with open(name, "wb") as f:
        f.write(data)


# --- BMP -------------------------------------------------------------------

# A 13 x 7 two-colour picture: odd width so every depth needs row padding, and
# no symmetry, so a flipped or mirrored picture shows.
DEPTH_W, DEPTH_H = 13, 7


def depth_pixel(x, y):
    if (x, y) == (0, 0):
        return RED
    if (x, y) == (0, DEPTH_H - 1):
        return BLUE
    return RED if (x * 3 + y * 5 + x * y) % 7 < 3 else BLUE


def bmp(width, height, bpp, rows_bottom_up, palette=None):
    """rows_bottom_up: list of row byte strings (unpadded), bottom row first."""
    stride = ((width * bpp + 31) // 32) * 4
    pixels = b"".join(r.ljust(stride, b"\0") for r in rows_bottom_up)
    pal = b""
    if palette:
        pal = b"".join(bytes((b, g, r, 0)) for (r, g, b) in palette)
    offset = 14 + 40 + len(pal)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bpp, 0, len(pixels),
                       2835, 2835, len(palette) if palette else 0, 0)
    head = b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset)
    return head + info + pal + pixels


def pack_indices(indices, bpp):
    bits = "".join(format(i, "0%db" % bpp) for i in indices)
    bits = bits.ljust((len(bits) + 7) // 8 * 8, "0")
    return bytes(int(bits[i:i + 8], 2) for i in range(0, len(bits), 8))


def depth_bmp(bpp):
    rows = []
    palette = [RED, BLUE]
    for y in reversed(range(DEPTH_H)):
        px = [depth_pixel(x, y) for x in range(DEPTH_W)]
        if bpp <= 8:
            rows.append(pack_indices([palette.index(p) for p in px], bpp))
        elif bpp == 16:   # 5-5-5, the default for BI_RGB
            rows.append(b"".join(struct.pack("<H", ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3))
                                 for (r, g, b) in px))
        elif bpp == 24:
            rows.append(b"".join(bytes((b, g, r)) for (r, g, b) in px))
        else:
            rows.append(b"".join(bytes((b, g, r, 0)) for (r, g, b) in px))
    return bmp(DEPTH_W, DEPTH_H, bpp, rows, palette if bpp <= 8 else None)


for bpp in (1, 4, 8, 16, 24, 32):
    write("bmp-depth-%d.bmp" % bpp, depth_bmp(bpp))

# Run-length 8-bit, 4 x 2, palette green, red. The bottom row holds two red
# pixels, then the line ends; the bitmap ends before the top row. The pixels
# the data never reaches are left to the reader.
rle = bytes((2, 1, 0, 0, 0, 1))
rle_bmp = bytearray(bmp(4, 2, 8, [rle], [(0, 255, 0), (255, 0, 0)]))
struct.pack_into("<I", rle_bmp, 30, 1)             # BI_RLE8
struct.pack_into("<I", rle_bmp, 34, len(rle))      # size of the pixel data
struct.pack_into("<I", rle_bmp, 2, len(rle_bmp))   # file size
write("rle8-skipped-pixels.bmp", bytes(rle_bmp))

ONE = (30, 144, 255)
write("one-pixel.bmp", bmp(1, 1, 24, [bytes((ONE[2], ONE[1], ONE[0]))]))

# Declares 20000 x 20000 (400 megapixels) in a 58-byte file.
write("huge-declared-size.bmp", bmp(20000, 20000, 24, [b"\0\0\0"])[:58])


# --- PNG -------------------------------------------------------------------

def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def png(width, height, depth, colour_type, rows, extra=b""):
    ihdr = struct.pack(">IIBBBBB", width, height, depth, colour_type, 0, 0, 0)
    raw = b"".join(b"\0" + r for r in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + extra
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


write("one-pixel.png", png(1, 1, 8, 2, [bytes(ONE)]))

# RGBA: opaque, fully transparent, half transparent, a quarter opaque blue.
write("alpha.png", png(4, 1, 8, 6, [bytes((200, 100, 50, 255, 200, 100, 50, 0,
                                            200, 100, 50, 128, 0, 0, 255, 64))]))

# RGB with a transparent colour (10, 20, 30); a pixel one step away stays.
write("trns-rgb.png", png(3, 1, 8, 2, [bytes((10, 20, 30, 10, 20, 31, 255, 0, 0))],
                          chunk(b"tRNS", struct.pack(">HHH", 10, 20, 30))))

# 16-bit RGB with a transparent colour: the colour is matched at 16 bits, so
# the second pixel, which differs only in the low byte of blue and comes out
# as the same 8-bit colour, stays; mid-grey 0x8000 rounds to 128.
write("trns-rgb16.png", png(4, 1, 16, 2, [struct.pack(">12H",
                                                      0x0A0B, 0x1415, 0x1E1F, 0x0A0B, 0x1415, 0x1E20,
                                                      0xFFFF, 0, 0, 0x8000, 0x8000, 0x8000)],
                            chunk(b"tRNS", struct.pack(">HHH", 0x0A0B, 0x1415, 0x1E1F))))

# Palette with alpha per entry: 0 (transparent), 128 (half), third entry opaque.
write("trns-palette.png", png(3, 1, 8, 3, [bytes((0, 1, 2))],
                              chunk(b"PLTE", bytes((200, 0, 0, 0, 200, 0, 0, 0, 200)))
                              + chunk(b"tRNS", bytes((0, 128)))))

# Declares 100000 x 100000 (10 gigapixels); no image data at all.
write("huge-declared-size.png",
      b"\x89PNG\r\n\x1a\n"
      + chunk(b"IHDR", struct.pack(">IIBBBBB", 100000, 100000, 8, 2, 0, 0, 0))
      + chunk(b"IEND", b""))

# A PNG picture behind a GIF name.
write("png-with-gif-extension.gif", png(1, 1, 8, 2, [bytes(ONE)]))


# --- GIF -------------------------------------------------------------------

def lzw_uncompressed(indices, min_code_size):
    """LZW data that uses literal codes only: a clear code every two pixels
    keeps the code width fixed at min_code_size + 1."""
    clear, end = 1 << min_code_size, (1 << min_code_size) + 1
    width = min_code_size + 1
    codes = []
    for i, idx in enumerate(indices):
        if i % 2 == 0:
            codes.append(clear)
        codes.append(idx)
    codes.append(end)
    acc = nbits = 0
    out = bytearray()
    for c in codes:
        acc |= c << nbits
        nbits += width
        while nbits >= 8:
            out.append(acc & 0xFF)
            acc >>= 8
            nbits -= 8
    if nbits:
        out.append(acc & 0xFF)
    blocks = b"".join(bytes((len(out[i:i + 255]),)) + bytes(out[i:i + 255])
                      for i in range(0, len(out), 255))
    return bytes((min_code_size,)) + blocks + b"\0"


def gif(screen_w, screen_h, palette, frame_w, frame_h, indices, transparent=None):
    size_bits = max(1, (len(palette) - 1).bit_length()) - 1
    pal = b"".join(bytes(c) for c in palette).ljust(3 << (size_bits + 1), b"\0")
    out = b"GIF89a" + struct.pack("<HHBBB", screen_w, screen_h, 0x80 | 0x70 | size_bits, 0, 0) + pal
    if transparent is not None:
        out += b"\x21\xf9\x04" + bytes((1,)) + struct.pack("<H", 0) + bytes((transparent, 0))
    out += b"\x2c" + struct.pack("<HHHHB", 0, 0, frame_w, frame_h, 0)
    out += lzw_uncompressed(indices, max(2, size_bits + 1))
    return out + b"\x3b"


write("one-pixel.gif", gif(1, 1, [ONE, (0, 0, 0)], 1, 1, [0]))

# 4 x 2 with palette red, green, blue, black; green (index 1) is transparent.
write("transparent-colour.gif",
      gif(4, 2, [RED, (0, 255, 0), BLUE, (0, 0, 0)], 4, 2, [0, 1, 2, 3, 1, 1, 0, 2], transparent=1))

# Declares a 60000 x 60000 screen (3.6 gigapixels) around a 1 x 1 image.
write("huge-declared-size.gif", gif(60000, 60000, [ONE, (0, 0, 0)], 1, 1, [0]))


# --- JPEG stand-ins for built-in artwork (ImageMagick) ----------------------
# Names that no real artwork will ever have; the test program embeds them under
# :/named/ like the real artwork.

subprocess.run(["convert", "-size", "20x30", "xc:rgb(200,50,50)", "-size", "20x30",
                "xc:rgb(50,160,60)", "+append", "-quality", "95", "testowy.jpg"], check=True)
subprocess.run(["convert", "-size", "8x6", "xc:rgb(40,90,200)", "-quality", "95",
                "testowy-maly.jpg"], check=True)
