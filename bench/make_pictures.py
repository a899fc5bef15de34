#!/usr/bin/python3
"""Writes the benchmark's test pictures into a folder:

  photo24.bmp  24 bits per pixel: smooth colour fields, edges and noise,
               as a photograph looks to a histogram
  photo8.bmp   the same reduced to a 256-colour palette (8 bits per pixel)
  chart8.bmp   an RLE8-compressed palette picture with large flat areas, as
               drawings and screenshots are; Pillow cannot write RLE8, so the
               encoder is here
  photo.png    photo24's pixels as an RGB PNG (Pillow's default compression)
  photo.jpg    the same as a JPEG of quality 90 (4:2:0, as Pillow writes it)
  many/        1,000 bitmaps of 512 x 384 pixels, 24 bits, each a photo of
               its own (many/0000.bmp ... many/0999.bmp)

  make_pictures.py FOLDER [WIDTH HEIGHT]      (default 8000 x 6000)
"""

import struct
import sys
from pathlib import Path

import numpy as np
from PIL import Image


def photo(width, height, rng):
    # Colour fields: a coarse random grid blown up smoothly, plus gradients.
    coarse = rng.integers(0, 256, size=(12, 16, 3), dtype=np.uint8)
    fields = np.asarray(Image.fromarray(coarse).resize((width, height), Image.BICUBIC), dtype=np.int16)
    ys = np.linspace(-40, 40, height, dtype=np.float32)[:, None, None]
    xs = np.linspace(-30, 30, width, dtype=np.float32)[None, :, None]
    noise = rng.normal(0, 5, size=(height, width, 3)).astype(np.float32)
    return np.clip(fields + ys + xs + noise, 0, 255).astype(np.uint8)


def chart(width, height):
    # Bands and blocks of few colours: long runs, a few single pixels.
    y, x = np.mgrid[0:height, 0:width]
    index = (x * 7 // width + 8 * (y * 5 // height)).astype(np.uint8)
    index[(x // 40 + y // 40) % 9 == 0] = 60
    index[::97, :] = 61  # grid lines
    index[:, ::89] = 62
    return index


def write_bmp(path, width, height, bit_count, palette, compression, data):
    palette_bytes = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in palette)
    offset = 14 + 40 + len(palette_bytes)
    with open(path, "wb") as f:
        f.write(struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset))
        f.write(struct.pack("<IiiHHIIiiII", 40, width, height, 1, bit_count, compression, len(data),
                            2835, 2835, len(palette), 0))
        f.write(palette_bytes)
        f.write(data)


def rle8(index):
    """Encoded runs only (a count of 1 is a valid run), each row closed by
    end-of-line, the picture by end-of-bitmap; rows from the bottom."""
    out = []
    for row in index[::-1]:
        starts = np.flatnonzero(np.concatenate(([True], row[1:] != row[:-1])))
        lengths = np.diff(np.concatenate((starts, [len(row)])))
        values = row[starts]
        # Runs longer than 255 are split.
        pieces = (lengths + 254) // 255
        values = np.repeat(values, pieces)
        counts = np.full(len(values), 255, dtype=np.int64)
        last = np.cumsum(pieces) - 1
        counts[last] = lengths - 255 * (pieces - 1)
        pairs = np.empty(2 * len(values), dtype=np.uint8)
        pairs[0::2] = counts
        pairs[1::2] = values
        out.append(pairs.tobytes())
        out.append(b"\x00\x00")
    out.append(b"\x00\x01")
    return b"".join(out)


def main():
    folder = Path(sys.argv[1])
    width, height = (int(sys.argv[2]), int(sys.argv[3])) if len(sys.argv) > 3 else (8000, 6000)
    folder.mkdir(parents=True, exist_ok=True)
    rng = np.random.default_rng(20240607)

    rgb = photo(width, height, rng)
    Image.fromarray(rgb, "RGB").save(folder / "photo24.bmp")
    Image.fromarray(rgb, "RGB").quantize(256, method=Image.Quantize.FASTOCTREE).save(folder / "photo8.bmp")

    index = chart(width, height)
    palette = [((i * 37) % 256, (i * 91) % 256, (i * 151) % 256) for i in range(64)]
    write_bmp(folder / "chart8.bmp", width, height, 8, palette, 1, rle8(index))

    Image.fromarray(rgb, "RGB").save(folder / "photo.png")
    Image.fromarray(rgb, "RGB").save(folder / "photo.jpg", quality=90)
    del rgb

    many = folder / "many"
    many.mkdir(exist_ok=True)
    for i in range(1000):
        Image.fromarray(photo(512, 384, rng), "RGB").save(many / f"{i:04d}.bmp")


if __name__ == "__main__":
    main()
