#!/usr/bin/env python3
"""Builds Plinkard's two icons from the pixel grids in res/icons.

    make_icons.py GRID32 GRID16 OUTDIR

writes OUTDIR/app.ico (IDI_APP) and OUTDIR/defaultfile.ico (IDI_DEFAULTFILE).
Each holds a 32 x 32 and a 16 x 16 image, 16 colours with a transparency
mask. The default-file icon's 32 x 32 picture sits one row lower.

A grid has one character a pixel, top row first; lines starting with '#'
are comments. '.' is transparent; the letters below name the palette.
"""
import struct
import sys

# The standard 16-colour palette, as (letter, red, green, blue).
PALETTE = [
    ("K", 0x00, 0x00, 0x00),  # black
    ("M", 0x80, 0x00, 0x00),  # maroon
    ("G", 0x00, 0x80, 0x00),  # green
    ("O", 0x80, 0x80, 0x00),  # olive
    ("N", 0x00, 0x00, 0x80),  # navy
    ("P", 0x80, 0x00, 0x80),  # purple
    ("T", 0x00, 0x80, 0x80),  # teal
    ("S", 0xC0, 0xC0, 0xC0),  # silver
    ("D", 0x80, 0x80, 0x80),  # dark grey
    ("R", 0xFF, 0x00, 0x00),  # red
    ("L", 0x00, 0xFF, 0x00),  # lime
    ("Y", 0xFF, 0xFF, 0x00),  # yellow
    ("B", 0x00, 0x00, 0xFF),  # blue
    ("F", 0xFF, 0x00, 0xFF),  # fuchsia
    ("A", 0x00, 0xFF, 0xFF),  # aqua
    ("W", 0xFF, 0xFF, 0xFF),  # white
]
INDEX = {letter: i for i, (letter, _, _, _) in enumerate(PALETTE)}


def read_grid(path, size):
    rows = []
    with open(path) as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("#") or not line:
                continue
            rows.append(line)
    if len(rows) != size or any(len(r) != size for r in rows):
        sys.exit(f"make_icons: {path} must be {size} rows of {size} pixels")
    for y, row in enumerate(rows):
        for x, c in enumerate(row):
            if c != "." and c not in INDEX:
                sys.exit(f"make_icons: {path}:{y}:{x}: unknown colour {c!r}")
    return rows


def shifted_down(rows):
    if any(c != "." for c in rows[-1]):
        sys.exit("make_icons: the 32 x 32 grid's last row must be transparent to move it down")
    return ["." * len(rows[0])] + rows[:-1]


def image(rows):
    """One icon image: header, palette, 4-bit colours, 1-bit mask, bottom-up."""
    size = len(rows)
    colour_stride = (size * 4 + 31) // 32 * 4
    mask_stride = (size + 31) // 32 * 4
    colours = bytearray()
    mask = bytearray()
    for row in reversed(rows):
        line = bytearray(colour_stride)
        bits = bytearray(mask_stride)
        for x, c in enumerate(row):
            index = 0 if c == "." else INDEX[c]
            line[x // 2] |= index << (4 if x % 2 == 0 else 0)
            if c == ".":
                bits[x // 8] |= 0x80 >> (x % 8)
        colours += line
        mask += bits
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 4, 0,
                         len(colours) + len(mask), 0, 0, 16, 0)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for _, r, g, b in PALETTE)
    return header + palette + bytes(colours) + bytes(mask)


def icon_file(images):
    """An .ico file of (size, image bytes) pairs."""
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries = b""
    for size, data in images:
        entries += struct.pack("<BBBBHHII", size, size, 16, 0, 1, 4, len(data), offset)
        offset += len(data)
    return out + entries + b"".join(data for _, data in images)


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    big = read_grid(sys.argv[1], 32)
    small = read_grid(sys.argv[2], 16)
    outdir = sys.argv[3]
    with open(f"{outdir}/app.ico", "wb") as f:
        f.write(icon_file([(32, image(big)), (16, image(small))]))
    with open(f"{outdir}/defaultfile.ico", "wb") as f:
        f.write(icon_file([(32, image(shifted_down(big))), (16, image(small))]))


if __name__ == "__main__":
    main()
