#!/usr/bin/env python3
"""Writes ui/resources/MAINICON.ico: the program's 32 x 32, 16-colour icon, a
cluster of four blue buildings with yellow lit windows on a transparent
background. From the same drawing it writes the desktop's icons,
desktop/icons/histogram-N.png at the usual sizes and desktop/icons/histogram.svg.
Run it again after changing the drawing below."""
import os
import struct
import zlib

SIZE = 32
# The 16-colour palette (blue, green, red, reserved), the usual VGA colours.
PALETTE = [
    (0, 0, 0), (0, 0, 128), (0, 128, 0), (0, 128, 128), (128, 0, 0), (128, 0, 128), (128, 128, 0),
    (192, 192, 192), (128, 128, 128), (0, 0, 255), (0, 255, 0), (0, 255, 255), (255, 0, 0),
    (255, 0, 255), (255, 255, 0), (255, 255, 255),
]  # as (red, green, blue)
BLACK, NAVY, GREY, BLUE, YELLOW = 0, 1, 8, 9, 14

# Buildings as (left, top, width): each stands on the bottom row, back to front.
BUILDINGS = [(2, 9, 8, BLUE), (19, 4, 8, NAVY), (9, 13, 8, NAVY), (24, 15, 7, BLUE)]


def draw():
    pixels = [[None] * SIZE for _ in range(SIZE)]  # None: transparent
    for left, top, width, colour in BUILDINGS:
        for y in range(top, SIZE):
            for x in range(left, left + width):
                edge = x in (left, left + width - 1) or y == top
                pixels[y][x] = BLACK if edge else colour
        # Lit windows: two-by-two panes in rows, a few left dark.
        for y in range(top + 2, SIZE - 3, 4):
            for x in range(left + 2, left + width - 2, 3):
                if (x * 7 + y * 3) % 5 == 0:
                    continue
                for dy in (0, 1):
                    for dx in (0, 1):
                        if x + dx < left + width - 1:
                            pixels[y + dy][x + dx] = YELLOW
    return pixels


def ico_bytes(pixels):
    xor_stride = SIZE // 2  # 4 bits a pixel, rows already a multiple of 4 bytes
    and_stride = 4
    xor = bytearray()
    mask = bytearray()
    for row in reversed(pixels):  # bottom-up
        packed = bytearray()
        for x in range(0, SIZE, 2):
            hi = row[x] if row[x] is not None else 0
            lo = row[x + 1] if row[x + 1] is not None else 0
            packed.append(hi << 4 | lo)
        xor += packed
        bits = 0
        for x in range(SIZE):
            bits = bits << 1 | (1 if row[x] is None else 0)
        mask += struct.pack(">I", bits)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 4, 0, len(xor) + len(mask), 0, 0, 16, 0)
    image = header + palette + bytes(xor) + bytes(mask)
    assert len(xor) == xor_stride * SIZE and len(mask) == and_stride * SIZE
    directory = struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", SIZE, SIZE, 16, 0, 1, 4, len(image), 6 + 16)
    return directory + image


# The sizes a desktop's icon theme looks for, in pixels.
DESKTOP_SIZES = [16, 22, 24, 32, 48, 64, 128, 256]


def rgba(index):
    if index is None:
        return (0, 0, 0, 0)
    return PALETTE[index] + (255,)


def scaled(pixels, size):
    """The drawing at size x size: each pixel gets the mean of the drawing's
    pixels under it, weighted by the area they cover (colour premultiplied by
    alpha), so a multiple of 32 keeps every pixel sharp."""
    step = SIZE / size
    rows = []
    for oy in range(size):
        row = []
        y0, y1 = oy * step, (oy + 1) * step
        for ox in range(size):
            x0, x1 = ox * step, (ox + 1) * step
            acc = [0.0, 0.0, 0.0, 0.0]
            for y in range(int(y0), min(SIZE, int(-(-y1 // 1)))):
                h = min(y1, y + 1) - max(y0, y)
                for x in range(int(x0), min(SIZE, int(-(-x1 // 1)))):
                    w = min(x1, x + 1) - max(x0, x)
                    r, g, b, a = rgba(pixels[y][x])
                    weight = w * h * a / 255
                    acc[0] += r * weight
                    acc[1] += g * weight
                    acc[2] += b * weight
                    acc[3] += weight
            alpha = acc[3] / (step * step)
            if acc[3] == 0:
                row.append((0, 0, 0, 0))
            else:
                row.append(tuple(round(c / acc[3]) for c in acc[:3]) + (round(alpha * 255),))
        rows.append(row)
    return rows


def png_bytes(rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    size = len(rows)
    raw = b"".join(b"\0" + bytes(c for pixel in row for c in pixel) for row in rows)
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def svg_text(pixels):
    """One rectangle per run of equal pixels in a row, grown downwards over
    the rows below that repeat it, on the drawing's grid."""
    runs = {}  # (x, width, colour) -> [top, height] of the run still growing
    rects = []
    for y, row in enumerate(pixels + [[None] * SIZE]):
        current = set()
        x = 0
        while x < SIZE:
            end = x
            while end < SIZE and row[end] == row[x]:
                end += 1
            if row[x] is not None:
                current.add((x, end - x, row[x]))
            x = end
        for key in list(runs):
            if key not in current:
                rects.append(key + tuple(runs.pop(key)))
        for key in current:
            if key in runs:
                runs[key][1] += 1
            else:
                runs[key] = [y, 1]
    lines = []
    for x, width, colour, top, height in sorted(rects, key=lambda r: (r[3], r[0])):
        r, g, b = PALETTE[colour]
        lines.append(f'  <rect x="{x}" y="{top}" width="{width}" height="{height}" fill="#{r:02x}{g:02x}{b:02x}"/>')
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{SIZE}" height="{SIZE}" viewBox="0 0 {SIZE} {SIZE}"'
            ' shape-rendering="crispEdges">\n' + "\n".join(lines) + "\n</svg>\n")


def main():
    top = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    pixels = draw()
    with open(os.path.join(top, "ui", "resources", "MAINICON.ico"), "wb") as f:
        f.write(ico_bytes(pixels))
    icons = os.path.join(top, "desktop", "icons")
    os.makedirs(icons, exist_ok=True)
    for size in DESKTOP_SIZES:
        with open(os.path.join(icons, f"histogram-{size}.png"), "wb") as f:
            f.write(png_bytes(scaled(pixels, size)))
    with open(os.path.join(icons, "histogram.svg"), "w") as f:
        f.write(svg_text(pixels))


if __name__ == "__main__":
    main()
