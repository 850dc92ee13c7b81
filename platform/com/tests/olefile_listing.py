# SPDX-License-Identifier: GPL-3.0-or-later
# Lists a compound file as olefile reads it: one line per storage ("D path") and per stream
# ("F path size crc32"), sorted, so that a test compares it with what it wrote.
import sys
import zlib

import olefile

with olefile.OleFileIO(sys.argv[1]) as ole:
    lines = []
    for path in ole.listdir(streams=True, storages=True):
        name = "/".join(path)
        if ole.get_type(path) == olefile.STGTY_STORAGE:
            lines.append("D " + name)
        else:
            data = ole.openstream(path).read()
            lines.append("F %s %d %08x" % (name, len(data), zlib.crc32(data)))
    print("\n".join(sorted(lines)))
