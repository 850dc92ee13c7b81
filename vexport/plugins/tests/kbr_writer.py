# SPDX-License-Identifier: GPL-3.0-or-later
# Writes KBR1X drawings field by field from the format's layout, so that the reader is checked
# against bytes it did not write itself. Each drawing is named; a version may be given.
#   kbr_writer.py NAME OUTPUT [VERSION]
# Drawings:
#   empty_layer  one layer named "Ebene ä" (code page 1252) without objects
#   shapes       a rectangle (corner kind 7, dashed pen of 0.5 mm, solid fill, colour shadow),
#                an ellipse, a star, a polygon, poly-lines with kinds 0 2 3 and 0 3 0, a
#                poly-line without vertices, an 8-bit bitmap, a metafile, a table, a bar code
#   curve        a poly-line of a line and a cubic segment (kinds 0, 2, 3, 3, 0)
#   text         a bold text of two lines in the old face name "Arial CE", 12 points, centred
#   gradient     a rectangle with a linear gradient fill (two stops before version 4)
#   metafile_v1  a version 1 metafile record that starts with a standard metafile header
#   bitmap_300   a bitmap record of colour count 300 (24 bits, no colour table)
#   bad_header   a bitmap record whose stored header names another width
#   long_block   an attribute block longer than its field
#   big_table    a table whose rows times columns exceed the bytes left
#   deep         20000 ellipses each in the child list of the one before
import struct
import sys

VERSION = 4


def u8(v):
    return struct.pack("<B", v)


def u16(v):
    return struct.pack("<H", v)


def u32(v):
    return struct.pack("<I", v & 0xFFFFFFFF)


def i32(v):
    return struct.pack("<i", v)


def f32(v):
    return struct.pack("<f", v)


def point(x, y):
    return i32(x) + i32(y)


def block(data):
    return u32(len(data)) + data


def string(text):
    data = text.encode("cp1252") + b"\0"
    return u32(len(data)) + data


def empty_list():
    return u16(12) + u16(13)


def child_list(records):
    return u16(12) + b"".join(records) + u16(13)


def attributes(pen=True, dash=1, width=0.25, pen_colour=0x0000FF, fill=True, fill_kind=0,
               fill_colour=0x00FF00, start=0x000000, end=0xFFFFFF, angle=30, centre=(20, 70),
               shadow=False, size=142):
    a = bytearray(size if VERSION >= 3 else 50)
    struct.pack_into("<HBBBIf", a, 0, 1 if pen else 0, dash, 0, 0, pen_colour, width)
    struct.pack_into("<HBIIIhhhh", a, 13, 1 if fill else 0, fill_kind, fill_colour, start, end,
                     angle, centre[0], centre[1], 8)
    if VERSION >= 3 and shadow:
        struct.pack_into("<HHffHIH", a, 50, 1, 1, 2.0, 3.0, 1, 0x404040, 0)
    return bytes(a)


def object_header(attrs=None, left=0, top=0, right=1000, bottom=1000):
    out = point(0, 0) + block(attrs if attrs is not None else attributes())
    if VERSION >= 4:
        out += u8(2) + block(u32(0x112233) + u8(0)) + block(u32(0x445566) + u8(100))
    return out + point(right, bottom) + point(left, top) + u32(0)


def corners(x0, y0, x1, y1):
    return point(x0, y0) + point(x1, y0) + point(x1, y1) + point(x0, y1)


def image(width, height, colours, header_width=None):
    bits = {2: 1, 16: 4, 256: 8}.get(colours, 24)
    stride = (width * bits + 31) // 32 * 4
    table = b"" if colours > 256 else b"".join(u8(i % 256) + u8(2 * i % 256) + u8(3 * i % 256) + u8(0)
                                              for i in range(colours))
    rows = bytes((7 * i + 1) % 256 for i in range(stride * height))
    header = struct.pack("<IiiHHIIiiII", 40, header_width or width, height, 1, bits, 0, len(rows), 0, 0,
                         0 if colours > 256 else colours, 0)
    return u32(len(header) + len(table) + len(rows)) + header + table + rows


def metafile_bits():
    # A header of nine words and the end record.
    return struct.pack("<HHHIHIH", 1, 9, 0x300, 12, 0, 3, 0) + struct.pack("<IH", 3, 0)


def record(tag, body, children=None):
    return u16(tag) + body + (child_list(children) if children is not None else empty_list())


def vertex(x, y, kind):
    return u16(1) + point(x, y) + u8(kind)


