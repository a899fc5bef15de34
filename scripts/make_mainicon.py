#!/usr/bin/env python3
"""Writes ui/resources/MAINICON.ico: the program's 32 x 32, 16-colour icon, a
cluster of four blue buildings with yellow lit windows on a transparent
background. Run it again after changing the drawing below."""
import os
import struct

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


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "ui", "resources", "MAINICON.ico")
    with open(out, "wb") as f:
        f.write(ico_bytes(draw()))


if __name__ == "__main__":
    main()
