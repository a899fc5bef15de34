#!/usr/bin/python3
"""Checks that rgbhist counts PNG and JPEG files as Pillow's
Image.open(f).convert("RGB").histogram() does, over the kinds of file the
two formats allow: every PNG colour type and bit depth (written here chunk by
chunk where Pillow cannot write them), interlaced, with transparency, with a
palette shorter than its indices; JPEG in colour with each chroma
subsampling, grey, CMYK, progressive, at odd sizes.

  pillow_formats.py RGBHIST FOLDER

Writes the files into FOLDER, prints one line per file and exits 1 when any
counts differ, apart from the one difference rgbhist states: a 16-bit grey
PNG counts the high byte of its samples, where Pillow clips them to 255.
"""

import struct
import subprocess
import sys
import zlib
from pathlib import Path

import numpy as np
from PIL import Image

ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def pack_row(samples, depth):
    """A row of samples (one per channel value) as PNG stores it."""
    if depth == 16:
        return b"".join(struct.pack(">H", int(s)) for s in samples)
    if depth == 8:
        return bytes(int(s) for s in samples)
    out, bits, count = [], 0, 0
    for s in samples:
        bits = (bits << depth) | int(s)
        count += depth
        if count == 8:
            out.append(bits)
            bits, count = 0, 0
    if count:
        out.append(bits << (8 - count))
    return bytes(out)


def png(path, pixels, depth, color_type, plte=None, trns=None, interlace=False):
    """pixels: height x width x channels array of sample values."""
    height, width = pixels.shape[:2]
    raw = b""
    passes = ADAM7 if interlace else [(0, 0, 1, 1)]
    for x0, y0, dx, dy in passes:
        sub = pixels[y0::dy, x0::dx]
        if sub.shape[0] == 0 or sub.shape[1] == 0:
            continue
        for row in sub:
            raw += b"\0" + pack_row(row.reshape(-1), depth)
    data = b"\x89PNG\r\n\x1a\n"
    data += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, color_type, 0, 0, 1 if interlace else 0))
    if plte is not None:
        data += chunk(b"PLTE", plte)
    if trns is not None:
        data += chunk(b"tRNS", trns)
    data += chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")
    Path(path).write_bytes(data)


def pillow_counts(path):
    with Image.open(path) as image:
        return image.convert("RGB").histogram()


def rgbhist_counts(rgbhist, path):
    out = subprocess.run([rgbhist, "--", str(path)], capture_output=True, text=True, check=True).stdout
    red, green, blue = [0] * 256, [0] * 256, [0] * 256
    for line in out.splitlines()[1:]:
        value, r, g, b = (int(x) for x in line.rsplit(",", 4)[1:])
        red[value], green[value], blue[value] = r, g, b
    return red + green + blue


def make_files(folder, rng):
    files = {}

    def sample(shape, top):
        return rng.integers(0, top + 1, size=shape)

    w, h = 37, 23
    for depth in (1, 2, 4, 8, 16):
        for interlace in (False, True):
            name = f"grey{depth}{'-adam7' if interlace else ''}.png"
            png(folder / name, sample((h, w, 1), (1 << depth) - 1), depth, 0, interlace=interlace)
            files[name] = "grey16" if depth == 16 else None
    for depth in (8, 16):
        top = (1 << depth) - 1
        for channels, color_type, kind in ((2, 4, "greyalpha"), (3, 2, "rgb"), (4, 6, "rgba")):
            for interlace in (False, True):
                name = f"{kind}{depth}{'-adam7' if interlace else ''}.png"
                png(folder / name, sample((h, w, channels), top), depth, color_type, interlace=interlace)
                files[name] = None
    for depth in (1, 2, 4, 8):
        entries = 1 << depth
        palette = bytes(rng.integers(0, 256, size=3 * entries, dtype=np.uint8))
        name = f"palette{depth}.png"
        png(folder / name, sample((h, w, 1), entries - 1), depth, 3, plte=palette, interlace=depth == 4)
        files[name] = None
        # Indices past a short palette.
        short = palette[: 3 * max(1, entries // 2 - 1)]
        name = f"palette{depth}-short.png"
        png(folder / name, sample((h, w, 1), entries - 1), depth, 3, plte=short)
        files[name] = None
    png(folder / "palette8-trns.png", sample((h, w, 1), 15), 8, 3, plte=bytes(range(48)), trns=bytes([0, 128, 255]))
    png(folder / "grey8-trns.png", sample((h, w, 1), 255), 8, 0, trns=struct.pack(">H", 7))
    png(folder / "rgb8-trns.png", sample((h, w, 3), 255), 8, 2, trns=struct.pack(">HHH", 1, 2, 3))
    files.update({"palette8-trns.png": None, "grey8-trns.png": None, "rgb8-trns.png": None})

    # A smooth picture with noise, so that JPEG keeps some detail.
    y, x = np.mgrid[0:301, 0:203]
    smooth = np.stack([x * 255 // 202, y * 255 // 300, (x + y) * 255 // 503], axis=-1)
    photo = np.clip(smooth + rng.normal(0, 12, size=smooth.shape), 0, 255).astype(np.uint8)
    rgb = Image.fromarray(photo, "RGB")
    for subsampling, label in ((0, "444"), (1, "422"), (2, "420")):
        name = f"colour{label}.jpg"
        rgb.save(folder / name, quality=90, subsampling=subsampling)
        files[name] = None
    for name, kwargs in (("progressive.jpg", {"progressive": True}), ("optimized.jpg", {"optimize": True}),
                         ("quality100.jpg", {"quality": 100}), ("quality5.jpg", {"quality": 5})):
        rgb.save(folder / name, **kwargs)
        files[name] = None
    rgb.convert("L").save(folder / "grey.jpg", quality=85)
    rgb.convert("L").save(folder / "grey-progressive.jpg", quality=85, progressive=True)
    rgb.convert("CMYK").save(folder / "cmyk.jpg", quality=90)
    rgb.crop((0, 0, 17, 9)).save(folder / "tiny.jpg", quality=90)
    files.update({"grey.jpg": None, "grey-progressive.jpg": None, "cmyk.jpg": None, "tiny.jpg": None})
    return files


def main():
    rgbhist, folder = sys.argv[1], Path(sys.argv[2])
    folder.mkdir(parents=True, exist_ok=True)
    files = make_files(folder, np.random.default_rng(7))
    status = 0
    for name, known in files.items():
        path = folder / name
        ours, theirs = rgbhist_counts(rgbhist, path), pillow_counts(path)
        if ours == theirs:
            print(f"{name}: same counts as Pillow")
        elif known == "grey16":
            print(f"{name}: differs from Pillow as stated (high byte against clipping)")
        else:
            diff = sum(a != b for a, b in zip(ours, theirs))
            print(f"{name}: DIFFERENT counts from Pillow ({diff} of 768 counters)")
            status = 1
    sys.exit(status)


if __name__ == "__main__":
    main()
