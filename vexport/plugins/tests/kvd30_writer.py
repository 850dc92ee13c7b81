# SPDX-License-Identifier: GPL-3.0-or-later
# Writes a document of format 3.0, a compound file of version 3 (512-byte sectors, streams under
# 4096 bytes in the mini stream), from the layout of the document's storage: the class id, the
# 104-byte header, the document stream (the document record of doc_record_writer.py in its object
# block, then the end block), the empty pages stream, the "Bitmaps" storage with its empty item
# list, and empty comment, preview and text-style streams. The document holds a master page and
# one page, each with the layer "Main".
#   kvd30_writer.py OUTPUT [protected]
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "model", "tests"))
import doc_record_writer as records  # noqa: E402

SECTOR = 512
MINI = 64
CUTOFF = 4096
FREE, END, FAT_SECTOR, NONE = 0xFFFFFFFF, 0xFFFFFFFE, 0xFFFFFFFD, 0xFFFFFFFF
DOCUMENT_CLASS = struct.pack("<IHH8B", 0xFA176570, 0xAB7E, 0x11CF, 0xB9, 0x2E, 0x00, 0x60, 0x8C, 0xC1, 0xC2, 0x49)


def header(protection):
    fields = struct.pack("<IIIIII", 104, 0x24522690, 0x30000, 0x12345678, 0x30000, protection)
    fields += bytes(16) + bytes(16)  # two absent texts: a NUL, not scrambled
    fields += struct.pack("<I8xIIIII", 0x30000, 0, 1, 0, 1, 0)
    fields += struct.pack("<dd", 210.0, 297.0)
    assert len(fields) == 104
    return fields


def document_stream():
    end = struct.pack("<IIiI", 16, 8, -1, 0)
    return records.record(8, True) + end


class Entry:
    def __init__(self, name, kind, data=b"", children=(), clsid=bytes(16)):
        self.name, self.kind, self.data, self.children, self.clsid = name, kind, data, list(children), clsid
        self.left = self.right = self.child = NONE
        self.start, self.size = END, 0


def order(entry):
    return (len(entry.name), entry.name.upper())


def flatten(root):
    entries = []

    def visit(entry):
        entry.index = len(entries)
        entries.append(entry)
        for child in entry.children:
            visit(child)

    def tree(siblings):
        # A balanced tree of the siblings in the format's order; its root's index.
        if not siblings:
            return NONE
        middle = len(siblings) // 2
        node = siblings[middle]
        node.left = tree(siblings[:middle])
        node.right = tree(siblings[middle + 1:])
        return node.index

    visit(root)
    for entry in entries:
        entry.child = tree(sorted(entry.children, key=order))
    return entries


def chain(table, first, count):
    for i in range(count):
        table[first + i] = first + i + 1 if i + 1 < count else END


def sectors(size, unit):
    return (size + unit - 1) // unit


def compound_file(root):
    entries = flatten(root)
    streams = [e for e in entries if e.kind == 2]
    mini_data, mini_fat = b"", []
    for e in streams:
        e.size = len(e.data)
        if e.size < CUTOFF and e.size:
            e.start = len(mini_data) // MINI
            count = sectors(e.size, MINI)
            mini_fat.extend([0] * count)
            chain(mini_fat, e.start, count)
            mini_data += e.data.ljust(count * MINI, b"\0")
    big = [e for e in streams if e.size >= CUTOFF]
    directory_sectors = sectors(len(entries) * 128, SECTOR)
    mini_fat_sectors = sectors(len(mini_fat) * 4, SECTOR)
    mini_stream_sectors = sectors(len(mini_data), SECTOR)
    data_sectors = directory_sectors + mini_fat_sectors + mini_stream_sectors + sum(sectors(e.size, SECTOR) for e in big)
    fat_sectors = 1
    while fat_sectors * SECTOR // 4 < fat_sectors + data_sectors:
        fat_sectors += 1
    assert fat_sectors <= 109
    fat = [FREE] * (fat_sectors * SECTOR // 4)
    for i in range(fat_sectors):
        fat[i] = FAT_SECTOR
    at = fat_sectors
    directory_start = at
    chain(fat, at, directory_sectors)
    at += directory_sectors
    mini_fat_start = at if mini_fat_sectors else END
    chain(fat, at, mini_fat_sectors)
    at += mini_fat_sectors
    root.start = at if mini_stream_sectors else END
    root.size = len(mini_data)
    chain(fat, at, mini_stream_sectors)
    at += mini_stream_sectors
    body = b""
    for e in big:
        e.start = at
        count = sectors(e.size, SECTOR)
        chain(fat, at, count)
        at += count
        body += e.data.ljust(count * SECTOR, b"\0")

    difat = list(range(fat_sectors)) + [FREE] * (109 - fat_sectors)
    head = bytes.fromhex("D0CF11E0A1B11AE1") + bytes(16)
    head += struct.pack("<HHHHH6xIIIIIIIII", 0x3E, 3, 0xFFFE, 9, 6, 0, fat_sectors, directory_start, 0, CUTOFF,
                        mini_fat_start, mini_fat_sectors, END, 0)
    head += struct.pack("<109I", *difat)
    assert len(head) == SECTOR

    directory = b""
    for e in entries:
        name = e.name.encode("utf-16-le") + b"\0\0"
        directory += name.ljust(64, b"\0") + struct.pack("<HBB", len(name), e.kind, 1)
        directory += struct.pack("<III", e.left, e.right, e.child if e.kind != 2 else NONE) + e.clsid
        directory += struct.pack("<I8x8xIII", 0, e.start, e.size, 0)
    while len(directory) % SECTOR:
        directory += b"\0" * 64 + struct.pack("<HBB", 0, 0, 0) + struct.pack("<III", NONE, NONE, NONE) + bytes(48)
    mini_fat_bytes = struct.pack("<%dI" % len(mini_fat), *mini_fat)
    mini_fat_bytes += struct.pack("<I", FREE) * ((mini_fat_sectors * SECTOR - len(mini_fat_bytes)) // 4)
    return (head + struct.pack("<%dI" % len(fat), *fat) + directory + mini_fat_bytes +
            mini_data.ljust(mini_stream_sectors * SECTOR, b"\0") + body)


def document(protection):
    bitmaps = Entry("Bitmaps", 1, children=[Entry("BitmapDB.kvd", 2, records.object_list())])
    return Entry("Root Entry", 5, clsid=DOCUMENT_CLASS, children=[
        Entry("Comment.txt", 2), Entry("Preview.bmp", 2), Entry("Header", 2, header(protection)),
        Entry("Orvane_doc.kvd", 2, document_stream()), Entry("Orvane_pages.kvd", 2), bitmaps,
        Entry("TextStyles.kvd", 2)])


if __name__ == "__main__":
    with open(sys.argv[1], "wb") as out:
        out.write(compound_file(document(1 if sys.argv[2:] == ["protected"] else 0)))
