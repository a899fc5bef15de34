#!/usr/bin/python3
"""The peers' way of counting a picture's channels, printed as rgbhist prints
its CSV (file,value,red,green,blue), so that the outputs can be compared.

  peer_count.py pillow FILE          Image.open + histogram()
  peer_count.py opencv FILE          cv2.imread + calcHist per channel
  peer_count.py pillow-hist FILE N   only histogram() on a loaded image, N
                                     times; prints the medians of wall and
                                     CPU time in seconds
  peer_count.py pillow-many FOLDER   Image.open + histogram() for every .bmp
                                     in FOLDER, in order of name, in one
                                     process; one CSV with all of them

Pillow counts a palette picture by its indices; they are mapped through the
palette here, which is what the picture's colours count to.
"""

import statistics
import sys
import time


def pillow_rgb_counts(image):
    if image.mode == "P":
        by_index = image.histogram()
        palette = image.getpalette()
        red, green, blue = [0] * 256, [0] * 256, [0] * 256
        for i, count in enumerate(by_index):
            if count:
                red[palette[3 * i]] += count
                green[palette[3 * i + 1]] += count
                blue[palette[3 * i + 2]] += count
        return red, green, blue
    if image.mode != "RGB":
        image = image.convert("RGB")
    h = image.histogram()
    return h[0:256], h[256:512], h[512:768]


def pillow(path):
    from PIL import Image

    with Image.open(path) as image:
        return pillow_rgb_counts(image)


def opencv(path):
    import cv2

    image = cv2.imread(path, cv2.IMREAD_COLOR)
    if image is None:
        raise SystemExit(f"opencv cannot read {path}")
    blue, green, red = (cv2.calcHist([image], [c], None, [256], [0, 256]).ravel().astype(int).tolist()
                        for c in range(3))
    return red, green, blue


def pillow_histogram_only(path, runs):
    from PIL import Image

    image = Image.open(path)
    image.load()
    wall, cpu = [], []
    for _ in range(runs):
        start, start_cpu = time.perf_counter(), time.process_time()
        image.histogram()
        wall.append(time.perf_counter() - start)
        cpu.append(time.process_time() - start_cpu)
    print(f"{statistics.median(wall):.6f} {statistics.median(cpu):.6f}")


def csv_lines(path, red, green, blue):
    return [f"{path},{v},{red[v]},{green[v]},{blue[v]}" for v in range(256)]


def main():
    tool, path = sys.argv[1], sys.argv[2]
    if tool == "pillow-hist":
        pillow_histogram_only(path, int(sys.argv[3]))
        return
    lines = ["file,value,red,green,blue"]
    if tool == "pillow-many":
        from pathlib import Path

        for name in sorted(p.name for p in Path(path).iterdir() if p.suffix == ".bmp"):
            lines += csv_lines(f"{path}/{name}", *pillow(f"{path}/{name}"))
    else:
        lines += csv_lines(path, *{"pillow": pillow, "opencv": opencv}[tool](path))
    print("\n".join(lines))


if __name__ == "__main__":
    main()
