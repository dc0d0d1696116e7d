#!/usr/bin/python3
"""Writes hostile picture files into a folder, for measuring what the
recognition costs on them (see hostile_pictures.sh).

  big-30000.png    30,000 x 30,000 one-bit PNG, all white (about 110 KB)
  big-10000.png    10,000 x 10,000 one-bit PNG, all white (about 12 KB)
  huge-1g.jpg      a JPEG header claiming 30,000 x 30,000, then zeros up to 1 GB
                   (a sparse file)
  frames-10000.gif a GIF of 10,000 frames of 64 x 64
  text-bomb.png    a small symbol picture whose last text chunk claims 2 GB
  header.mng       an MNG signature and header claiming 65,535 x 65,535
Standard library and segno (python3-segno); deterministic.
"""
import os
import struct
import sys
import zlib

import segno


def chunk(kind: bytes, body: bytes) -> bytes:
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)


def one_bit_png(width: int, height: int) -> bytes:
    row = b"\x00" + b"\xff" * ((width + 7) // 8)
    comp = zlib.compressobj(9)
    data = bytearray()
    block = row * 256
    left = height
    while left > 0:
        n = min(256, left)
        data += comp.compress(block if n == 256 else row * n)
        left -= n
    data += comp.flush()
    ihdr = struct.pack(">IIBBBBB", width, height, 1, 0, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", bytes(data)) + chunk(b"IEND", b"")


def symbol_png() -> bytes:
    """A symbol of "HELLO WORLD", 8 px a module, 8-bit gray, without text chunks."""
    matrix = segno.make_qr("HELLO WORLD", error="m").matrix
    n = len(matrix)
    scale, quiet = 8, 4
    size = (n + 2 * quiet) * scale
    raw = bytearray()
    for y in range(size):
        raw.append(0)
        my = y // scale - quiet
        for x in range(size):
            mx = x // scale - quiet
            dark = 0 <= mx < n and 0 <= my < n and matrix[my][mx]
            raw.append(0 if dark else 255)
    ihdr = struct.pack(">IIBBBBB", size, size, 8, 0, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(bytes(raw), 9))


def text_bomb() -> bytes:
    # The text chunk claims 2 GB but the file ends a few bytes later.
    return symbol_png() + struct.pack(">I", 0x7FFFFFF0) + b"tEXtComment\x00" + b"x" * 32


def huge_jpeg(path: str) -> None:
    soi = b"\xff\xd8"
    dqt = b"\xff\xdb" + struct.pack(">H", 67) + b"\x00" + bytes([1] * 64)
    sof = b"\xff\xc0" + struct.pack(">HBHHB", 11, 8, 30000, 30000, 1) + b"\x01\x11\x00"
    # One DC and one AC table of a single code each.
    dht = b"\xff\xc4" + struct.pack(">H", 2 + 17 + 1 + 17 + 1) + b"\x00" + bytes([1] + [0] * 15) + b"\x00"
    dht += b"\x10" + bytes([1] + [0] * 15) + b"\x00"
    sos = b"\xff\xda" + struct.pack(">HB", 8, 1) + b"\x01\x00" + b"\x00\x3f\x00"
    with open(path, "wb") as f:
        f.write(soi + dqt + sof + dht + sos)
        f.truncate(1 << 30)


def many_frames_gif(frames: int) -> bytes:
    w = h = 64
    out = bytearray(b"GIF89a" + struct.pack("<HH", w, h) + b"\x80\x00\x00" + b"\x00\x00\x00\xff\xff\xff")
    # 2-bit minimum code size; clear, one index run, end.
    for _ in range(frames):
        out += b"\x21\xf9\x04\x00\x01\x00\x00\x00"  # graphic control: 10 ms
        out += b"," + struct.pack("<HHHH", 0, 0, w, h) + b"\x00"
        out += b"\x02\x02\x44\x01\x00"  # clear + one pixel + end; the rest is left as it is
    out += b";"
    return bytes(out)


def mng_header() -> bytes:
    mhdr = struct.pack(">IIIIIII", 65535, 65535, 1000, 0, 0, 0, 1)
    body = b"\x8aMNG\r\n\x1a\n" + chunk(b"MHDR", mhdr)
    ihdr = struct.pack(">IIBBBBB", 65535, 65535, 8, 6, 0, 0, 0)
    body += chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(b"\x00" * 4096, 9)) + chunk(b"IEND", b"")
    return body + chunk(b"MEND", b"")


def main() -> None:
    folder = sys.argv[1] if len(sys.argv) > 1 else "."
    os.makedirs(folder, exist_ok=True)
    files = {
        "big-30000.png": one_bit_png(30000, 30000),
        "big-10000.png": one_bit_png(10000, 10000),
        "frames-10000.gif": many_frames_gif(10000),
        "text-bomb.png": text_bomb(),
        "header.mng": mng_header(),
    }
    for name, data in files.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
    huge_jpeg(os.path.join(folder, "huge-1g.jpg"))


if __name__ == "__main__":
    main()
