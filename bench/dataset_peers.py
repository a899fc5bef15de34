#!/usr/bin/python3
"""The data-set peers of `rgbhist --total --stats`, and the pictures they run on.

  dataset_peers.py make FOLDER COUNT KIND [WIDTH HEIGHT]
      COUNT photo-like pictures, each of its own (shapes with soft edges
      under textured light, fine noise), in FOLDER as 000000.jpg,
      000001.png, ... KIND "mix" cycles through twelve kinds, a quarter of
      the files in each format: JPEG of quality 90 (3 of 12), PNG (3),
      WebP lossy of quality 80 (2) and lossless (1), TIFF uncompressed, LZW
      and Deflate (1 each, in Pillow's strips). KIND "bmp" writes 24-bit
      bitmaps. The sizes cycle through 640 x 480, 800 x 600, 1024 x 768,
      1280 x 960 and 1600 x 1200, every seventh picture upright, unless
      WIDTH and HEIGHT are given. Pictures already in FOLDER are kept, so
      that a set cut short is completed by running make again.
  dataset_peers.py pillow FOLDER N
      Pool(N) of Pillow's Image.open(f) (converted to RGB when it is not),
      histogram() and their sum; prints JSON {"files", "red", "green",
      "blue"}, each channel with the summed counts and the mean and
      population standard deviation of all pixels, in float64 from them.
  dataset_peers.py numpy FOLDER N
      Pool(N) of what normalising a training set takes in numpy: each file
      decoded by Pillow, np.asarray, float64 sums and sums of squares per
      channel (from np.bincount of each channel), summed over the files;
      prints JSON {"files", "red", "green", "blue"}, each channel with
      "mean" and "stddev".
"""

import json
import os
import sys
from multiprocessing import Pool
from pathlib import Path

import numpy as np
from PIL import Image, ImageDraw, ImageFilter

PICTURE_SUFFIXES = {".bmp", ".png", ".jpg", ".jpeg", ".webp", ".tif", ".tiff", ".gif"}

# The mix's cycle: (suffix, Pillow's save options).
MIX = [
    ("jpg", {"quality": 90}),
    ("png", {}),
    ("webp", {"quality": 80}),
    ("tif", {}),
    ("jpg", {"quality": 90}),
    ("png", {}),
    ("webp", {"lossless": True}),
    ("tif", {"compression": "tiff_lzw"}),
    ("jpg", {"quality": 90}),
    ("png", {}),
    ("webp", {"quality": 80}),
    ("tif", {"compression": "tiff_adobe_deflate"}),
]
SIZES = [(640, 480), (800, 600), (1024, 768), (1280, 960), (1600, 1200)]


def files_of(folder):
    return sorted(str(p) for p in Path(folder).iterdir() if p.suffix.lower() in PICTURE_SUFFIXES)


def texture(rng, width, height, step, channels):
    """Random values every `step` pixels, bicubically smoothed, in -1..1."""
    coarse = rng.integers(0, 256, size=(height // step + 2, width // step + 2, channels), dtype=np.uint8)
    smooth = Image.fromarray(coarse.squeeze(axis=2) if channels == 1 else coarse).resize((width, height), Image.BICUBIC)
    return (np.asarray(smooth, dtype=np.float32).reshape(height, width, channels) - 128) / 128


def photo(width, height, seed):
    rng = np.random.default_rng(seed)
    shapes = Image.new("RGB", (width, height), tuple(int(v) for v in rng.integers(40, 216, 3)))
    draw = ImageDraw.Draw(shapes)
    for _ in range(12):
        corners = [(int(rng.integers(0, width)), int(rng.integers(0, height))) for _ in range(rng.integers(3, 7))]
        draw.polygon(corners, fill=tuple(int(v) for v in rng.integers(0, 256, 3)))
    pixels = np.asarray(shapes.filter(ImageFilter.GaussianBlur(1.2)), dtype=np.float32) * 0.7
    light = 0.6 * texture(rng, width, height, max(width, height) // 4, 1)
    for step, amplitude in ((40, 0.25), (10, 0.15), (3, 0.1)):
        light += amplitude * texture(rng, width, height, step, 1)
    pixels = pixels * (1 + 0.5 * light) + 40 * light + 20 * texture(rng, width, height, max(width, height) // 8, 3)
    pixels += 2.5 * rng.standard_normal(size=(height, width, 3), dtype=np.float32)
    return Image.fromarray(np.clip(pixels, 0, 255).astype(np.uint8), "RGB")


def make_one(args):
    folder, i, kind, size = args
    width, height = size or SIZES[i % len(SIZES)]
    if size is None and i % 7 == 3:
        width, height = height, width
    suffix, options = ("bmp", {}) if kind == "bmp" else MIX[i % len(MIX)]
    path = os.path.join(folder, f"{i:06d}.{suffix}")
    if os.path.exists(path):
        return
    # Written whole under another name first, so that a set cut short can be
    # completed by running make again.
    part = path + ".part"
    photo(width, height, i).save(part, format=Image.registered_extensions()[f".{suffix}"], **options)
    os.replace(part, path)


def histogram(path):
    with Image.open(path) as image:
        return (image if image.mode == "RGB" else image.convert("RGB")).histogram()


VALUES = np.arange(256, dtype=np.float64)


def moments(path):
    with Image.open(path) as image:
        pixels = np.asarray(image if image.mode == "RGB" else image.convert("RGB")).reshape(-1, 3)
    # A table of each channel's values sums them exactly, at a third of the
    # cost of a float64 copy of the pixels and their squares.
    counts = np.stack([np.bincount(pixels[:, c], minlength=256) for c in range(3)])
    return len(pixels), counts @ VALUES, counts @ (VALUES * VALUES)


def pillow_total(pool, files):
    total = np.zeros(768, dtype=np.int64)
    for counts in pool.imap_unordered(histogram, files, chunksize=8):
        total += counts
    result = {"files": len(files)}
    values = np.arange(256, dtype=np.float64)
    for c, name in enumerate(("red", "green", "blue")):
        counts = total[256 * c : 256 * (c + 1)]
        n = counts.sum()
        mean = float((counts * values).sum() / n)
        stddev = float(np.sqrt((counts * (values - mean) ** 2).sum() / n))
        result[name] = {"counts": counts.tolist(), "mean": mean, "stddev": stddev}
    return result


def numpy_total(pool, files):
    n, sums, squares = 0, np.zeros(3), np.zeros(3)
    for count, s, q in pool.imap_unordered(moments, files, chunksize=8):
        n, sums, squares = n + count, sums + s, squares + q
    mean = sums / n
    stddev = np.sqrt(squares / n - mean * mean)
    result = {"files": len(files)}
    for c, name in enumerate(("red", "green", "blue")):
        result[name] = {"mean": float(mean[c]), "stddev": float(stddev[c])}
    return result


def main():
    command, folder = sys.argv[1], sys.argv[2]
    if command == "make":
        count, kind = int(sys.argv[3]), sys.argv[4]
        size = (int(sys.argv[5]), int(sys.argv[6])) if len(sys.argv) > 6 else None
        os.makedirs(folder, exist_ok=True)
        with Pool(os.cpu_count()) as pool:
            pool.map(make_one, [(folder, i, kind, size) for i in range(count)], chunksize=16)
        return
    files = files_of(folder)
    with Pool(int(sys.argv[3])) as pool:
        result = pillow_total(pool, files) if command == "pillow" else numpy_total(pool, files)
    json.dump(result, sys.stdout)
    print()


if __name__ == "__main__":
    main()
