"""Writes an EMF's monochrome pattern brushes out as colour ones, for a renderer
that draws EMR_CREATEMONOBRUSH wrong (Inkscape 1.2 takes a palette's colours
for DIB_PAL_INDICES, and one brush's pattern for all).

Each EMR_CREATEMONOBRUSH becomes an EMR_CREATEDIBPATTERNBRUSHPT of
DIB_RGB_COLORS whose colour table holds the text colour for 0 bits and the
background colour for 1 bits, as GDI's CreatePatternBrush documents for a
monochrome bitmap, taken where the brush is made: gnuplot sets its text
colour just before, and fills with the brush at once.

usage: colour_brushes.py IN.emf OUT.emf
"""
import struct
import sys

EMR_HEADER, EMR_SETTEXTCOLOR, EMR_SETBKCOLOR = 1, 24, 25
EMR_CREATEMONOBRUSH, EMR_CREATEDIBPATTERNBRUSHPT = 93, 94


def rgbquad(colorref):
    return bytes([(colorref >> 16) & 255, (colorref >> 8) & 255, colorref & 255, 0])


def main(src, dst):
    data = open(src, "rb").read()
    out = bytearray()
    text, background = 0x000000, 0xFFFFFF
    offset = 0
    while offset < len(data):
        kind, size = struct.unpack_from("<II", data, offset)
        record = data[offset:offset + size]
        if kind == EMR_SETTEXTCOLOR:
            text = struct.unpack_from("<I", record, 8)[0]
        elif kind == EMR_SETBKCOLOR:
            background = struct.unpack_from("<I", record, 8)[0]
        elif kind == EMR_CREATEMONOBRUSH:
            handle, _usage, off_bmi, _cb_bmi, off_bits, cb_bits = struct.unpack_from("<6I", record, 8)
            header = bytearray(record[off_bmi:off_bmi + 40])
            struct.pack_into("<I", header, 32, 2)  # biClrUsed
            bmi = bytes(header) + rgbquad(text) + rgbquad(background)
            bits = record[off_bits:off_bits + cb_bits]
            fixed = 32
            record = struct.pack("<8I", EMR_CREATEDIBPATTERNBRUSHPT, fixed + len(bmi) + len(bits), handle, 0, fixed,
                                 len(bmi), fixed + len(bmi), len(bits)) + bmi + bits
        out += record
        offset += size
    struct.pack_into("<I", out, 48, len(out))  # the header's nBytes
    open(dst, "wb").write(out)


if __name__ == "__main__":
    main(*sys.argv[1:3])
