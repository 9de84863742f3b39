#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Writes a small enhanced metafile that is slow to draw: COUNT ellipses, each as large as its
# EDGE x EDGE canvas, filled with the default white brush and outlined by the default pen.
# Usage: slow-emf.py FILE [COUNT [EDGE]]
import struct
import sys

path = sys.argv[1]
count = int(sys.argv[2]) if len(sys.argv) > 2 else 4000
edge = int(sys.argv[3]) if len(sys.argv) > 3 else 8000

records = [struct.pack("<II4i", 42, 24, 0, 0, edge, edge) for _ in range(count)]
end = struct.pack("<5I", 14, 20, 0, 16, 20)
size = 108 + 24 * count + len(end)
header = struct.pack("<II4i4iIIIIHHIII9i", 1, 108, 0, 0, edge - 1, edge - 1,
                     0, 0, edge * 26, edge * 26, 0x464D4520, 0x10000, size, count + 2, 4, 0,
                     0, 0, 0, 1024, 768, 270, 203, 0, 0, 0, 270000, 203000)
with open(path, "wb") as out:
    out.write(header + b"".join(records) + end)
