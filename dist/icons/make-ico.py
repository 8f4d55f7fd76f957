#!/usr/bin/env python3
"""Packs the committed PNG sizes into keydeck.ico for the Windows program.

Windows Vista and later read PNG images inside an .ico directly, so the
entries are the PNG files as they are. Run after render.sh.
"""
import struct
import sys
from pathlib import Path

here = Path(__file__).resolve().parent
sizes = [16, 24, 32, 48, 64, 128, 256]
images = [(here / f"keydeck-{s}.png").read_bytes() for s in sizes]
out = Path(sys.argv[1]) if len(sys.argv) > 1 else here.parent / "windows" / "keydeck.ico"
header = struct.pack("<HHH", 0, 1, len(images))
offset = len(header) + 16 * len(images)
entries = b""
for size, data in zip(sizes, images):
    side = 0 if size >= 256 else size  # 0 stands for 256
    entries += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(data), offset)
    offset += len(data)
out.write_bytes(header + entries + b"".join(images))
