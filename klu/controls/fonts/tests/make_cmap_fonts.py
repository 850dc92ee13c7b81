# SPDX-License-Identifier: GPL-3.0-or-later
# Makes small TrueType fonts whose 'cmap' tables hold the subtables a test names, and writes
# each font (<name>.ttf) and its compiled 'cmap' table (<name>.cmap) into the given folder.
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib.tables._c_m_a_p import CmapSubtable

GLYPHS = [".notdef"] + ["g%d" % i for i in range(1, 300)]


def subtable(fmt, encoding, mapping):
    table = CmapSubtable.newSubtable(fmt)
    table.platformID, table.platEncID, table.language = 3, encoding, 0
    table.cmap = mapping
    return table


def glyphs_from(first, codes, start=4):
    return {code: GLYPHS[start + i] for i, code in enumerate(codes)}


FONTS = {
    # A Unicode and a symbol subtable: the Unicode one is read.
    "both": [subtable(4, 1, glyphs_from(0x41, range(0x41, 0x5B))),
             subtable(4, 0, glyphs_from(0xF041, range(0xF041, 0xF05B), 100))],
    # A symbol font with its codes at U+F020 to U+F0FF.
    "symbol": [subtable(4, 0, glyphs_from(0xF020, range(0xF020, 0xF100)))],
    # Format 6 from 0x20 with three entries.
    "trimmed": [subtable(6, 1, {0x20: "g10", 0x21: "g11", 0x22: "g12"})],
    # Format 0 of the symbol encoding: a byte per code, some codes on missing glyphs.
    "bytes": [subtable(0, 0, {**glyphs_from(0, range(0x20, 0x80)), 0x81: "g1", 0x82: "g3"})],
    # Format 4 with codes on glyphs 1 to 3, a segment reaching U+FFFF and a delta that wraps.
    "missing": [subtable(4, 1, {0x30: "g1", 0x31: "g2", 0x32: "g3", 0x33: "g200", 0x2190: "g201",
                                0x2460: "g202", 0xFFFE: "g203"})],
}


def build(name, tables, folder):
    builder = FontBuilder(1000, isTTF=True)
    builder.setupGlyphOrder(GLYPHS)
    builder.setupCharacterMap({0x41: "g1"})
    pen = TTGlyphPen(None)
    pen.moveTo((0, 0)); pen.lineTo((0, 500)); pen.lineTo((500, 0)); pen.closePath()
    outline = pen.glyph()
    builder.setupGlyf({glyph: outline for glyph in GLYPHS})
    builder.setupHorizontalMetrics({glyph: (600, 0) for glyph in GLYPHS})
    builder.setupHorizontalHeader(ascent=800, descent=-200)
    builder.setupNameTable({"familyName": "Kelvo Cmap " + name, "styleName": "Regular"})
    builder.setupOS2()
    builder.setupPost()
    builder.font["cmap"].tables = tables
    builder.save("%s/%s.ttf" % (folder, name))
    with open("%s/%s.cmap" % (folder, name), "wb") as out:
        out.write(builder.font["cmap"].compile(builder.font))


for name, tables in FONTS.items():
    build(name, tables, sys.argv[1])
