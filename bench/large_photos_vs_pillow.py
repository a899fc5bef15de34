#!/usr/bin/python3
"""One 8000 x 6000 WebP, TIFF and GIF each: rgbhist against Pillow's
Image.open(f).convert("RGB").histogram(), one process each.

  large_photos_vs_pillow.py RGBHIST FOLDER

Writes the three pictures into FOLDER (a photo-like picture: smooth ramps
with noise; the WebP lossy at quality 80, the TIFF with LZW in Pillow's
strips, the GIF in the web palette without dithering), checks that rgbhist's
counts equal Pillow's, and only then runs each tool once per file under
/usr/bin/time, printing wall time and peak resident memory and their ratios.
Exits 1 when counts differ.
"""

import os
import subprocess
import sys
from pathlib import Path

import numpy as np
from PIL import Image

PILLOW = "import sys\nfrom PIL import Image\nImage.open(sys.argv[1]).convert('RGB').histogram()\n"


def photo(width, height):
    rng = np.random.default_rng(1)
    x = (np.arange(width, dtype=np.uint32) * 200 // width).astype(np.uint8)
    y = (np.arange(height, dtype=np.uint32) * 200 // height).astype(np.uint8)
    pixels = np.empty((height, width, 3), dtype=np.uint8)
    pixels[:, :, 0] = x[None, :]
    pixels[:, :, 1] = y[:, None]
    pixels[:, :, 2] = (x[None, :] // 2 + y[:, None] // 2)
    pixels += rng.integers(0, 40, size=pixels.shape, dtype=np.uint8)
    return Image.fromarray(pixels, "RGB")


def make(folder):
    files = [folder / "large.webp", folder / "large.tif", folder / "large.gif"]
    if all(f.exists() for f in files):
        return files
    image = photo(8000, 6000)
    image.save(files[0], quality=80)
    image.save(files[1], compression="tiff_lzw")
    image.convert("P", palette=Image.Palette.WEB, dither=Image.Dither.NONE).save(files[2])
    return files


def timed(command):
    """Wall seconds and peak resident KiB of one run."""
    result = subprocess.run(["/usr/bin/time", "-f", "%e %M"] + command, capture_output=True, text=True, check=True)
    wall, peak = result.stderr.strip().splitlines()[-1].split()
    return float(wall), int(peak), result.stdout


def rgbhist_counts(out):
    red, green, blue = [0] * 256, [0] * 256, [0] * 256
    for line in out.splitlines()[1:]:
        value, r, g, b = (int(x) for x in line.rsplit(",", 4)[1:])
        red[value], green[value], blue[value] = r, g, b
    return red + green + blue


def main():
    rgbhist, folder = sys.argv[1], Path(sys.argv[2])
    folder.mkdir(parents=True, exist_ok=True)
    files = make(folder)
    status = 0
    for path in files:
        ours = rgbhist_counts(subprocess.run([rgbhist, "-j", "1", str(path)], capture_output=True, text=True,
                                             check=True).stdout)
        with Image.open(path) as image:
            theirs = image.convert("RGB").histogram()
        if ours != theirs:
            print(f"{path.name}: DIFFERENT counts from Pillow")
            status = 1
    if status:
        sys.exit(status)
    print(f"counts equal; {os.cpu_count()} processors, load {os.getloadavg()[0]:.1f}")
    print("file | size | rgbhist s | Pillow s | wall ratio | rgbhist MiB | Pillow MiB | memory ratio")
    for path in files:
        ours = timed([rgbhist, "-j", "1", str(path)])
        theirs = timed([sys.executable, "-c", PILLOW, str(path)])
        print(f"{path.name} | {path.stat().st_size / 2**20:.1f} MiB | {ours[0]:.2f} | {theirs[0]:.2f} | "
              f"{ours[0] / theirs[0]:.2f} | {ours[1] / 1024:.0f} | {theirs[1] / 1024:.0f} | {ours[1] / theirs[1]:.3f}")


if __name__ == "__main__":
    main()
