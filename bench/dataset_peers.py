#!/usr/bin/python3
"""The data-set peers of `rgbhist --total --stats`, and the pictures they run on.

  dataset_peers.py make FOLDER COUNT KIND [WIDTH HEIGHT]
      COUNT pictures of WIDTH x HEIGHT (default 320 x 240), each a photo of
      its own: KIND "mix" alternates JPEG (quality 90) and PNG; "bmp" writes
      24-bit bitmaps. Names 000000.jpg, 000001.png, ... in FOLDER.
  dataset_peers.py pillow FOLDER N
      Pool(N) of Image.open(f).convert("RGB").histogram(), summed; prints
      JSON {"files", "red", "green", "blue"} with the summed counts, and the
      per-channel mean and standard deviation of all pixels from them.
  dataset_peers.py numpy FOLDER N
      Pool(N) of numpy float64 sums and sums of squares over every file's
      pixels, the loop people write to normalise a training set; prints JSON
      {"files", "mean", "stddev"} per channel.
"""

import json
import os
import sys
from multiprocessing import Pool
from pathlib import Path

import numpy as np
from PIL import Image

PICTURE_SUFFIXES = {".bmp", ".png", ".jpg", ".jpeg", ".webp", ".tif", ".tiff", ".gif"}


def files_of(folder):
    return sorted(str(p) for p in Path(folder).iterdir() if p.suffix.lower() in PICTURE_SUFFIXES)


def photo(width, height, seed):
    rng = np.random.default_rng(seed)
    coarse = rng.integers(0, 256, size=(6, 8, 3), dtype=np.uint8)
    fields = np.asarray(Image.fromarray(coarse).resize((width, height), Image.BICUBIC), dtype=np.int16)
    noise = rng.normal(0, 6, size=(height, width, 3))
    return Image.fromarray(np.clip(fields + noise, 0, 255).astype(np.uint8), "RGB")


def make_one(args):
    folder, i, kind, width, height = args
    image = photo(width, height, i)
    if kind == "bmp":
        image.save(os.path.join(folder, f"{i:06d}.bmp"))
    elif i % 2 == 0:
        image.save(os.path.join(folder, f"{i:06d}.jpg"), quality=90)
    else:
        image.save(os.path.join(folder, f"{i:06d}.png"))


def histogram(path):
    with Image.open(path) as image:
        return image.convert("RGB").histogram()


def moments(path):
    with Image.open(path) as image:
        pixels = np.asarray(image.convert("RGB"), dtype=np.float64).reshape(-1, 3)
    return pixels.shape[0], pixels.sum(axis=0), (pixels * pixels).sum(axis=0)


def main():
    command, folder = sys.argv[1], sys.argv[2]
    if command == "make":
        count, kind = int(sys.argv[3]), sys.argv[4]
        width, height = (int(sys.argv[5]), int(sys.argv[6])) if len(sys.argv) > 6 else (320, 240)
        os.makedirs(folder, exist_ok=True)
        with Pool(os.cpu_count()) as pool:
            pool.map(make_one, [(folder, i, kind, width, height) for i in range(count)], chunksize=64)
        return
    files = files_of(folder)
    jobs = int(sys.argv[3])
    with Pool(jobs) as pool:
        if command == "pillow":
            total = np.zeros(768, dtype=np.int64)
            for h in pool.imap(histogram, files, chunksize=16):
                total += np.asarray(h, dtype=np.int64)
            result = {"files": len(files)}
            values = np.arange(256, dtype=np.float64)
            for c, name in enumerate(("red", "green", "blue")):
                counts = total[256 * c : 256 * (c + 1)]
                n = counts.sum()
                mean = float((counts * values).sum() / n)
                std = float(np.sqrt((counts * (values - mean) ** 2).sum() / n))
                result[name] = {"counts": counts.tolist(), "mean": mean, "stddev": std}
        else:
            n, sums, squares = 0, np.zeros(3), np.zeros(3)
            for count, s, q in pool.imap(moments, files, chunksize=16):
                n, sums, squares = n + count, sums + s, squares + q
            mean = sums / n
            std = np.sqrt(squares / n - mean * mean)
            result = {"files": len(files)}
            for c, name in enumerate(("red", "green", "blue")):
                result[name] = {"mean": float(mean[c]), "stddev": float(std[c])}
    json.dump(result, sys.stdout)
    print()


if __name__ == "__main__":
    main()
