# SPDX-License-Identifier: GPL-3.0-or-later
# Writes a document record of a given version (0 to 8) as an object block, field by field from
# the record's layout, so that the reader's handling of every version is checked against bytes it
# did not write itself. The document holds a master page and one page, each with a layer "Main";
# version 8 adds a named area "North" and one whose name lacks its NUL. With "exact", the record
# is written as the pack writes it (no reserved value, no palette index past the end, no area
# without a name), so that a document read from it saves the same bytes.
#   doc_record_writer.py VERSION OUTPUT [exact]
import struct
import sys


def ints(*values):
    return struct.pack("<%di" % len(values), *values)


def block(payload, kind, flags=4):
    return struct.pack("<IIII", 16 + len(payload), flags, kind, 0) + payload


def obj(code, version, body):
    return block(ints(code, version) + body, 3)


def string(text):
    data = text.encode("cp1252") + b"\0"
    return ints(len(data)) + data


def sized(payload):
    return ints(len(payload)) + payload


def object_list(*objects):
    entries = b"".join(block(ints(12, 1, 0) + o, 5, flags=8) for o in objects)
    return block(ints(len(objects)) + entries, 4)


def layer(name):
    return obj(4, 0, object_list() + string(name) + ints(1, 0, 1))


def page():
    return obj(3, 1, object_list(layer("Main")) + object_list() + ints(1, 0) + ints(0, 0, 0, 0, 0))


def page_setup(size, exact):
    setup = ints(0 if exact else 7, 0xFFEEDD, 1, 3) + struct.pack("<Ii", 25400, 0)
    setup += struct.pack("<6d", 8.5, 11.0, 0.5, 0.75, 1.0, 1.25) + ints(1) + bytes(12)
    setup += struct.pack("<dd", 0.5, 0.25) + ints(1, 0)
    return sized(setup[:size])


def record(version, exact):
    body = ints(5, 0, 1, 1, 0, 20, 1, 0, 5000, 6000, 1, 0) + string("Main")
    if version >= 1:
        body += ints(111, 222)
    if version >= 2:
        body += ints(0)
    if version >= 5:
        body += ints(0x120)
    if version >= 7:
        body += ints(0, 1, 1) + sized(ints(1, 2, 3, 4, 5))
    colour = struct.pack("<Biii", 0, 0x102030, 0x102030, 0) + string("")
    body += obj(10, 0, colour)
    if version >= 6:
        body += sized(ints(25400, 25400, 4242640, 3000000, 1000, 2000, 3000, 4000))
    else:
        body += sized(ints(25400, 25400, 4242640, 3000000, 99, 1000, 2000, 3000, 4000, 99))
    body += page_setup(112 if version >= 4 else 104 if version == 3 else 88, exact)
    body += object_list() + ints(-1 if exact else 5)  # no palettes; an index past the end selects none
    body += ints(2, 2, 1, 2)
    body += object_list() + object_list() + object_list()
    body += object_list(page(), page())
    if version >= 8:
        north = ints(10, 20, 30, 40, 1, 2) + b"North".ljust(32, b"\0")
        nameless = ints(0, 0, 0, 0, 0, 0) + b"x" * 32
        body += ints(1) + sized(north) if exact else ints(2) + sized(north) + sized(nameless)
    return obj(2, version, body)


if __name__ == "__main__":
    with open(sys.argv[2], "wb") as out:
        out.write(record(int(sys.argv[1]), sys.argv[3:] == ["exact"]))