def rectangle(corner_kind=7, attrs=None):
    return record(8, object_header(attrs) + corners(100, 200, 1100, 700) + u16(corner_kind) + u16(250))


def poly_line(vertices):
    return record(4, object_header(), [vertex(*v) for v in vertices])


def bitmap(width, height, colours, header_width=None):
    return record(5, object_header(attributes(pen=False, fill=False)) + u16(width) + u16(height) + u32(colours) +
                  image(width, height, colours, header_width) + bytes(13) + corners(0, 0, 2540, 1270))


def metafile():
    if VERSION >= 2:
        body = bytes(13) + u16(800) + u16(400) + block(metafile_bits())
    else:
        bits = metafile_bits()
        body = bytes(13) + u16(len(bits)) + u16(0) + bits
    return record(17, object_header(attributes(pen=False, fill=False)) + body + corners(0, 0, 500, 500))


def table(rows, columns):
    body = i32(rows) + i32(columns) + u32(0) + u32(0) + u16(0) + u16(0)
    body += b"".join(u32(1000) for _ in range(columns)) + b"".join(u32(500) for _ in range(rows))
    body += b"".join(block(bytes(8)) for _ in range(rows * columns))
    return record(14, object_header() + body)


def shapes():
    star = record(15, object_header() + point(500, 500) + point(900, 500) + u16(40) + u16(5))
    polygon = record(16, object_header() + point(-100, 0) + point(0, -50) + u16(6))
    ellipse = record(7, object_header(attributes(fill=False, dash=0)) + corners(0, 0, 300, 200))
    barcode = record(18, object_header() + corners(0, 0, 10, 10) + block(b"12345"))
    rect = rectangle(attrs=attributes(dash=3, width=0.5, shadow=True))
    return [rect, ellipse, star, polygon, poly_line([(0, 0, 0), (100, 0, 2), (100, 100, 3)]),
            poly_line([(0, 0, 0), (50, 50, 3), (0, 0, 0)]), record(4, object_header(), []),
            bitmap(5, 3, 256), metafile(), table(2, 3), barcode]


def text():
    font = bytearray(96)
    struct.pack_into("<h", font, 8, 700)
    face = b"Arial CE"
    font[18:18 + len(face)] = face
    struct.pack_into("<fhhf", font, 50, 12.0, 1, 120, 100.0)
    return record(6, object_header() + corners(0, 0, 20000, 10000) + block(bytes(font)) + string("Zeile\rZweite"))


def deep(levels):
    head = record(7, object_header() + corners(0, 0, 10, 10))[:-4]
    return (head + u16(12)) * levels + u16(13) * levels


def drawing(objects, raw_objects=None):
    layer_tail = u16(0) + u16(0) + u16(0) + (u16(1) if VERSION >= 4 else b"")
    sheet = u16(0) + string("Blatt") + bytes(8) + point(0, 0) + point(210000, 297000) + point(-1000, -2000)
    sheet += bytes(16) + i32(0) + i32(0)
    head = u16(666) + u16(VERSION) + bytes(100) + bytes(5264) + block(bytes(20)) + block(bytes(30)) + u16(2)
    # The sheet's list holds the layer; the layer's list its objects.
    layer_record = u16(3) + string("Ebene ä") + layer_tail + u16(12) + (
        raw_objects if raw_objects is not None else b"".join(objects)) + u16(13)
    return head + sheet + u16(12) + layer_record + u16(13)


def main():
    global VERSION
    name, output = sys.argv[1], sys.argv[2]
    if len(sys.argv) > 3:
        VERSION = int(sys.argv[3])
    long_attrs = attributes(size=143)
    makers = {
        "empty_layer": lambda: drawing([]),
        "shapes": lambda: drawing(shapes()),
        "curve": lambda: drawing([poly_line([(0, 0, 0), (100, 0, 2), (150, 50, 3), (150, 100, 3), (100, 150, 0)])]),
        "text": lambda: drawing([text()]),
        "gradient": lambda: drawing([rectangle(2, attributes(fill_kind=1))]),
        "metafile_v1": lambda: drawing([metafile()]),
        "bitmap_300": lambda: drawing([bitmap(4, 2, 300)]),
        "bad_header": lambda: drawing([bitmap(4, 2, 16, header_width=5)]),
        "long_block": lambda: drawing([rectangle(attrs=long_attrs)]),
        "big_table": lambda: drawing([record(14, object_header() + i32(0x10000) + i32(0x10000) + bytes(12))]),
        "deep": lambda: drawing(None, deep(20000)),
    }
    with open(output, "wb") as out:
        out.write(makers[name]())


if __name__ == "__main__":
    main()
