#!/usr/bin/python3
"""Checks that rgbhist counts PNG, JPEG, WebP, TIFF and GIF files as
Pillow's Image.open(f).convert("RGB").histogram() does, over the kinds of
file the formats allow: every PNG colour type and bit depth (written here
chunk by chunk where Pillow cannot write them), interlaced, with
transparency, with a palette shorter than its indices; JPEG in colour with
each chroma subsampling, grey, CMYK, progressive, at odd sizes; WebP lossy
and lossless, with and without alpha, animated, with a first frame smaller
than its canvas; TIFF in every colour kind and depth rgbhist counts, each
compression, striped and tiled, with several pages; GIF with global and
local colour tables, none, a short one, transparency, interlace, and a first
frame smaller than its screen or reaching past it (written here byte by
byte where Pillow cannot write them).

  pillow_formats.py RGBHIST FOLDER

Writes the files into FOLDER, prints one line per file and exits 1 when any
counts differ, apart from the one difference rgbhist states: a 16-bit grey
PNG or TIFF counts the high byte of its samples, where Pillow clips them to
255.
"""

import shutil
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


def tiff(path, pixels, depth, photometric, tile=None, extra=None, colormap=None, big_endian=False):
    """An uncompressed TIFF of one page, striped (one strip per row) or in
    tiles of `tile` x `tile`; pixels: height x width x samples."""
    height, width, samples = pixels.shape
    order = ">" if big_endian else "<"

    def pack(rows):
        if depth == 16:
            return b"".join(struct.pack(order + "H", int(v)) for v in rows.reshape(-1))
        return b"".join(pack_row(row.reshape(-1), depth) for row in rows)

    blocks = []
    if tile:
        for y in range(0, height, tile):
            for x in range(0, width, tile):
                part = np.zeros((tile, tile, samples), dtype=pixels.dtype)
                sub = pixels[y : y + tile, x : x + tile]
                part[: sub.shape[0], : sub.shape[1]] = sub
                blocks.append(pack(part))
    else:
        blocks = [pack(pixels[y : y + 1]) for y in range(height)]
    tags = {256: (4, [width]), 257: (4, [height]), 258: (3, [depth] * samples), 259: (3, [1]),
            262: (3, [photometric]), 277: (3, [samples]), 284: (3, [1])}
    if extra is not None:
        tags[338] = (3, [extra])
    if colormap is not None:
        tags[320] = (3, list(colormap))
    data = b"".join(blocks)
    header = 8
    offsets, at = [], header
    for block in blocks:
        offsets.append(at)
        at += len(block)
    if tile:
        tags.update({322: (4, [tile]), 323: (4, [tile]), 324: (4, offsets), 325: (4, [len(b) for b in blocks])})
    else:
        tags.update({273: (4, offsets), 278: (4, [1]), 279: (4, [len(b) for b in blocks])})
    ifd_at = header + len(data)
    ifd_at += ifd_at % 2
    entries, overflow = b"", b""
    overflow_at = ifd_at + 2 + 12 * len(tags) + 4
    for tag in sorted(tags):
        kind, values = tags[tag]
        code = "H" if kind == 3 else "I"
        raw = b"".join(struct.pack(order + code, v) for v in values)
        if len(raw) <= 4:
            value = raw.ljust(4, b"\0")
        else:
            value = struct.pack(order + "I", overflow_at + len(overflow))
            overflow += raw
        entries += struct.pack(order + "HHI", tag, kind, len(values)) + value
    magic = b"MM\0*" if big_endian else b"II*\0"
    out = magic + struct.pack(order + "I", ifd_at) + data
    out = out.ljust(ifd_at, b"\0")
    out += struct.pack(order + "H", len(tags)) + entries + struct.pack(order + "I", 0) + overflow
    Path(path).write_bytes(out)


def gif_lzw(indices):
    """Indices coded with 8-bit LZW that never grows its table: a clear code
    before every 250 literals keeps the codes at 9 bits."""
    clear, end = 256, 257
    codes = []
    for i, index in enumerate(indices):
        if i % 250 == 0:
            codes.append(clear)
        codes.append(int(index))
    codes.append(end)
    bits, count, out = 0, 0, bytearray()
    for code in codes:
        bits |= code << count
        count += 9
        while count >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            count -= 8
    if count:
        out.append(bits)
    blocks = b"".join(bytes([len(out[i : i + 255])]) + out[i : i + 255] for i in range(0, len(out), 255))
    return b"\x08" + blocks + b"\0"


