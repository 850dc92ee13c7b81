# SPDX-License-Identifier: GPL-3.0-or-later
# Writes every stream of a compound file, as olefile reads it, into a folder: the file is named
# after the stream's path with "/" turned into "_".
import os
import sys

import olefile

with olefile.OleFileIO(sys.argv[1]) as ole:
    for path in ole.listdir(streams=True, storages=False):
        with open(os.path.join(sys.argv[2], "_".join(path)), "wb") as out:
            out.write(ole.openstream(path).read())
