#!/usr/bin/env python3
"""Converts an X window dump (xwd, 24-bit TrueColor at 24 or 32 bits a
pixel, as Xvfb gives) to a PNG, with the standard library only: the machines that take
the screenshots need no image toolkit.

    xwd_to_png.py IN.xwd OUT.png [X Y WIDTH HEIGHT]
    xwd_to_png.py --pixel IN.xwd X Y

The optional rectangle crops the dump (root-window coordinates). --pixel
prints the colour at (X, Y) as "R G B" instead, for tests that wait for
something to appear on screen."""
import struct
import sys
import zlib


def read_xwd(path, only_row=None):
    data = open(path, 'rb').read()
    fields = struct.unpack('>25I', data[:100])
    (header_size, _version, _format, depth, width, height, _xoffset, byte_order,
     _unit, _bit_order, _pad, bits_per_pixel, bytes_per_line, _visual,
     red_mask, green_mask, blue_mask, _bits_rgb, _cmap_entries, ncolors) = fields[:20]
    if bits_per_pixel not in (24, 32) or depth not in (24, 32):
        raise SystemExit(f'xwd_to_png: {bits_per_pixel} bits a pixel, depth {depth}: only TrueColor is read')
    step = bits_per_pixel // 8
    start = header_size + 12 * ncolors
    shifts = [(m & -m).bit_length() - 1 for m in (red_mask, green_mask, blue_mask)]
    order = '<' if byte_order == 0 else '>'
    rows = []
    for y in range(height):
        if only_row is not None and y != only_row:
            rows.append(b'')
            continue
        line = data[start + y * bytes_per_line: start + y * bytes_per_line + step * width]
        if step == 4:
            words = struct.unpack(f'{order}{width}I', line)
        else:
            words = [int.from_bytes(line[3 * x: 3 * x + 3], 'little' if order == '<' else 'big')
                     for x in range(width)]
        row = bytearray(3 * width)
        for x, p in enumerate(words):
            row[3 * x] = (p >> shifts[0]) & 0xFF
            row[3 * x + 1] = (p >> shifts[1]) & 0xFF
            row[3 * x + 2] = (p >> shifts[2]) & 0xFF
        rows.append(bytes(row))
    return width, height, rows


def write_png(path, width, height, rows):
    def chunk(kind, body):
        return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body) & 0xFFFFFFFF)
    raw = b''.join(b'\x00' + r for r in rows)
    png = b'\x89PNG\r\n\x1a\n'
    png += chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0))
    png += chunk(b'IDAT', zlib.compress(raw, 9))
    png += chunk(b'IEND', b'')
    open(path, 'wb').write(png)


def main():
    if len(sys.argv) == 5 and sys.argv[1] == '--pixel':
        x, y = int(sys.argv[3]), int(sys.argv[4])
        _width, _height, rows = read_xwd(sys.argv[2], only_row=y)
        print(rows[y][3 * x], rows[y][3 * x + 1], rows[y][3 * x + 2])
        return
    if len(sys.argv) not in (3, 7):
        raise SystemExit(__doc__)
    width, height, rows = read_xwd(sys.argv[1])
    if len(sys.argv) == 7:
        x, y, w, h = (int(v) for v in sys.argv[3:7])
        x, y = max(0, x), max(0, y)
        w, h = min(w, width - x), min(h, height - y)
        rows = [r[3 * x: 3 * (x + w)] for r in rows[y: y + h]]
        width, height = w, h
    write_png(sys.argv[2], width, height, rows)


if __name__ == '__main__':
    main()