def colour_table(colours):
    """A GIF colour table's flag bits and bytes, padded to a power of two."""
    size = 1
    while (1 << size) < len(colours) // 3:
        size += 1
    return size - 1, colours.ljust(3 << size, b"\0")


def gif(path, screen, frame, indices, global_colours=None, local_colours=None, transparent=None):
    """A GIF of one frame: screen (width, height), frame (left, top, width,
    height), indices row by row."""
    out = b"GIF89a" + struct.pack("<HH", *screen)
    if global_colours is not None:
        bits, table = colour_table(global_colours)
        out += bytes([0x80 | bits, 0, 0]) + table
    else:
        out += bytes([0, 0, 0])
    if transparent is not None:
        out += b"\x21\xf9\x04" + bytes([1, 0, 0, transparent, 0])
    out += b"," + struct.pack("<HHHH", *frame)
    if local_colours is not None:
        bits, table = colour_table(local_colours)
        out += bytes([0x80 | bits]) + table
    else:
        out += b"\0"
    out += gif_lzw(indices.reshape(-1)) + b";"
    Path(path).write_bytes(out)


def riff_chunk(kind, data):
    return kind + struct.pack("<I", len(data)) + data + (b"\0" if len(data) % 2 else b"")


def webp_animation(path, canvas, frames):
    """An animated WebP: canvas (width, height); frames of (x, y, still WebP
    file), each frame the still file's bitstream chunks."""
    width, height = canvas
    vp8x = bytes([0x02, 0, 0, 0]) + struct.pack("<I", width - 1)[:3] + struct.pack("<I", height - 1)[:3]
    body = riff_chunk(b"VP8X", vp8x) + riff_chunk(b"ANIM", bytes([0, 0, 0, 0, 0, 0]))
    for x, y, still in frames:
        with Image.open(still) as image:
            w, h = image.size
        payload = Path(still).read_bytes()[12:]
        if payload[:4] == b"VP8X":
            payload = payload[8 + 10 :]
        header = b"".join(struct.pack("<I", v)[:3] for v in (x // 2, y // 2, w - 1, h - 1, 100)) + bytes([0x02])
        body += riff_chunk(b"ANMF", header + payload)
    Path(path).write_bytes(b"RIFF" + struct.pack("<I", 4 + len(body)) + b"WEBP" + body)


def make_webp_tiff_gif(folder, rng, photo, files):
    rgb = Image.fromarray(photo, "RGB")
    alpha = Image.fromarray(rng.integers(0, 256, size=photo.shape[:2], dtype=np.uint8), "L")
    rgba = rgb.copy()
    rgba.putalpha(alpha)
    for name, image, kwargs in (("lossy.webp", rgb, {"quality": 80}), ("lossy-alpha.webp", rgba, {"quality": 80}),
                                ("lossless.webp", rgb, {"lossless": True}),
                                ("lossless-alpha.webp", rgba, {"lossless": True}),
                                ("lossy-tiny.webp", rgb.crop((0, 0, 3, 2)), {"quality": 90}),
                                ("animated.webp", rgb, {"save_all": True, "duration": 50,
                                                        "append_images": [rgb.rotate(90), rgba]})):
        image.save(folder / name, **kwargs)
        files[name] = None
    rgb.crop((0, 0, 40, 30)).save(folder / "frame.webp", lossless=True)
    rgb.crop((10, 10, 60, 50)).save(folder / "frame2.webp", quality=70)
    webp_animation(folder / "animated-offset.webp", (90, 70), [(20, 10, folder / "frame.webp"),
                                                                (0, 0, folder / "frame2.webp")])
    files["animated-offset.webp"] = None

    for compression in ("raw", "tiff_lzw", "tiff_deflate", "packbits", "jpeg", "tiff_adobe_deflate"):
        name = f"rgb-{compression}.tif"
        rgb.save(folder / name, compression=compression)
        files[name] = None
    for mode in ("RGBA", "L", "LA", "1", "P", "CMYK", "I;16"):
        name = f"{mode.replace(';', '')}.tif"
        image = rgba if mode == "RGBA" else rgb.convert(mode) if mode != "I;16" else None
        if image is None:
            image = Image.fromarray((photo[:, :, 0].astype(np.uint16) * 257), "I;16")
        image.save(folder / name, compression="tiff_lzw")
        files[name] = "grey16" if mode == "I;16" else None
    rgb.convert("L").save(folder / "grey-jpeg.tif", compression="jpeg")
    rgb.save(folder / "pages.tif", save_all=True, append_images=[rgb.rotate(90), rgb.convert("L")])
    files.update({"grey-jpeg.tif": None, "pages.tif": None})
    h, w = 23, 37
    for depth in (1, 2, 4, 8):
        for photometric, kind in ((0, "miniswhite"), (1, "minisblack")):
            name = f"{kind}{depth}.tif"
            tiff(folder / name, rng.integers(0, 1 << depth, size=(h, w, 1)), depth, photometric)
            files[name] = None
        entries = 1 << depth
        name = f"palette{depth}.tif"
        colormap = [int(v) for v in rng.integers(0, 65536, size=3 * entries)]
        tiff(folder / name, rng.integers(0, entries, size=(h, w, 1)), depth, 3, colormap=colormap, big_endian=True)
        files[name] = None
    for samples, photometric, extra, kind in ((3, 2, None, "rgb"), (4, 2, 2, "rgba"), (4, 2, 1, "rgb-premultiplied"),
                                              (4, 5, None, "cmyk"), (2, 1, 2, "greyalpha")):
        for depth in (8, 16):
            if depth == 16 and kind == "rgb-premultiplied":
                continue
            top = (1 << depth) - 1
            pixels = rng.integers(0, top + 1, size=(h, w, samples))
            if kind == "rgb-premultiplied":
                pixels[:, :, :3] = pixels[:, :, :3] * pixels[:, :, 3:] // 255
            for tile, label in ((None, ""), (16, "-tiled")):
                name = f"{kind}{depth}{label}.tif"
                tiff(folder / name, pixels, depth, photometric, tile=tile, extra=extra, big_endian=depth == 16)
                files[name] = None
    tiff(folder / "minisblack16.tif", rng.integers(0, 65536, size=(h, w, 1)), 16, 1)
    files["minisblack16.tif"] = "grey16"
    if shutil.which("convert"):
        # libtiff's own tiles, compressed, as ImageMagick writes them.
        rgb.save(folder / "source.png")
        for compression in ("LZW", "Zip", "JPEG"):
            name = f"tiled-{compression.lower()}.tif"
            subprocess.run(["convert", str(folder / "source.png"), "-define", "tiff:tile-geometry=64x64",
                            "-compress", compression, str(folder / name)], check=True)
            files[name] = None

    rgb.convert("P").save(folder / "palette.gif")
    rgb.convert("L").save(folder / "grey.gif", interlace=True)
    rgb.convert("P").save(folder / "transparent.gif", transparency=3)
    rgb.convert("P").save(folder / "animated.gif", save_all=True, append_images=[rgb.rotate(90).convert("P")])
    files.update({"palette.gif": None, "grey.gif": None, "transparent.gif": None, "animated.gif": None})
    colours = bytes(rng.integers(0, 256, size=3 * 256, dtype=np.uint8))
    small = rng.integers(0, 256, size=(9, 11))
    for name, kwargs in (("inset.gif", {"screen": (30, 20), "frame": (5, 4, 11, 9), "global_colours": colours}),
                         ("inset-transparent.gif", {"screen": (30, 20), "frame": (5, 4, 11, 9),
                                                    "global_colours": colours, "transparent": 200}),
                         ("past-screen.gif", {"screen": (8, 8), "frame": (3, 2, 11, 9), "global_colours": colours}),
                         ("local-table.gif", {"screen": (11, 9), "frame": (0, 0, 11, 9), "global_colours": colours,
                                              "local_colours": colours[::-1]}),
                         ("short-table.gif", {"screen": (11, 9), "frame": (0, 0, 11, 9),
                                              "global_colours": colours[: 3 * 16]}),
                         ("no-table.gif", {"screen": (11, 9), "frame": (0, 0, 11, 9)})):
        gif(folder / name, indices=small, **kwargs)
        files[name] = None


def pillow_counts(path):
    """Pillow's counts, or None for a file that Pillow cannot read."""
    try:
        with Image.open(path) as image:
            return image.convert("RGB").histogram()
    except (OSError, ValueError) as error:
        print(f"  ({path.name}: Pillow: {error})")
        return None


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
    make_webp_tiff_gif(folder, rng, photo, files)
    return files


def main():
    rgbhist, folder = sys.argv[1], Path(sys.argv[2])
    folder.mkdir(parents=True, exist_ok=True)
    files = make_files(folder, np.random.default_rng(7))
    status = 0
    for name, known in files.items():
        path = folder / name
        ours, theirs = rgbhist_counts(rgbhist, path), pillow_counts(path)
        if theirs is None:
            print(f"{name}: Pillow cannot read it; rgbhist counts it")
        elif ours == theirs:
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
