// SPDX-License-Identifier: GPL-3.0-or-later
// Native glyph outlines checked point for point against FreeType's own decomposition of the
// same glyph, through its Python binding; outline metrics against fontTools' reading of the
// font's tables; font types of the enumeration against Fontconfig's font formats.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/gdi/tests/text_test_support.h"
#include "tests/support/test_support.h"

namespace kelvo::test {
namespace {

// Checks glyph outlines, outline metrics and reported font types against independent readings of
// the same font files. Raw native records are fetched with a size query followed by a second call,
// then turned either into segment text that can be compared with a Python script's output, or into
// separate lists of points and structure for the transform checks. Embedded Python scripts supply
// the expected lines, so the order in which they print must match the order built here. Both sides
// have to resolve a family name to the same file and use the same em size, or the comparison means
// nothing.
constexpr MAT2 kIdentity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};

// Runs the text through the shell and collects its standard output. If the pipe cannot be opened
// the result is empty, and the exit status is not looked at.
std::string Command(const std::string& command) {
  FILE* pipe = popen(command.c_str(), "r");
  std::string out;
  char chunk[4096];
  for (size_t read; pipe && (read = fread(chunk, 1, sizeof chunk, pipe)) > 0;) out.append(chunk, read);
  if (pipe) pclose(pipe);
  return out;
}

// The single quotes hold a family name with spaces together as one argument. The name may carry
// Fontconfig properties as well, as in "Liberation Sans:italic".
std::string FileOf(const std::string& family) { return Command("fc-match -f '%{file}' '" + family + "'"); }

// FreeType's decomposition of each character at `em` pixels an em, unhinted, in 26.6 units:
// one line per character, segments "M x y", "L x y", "Q cx cy x y", "C ..." joined by ";",
// zero-length lines left out.
constexpr const char* kDecompose = R"(
import sys, freetype
path, em, text = sys.argv[1], int(sys.argv[2]), sys.argv[3]
face = freetype.Face(path)
face.set_char_size(em * 64, 0, 72, 72)
for ch in text:
    face.load_char(ch, freetype.FT_LOAD_NO_HINTING | freetype.FT_LOAD_NO_BITMAP)
    segs, cur = [], [None]
    def pt(v): return '%d %d' % (v.x, v.y)
    def move(a, c): segs.append('M ' + pt(a)); cur[0] = (a.x, a.y); return 0
    def line(a, c):
        if (a.x, a.y) != cur[0]: segs.append('L ' + pt(a))
        cur[0] = (a.x, a.y); return 0
    def conic(a, b, c): segs.append('Q %s %s' % (pt(a), pt(b))); cur[0] = (b.x, b.y); return 0
    def cubic(a, b, d, c): segs.append('C %s %s %s' % (pt(a), pt(b), pt(d))); cur[0] = (d.x, d.y); return 0
    face.glyph.outline.decompose(None, move, line, conic, cubic)
    print(';'.join(segs))
)";

struct Point26 {
  long x, y;
  bool operator==(const Point26&) const = default;
};
// A FIXED is a signed whole part plus an unsigned fraction in 65536ths, and dropping 10 of its 16
// fraction bits leaves 26.6 units. For 1.5 this is (65536 + 32768) >> 10 = 96, or 1.5 * 64. For
// -0.5 the whole part is -1 and the fraction 32768, giving -32.
long To26(FIXED f) { return (static_cast<long>(f.value) * 65536 + f.fract) >> 10; }
Point26 To26(const POINTFX& p) { return {To26(p.x), To26(p.y)}; }
std::string Text(const Point26& p) { return std::to_string(p.x) + " " + std::to_string(p.y); }

// Our records in the same segment form, the implied midpoints of quadratic runs computed as
// FreeType computes them, and the implied closing line made explicit.
std::string Segments(const std::vector<BYTE>& records) {
  std::vector<std::string> segments;
  size_t at = 0;
  while (at + sizeof(TTPOLYGONHEADER) <= records.size()) {
    TTPOLYGONHEADER header;
    // The records lie in a plain byte buffer, so each structure is copied out and not read in
    // place through a cast pointer.
    std::memcpy(&header, records.data() + at, sizeof header);
    EXPECT_EQ(header.dwType, TT_POLYGON_TYPE);
    const Point26 start = To26(header.pfxStart);
    Point26 current = start;
    segments.push_back("M " + Text(start));
    // header.cb counts the header and the curves after it, so it marks the end of this contour
    // and, from there, the start of the next.
    for (size_t r = at + sizeof header; r < at + header.cb;) {
      WORD type, count;
      std::memcpy(&type, records.data() + r, 2);
      std::memcpy(&count, records.data() + r + 2, 2);
      std::vector<Point26> points(count);
      for (WORD i = 0; i < count; ++i) {
        POINTFX p;
        // Each curve has a 4-byte head, made of type and count, followed by 8-byte points.
        std::memcpy(&p, records.data() + r + 4 + 8 * i, 8);
        points[i] = To26(p);
      }
      r += 4 + 8 * count;
      if (type == TT_PRIM_LINE) {
        for (const Point26& p : points) segments.push_back("L " + Text(current = p));
      } else if (type == TT_PRIM_QSPLINE) {
        // The last point of a run is on the curve and those before it are control points, so a run
        // of n points gives n - 1 segments.
        for (WORD i = 0; i + 1 < count; ++i) {
          // Between two neighbouring control points the curve passes through their midpoint, which
          // the record leaves out. For the points (10,20), (30,41), (50,20) the first segment ends
          // at (20,30), as 61 / 2 is cut to 30, and the second at (50,20).
          const Point26 end = i + 2 == count ? points[i + 1]
                                             : Point26{(points[i].x + points[i + 1].x) / 2,
                                                       (points[i].y + points[i + 1].y) / 2};
          segments.push_back("Q " + Text(points[i]) + " " + Text(current = end));
        }
      } else {
        EXPECT_EQ(type, TT_PRIM_CSPLINE);
        EXPECT_EQ(count % 3, 0);
        // Cubic points come in threes, two controls and an end point, so one record may hold
        // several segments.
        for (WORD i = 0; i + 2 < count; i += 3) {
          segments.push_back("C " + Text(points[i]) + " " + Text(points[i + 1]) + " " + Text(current = points[i + 2]));
        }
      }
    }
    // A contour is closed even when its records stop short of the start. When the last point
    // already is the start, no line is added, as the script drops zero-length lines too.
    if (!(current == start)) segments.push_back("L " + Text(start));
    at += header.cb;
  }
  std::string joined;
  for (const std::string& s : segments) joined += (joined.empty() ? "" : ";") + s;
  return joined;
}

// Asks for the size first and then for the records, which must have that same size. A size of zero
// means a glyph without an outline and gives an empty string.
std::string NativeSegments(HDC dc, wchar_t c) {
  GLYPHMETRICS m{};
  const DWORD size = GetGlyphOutlineW(dc, c, GGO_NATIVE, &m, 0, nullptr, &kIdentity);
  EXPECT_NE(size, GDI_ERROR);
  if (size == GDI_ERROR || size == 0) return "";
  std::vector<BYTE> records(size);
  EXPECT_EQ(GetGlyphOutlineW(dc, c, GGO_NATIVE, &m, size, records.data(), &kIdentity), size);
  // A buffer one byte too small must be refused. The records are parsed after this call, so a
  // refused call that still wrote to the buffer could show in the comparison.
  EXPECT_EQ(GetGlyphOutlineW(dc, c, GGO_NATIVE, &m, size - 1, records.data(), &kIdentity), GDI_ERROR);
  return Segments(records);
}

TEST(GetGlyphOutlineW, NativeOutlinesAreFreeTypesPointForPoint) {
  constexpr LONG kEm = 432;
  // This string and the UTF-8 one passed to the script must list the same characters in the same
  // order, since the script's output is paired with them line by line.
  const std::wstring text = L"oO@g&Q8\u00E9%";
  // A quadratic face and a cubic (CFF) one.
  for (const char* family : {"Liberation Sans", "Nimbus Sans"}) {
    const std::string file = FileOf(family);
    const std::wstring wide(family, family + std::strlen(family));
    OwnedGdiObject<HFONT> font = MakeFont(-kEm, wide.c_str());
    TextCanvas canvas = MakeTextCanvas(8, 8, font.get());
    const RunResult python = RunProgram("/usr/bin/python3", {"-c", kDecompose, file, std::to_string(kEm), "oO@g&Q8\xC3\xA9%"});
    ASSERT_EQ(python.exit_code, 0) << python.err;
    std::istringstream lines(python.out);
    for (const wchar_t c : text) {
      std::string want;
      std::getline(lines, want);
      // An empty line would mean that the script printed fewer lines than there are characters, or
      // found no outline for one.
      ASSERT_FALSE(want.empty()) << family;
      EXPECT_EQ(NativeSegments(canvas.dc(), c), want) << family << " character " << int(c);
    }
  }
}

// Guards against an outline remembered from one call being handed to a call for another font size.
// The size queries and the record reads alternate between two DCs, so the latest outline computed
// is not the one that the next call needs.
TEST(GetGlyphOutlineW, InterleavedAsksOfTwoSizesGetEachSizesOwnOutline) {
  const std::string file = FileOf("Liberation Sans");
  const LONG ems[2] = {432, 100};
  OwnedGdiObject<HFONT> fonts[2] = {MakeFont(-ems[0], L"Liberation Sans"), MakeFont(-ems[1], L"Liberation Sans")};
  TextCanvas canvases[2] = {MakeTextCanvas(8, 8, fonts[0].get()), MakeTextCanvas(8, 8, fonts[1].get())};
  std::string want[2];
  for (int i = 0; i < 2; ++i) {
    const RunResult python = RunProgram("/usr/bin/python3", {"-c", kDecompose, file, std::to_string(ems[i]), "O"});
    ASSERT_EQ(python.exit_code, 0) << python.err;
    // The script ends its line with a newline, which the segment text does not have.
    want[i] = python.out.substr(0, python.out.find('\n'));
  }
  // Both sizes are asked for the size first, then both for their records, twice over.
  for (int round = 0; round < 2; ++round) {
    GLYPHMETRICS m[2]{};
    DWORD sizes[2];
    for (int i = 0; i < 2; ++i) sizes[i] = GetGlyphOutlineW(canvases[i].dc(), L'O', GGO_NATIVE, &m[i], 0, nullptr, &kIdentity);
    for (int i = 0; i < 2; ++i) {
      SCOPED_TRACE(ems[i]);
      std::vector<BYTE> records(sizes[i]);
      ASSERT_EQ(GetGlyphOutlineW(canvases[i].dc(), L'O', GGO_NATIVE, &m[i], sizes[i], records.data(), &kIdentity),
                sizes[i]);
      EXPECT_EQ(Segments(records), want[i]);
    }
    // The ems differ by a factor of 4.32, so a factor above 4 leaves room for rounding of the box
    // widths.
    EXPECT_GT(m[0].gmBlackBoxX, m[1].gmBlackBoxX * 4);
  }
}

TEST(GetGlyphOutlineW, NativeRecordsOfEachFaceKind) {
  // Quadratic faces give no cubic records and cubic faces no quadratic ones; a blank has none.
  const auto types = [](const wchar_t* face) {
    OwnedGdiObject<HFONT> font = MakeFont(-100, face);
    TextCanvas canvas = MakeTextCanvas(8, 8, font.get());
    GLYPHMETRICS m{};
    // A space has a valid glyph but no contours, so the size is 0 and not GDI_ERROR.
    EXPECT_EQ(GetGlyphOutlineW(canvas.dc(), L' ', GGO_NATIVE, &m, 0, nullptr, &kIdentity), 0u);
    const DWORD size = GetGlyphOutlineW(canvas.dc(), L'S', GGO_NATIVE, &m, 0, nullptr, &kIdentity);
    std::vector<BYTE> records(size);
    GetGlyphOutlineW(canvas.dc(), L'S', GGO_NATIVE, &m, size, records.data(), &kIdentity);
    std::set<WORD> seen;
    // Only the curve types are collected; the points are stepped over by their count.
    for (size_t at = 0; at < records.size();) {
      TTPOLYGONHEADER header;
      std::memcpy(&header, records.data() + at, sizeof header);
      for (size_t r = at + sizeof header; r < at + header.cb;) {
        WORD type, count;
        std::memcpy(&type, records.data() + r, 2);
        std::memcpy(&count, records.data() + r + 2, 2);
        seen.insert(type);
        r += 4 + 8 * count;
      }
      at += header.cb;
    }
    return seen;
  };
  // The sets must match exactly, so the letter has to yield both lines and curves, and no third
  // type.
  EXPECT_EQ(types(L"Arial"), (std::set<WORD>{TT_PRIM_LINE, TT_PRIM_QSPLINE}));
  EXPECT_EQ(types(L"Nimbus Sans"), (std::set<WORD>{TT_PRIM_LINE, TT_PRIM_CSPLINE}));
}

// The outline metrics at an em of the face's own units, so that every value is the table's.
constexpr const char* kTables = R"(
import sys
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1])
h, o, hd, p = f['hhea'], f['OS/2'], f['head'], f['post']
print(hd.unitsPerEm, h.ascent, h.descent, h.lineGap, o.sTypoAscender, o.sTypoDescender, o.sTypoLineGap,
      hd.xMin, hd.yMax, hd.xMax, hd.yMin, o.fsType, o.fsSelection, o.sxHeight, o.sCapHeight,
      o.yStrikeoutSize, o.yStrikeoutPosition, p.underlineThickness, p.underlinePosition, round(p.italicAngle * 10))
)";

// The points of native records and everything else in them (sizes, types, counts), in order.
struct NativeParts {
  // Keeping the points apart from the sizes, types and counts lets a transformed outline be
  // checked for unchanged structure while its coordinates move.
  std::vector<POINTFX> points;
  std::vector<DWORD> structure;
};
NativeParts PartsOf(const std::vector<BYTE>& records) {
  NativeParts parts;
  const auto take = [&](size_t at) {
    POINTFX p;
    std::memcpy(&p, records.data() + at, sizeof p);
    parts.points.push_back(p);
  };
  for (size_t at = 0; at + sizeof(TTPOLYGONHEADER) <= records.size();) {
    TTPOLYGONHEADER header;
    std::memcpy(&header, records.data() + at, sizeof header);
    parts.structure.insert(parts.structure.end(), {header.cb, header.dwType});
    // The contour's start point follows the two DWORDs of the header, cb and dwType, hence the
    // offset of 8.
    take(at + 8);
    for (size_t curve = at + sizeof header; curve < at + header.cb;) {
      WORD kind = 0, count = 0;
      std::memcpy(&kind, records.data() + curve, 2);
      std::memcpy(&count, records.data() + curve + 2, 2);
      parts.structure.insert(parts.structure.end(), {kind, count});
      for (WORD i = 0; i < count; ++i) take(curve + 4 + i * sizeof(POINTFX));
      curve += 4 + count * sizeof(POINTFX);
    }
    at += header.cb;
  }
  return parts;
}

// The fraction is added to the whole part even for negative numbers: -0.5 is stored as -1 and
// 32768, giving -1 + 0.5.
double Value(FIXED f) { return f.value + f.fract / 65536.0; }

TEST(GetGlyphOutlineW, NativeOutlinesFollowTheTransform) {
  OwnedGdiObject<HFONT> font = MakeFont(-2048, L"Liberation Sans");
  TextCanvas canvas = MakeTextCanvas(8, 8, font.get());
  const auto outline = [&](wchar_t c, const MAT2& transform, GLYPHMETRICS* m) {
    // The size query sets the length of the buffer, and the second call must then fill exactly
    // that many bytes.
    std::vector<BYTE> records(GetGlyphOutlineW(canvas.dc(), c, GGO_NATIVE, m, 0, nullptr, &transform));
    EXPECT_FALSE(records.empty());
    EXPECT_EQ(GetGlyphOutlineW(canvas.dc(), c, GGO_NATIVE, m, static_cast<DWORD>(records.size()), records.data(),
                               &transform),
              records.size());
    return PartsOf(records);
  };
  // A quarter turn (x, y) -> (-y, x) and a stretch with a slant (x, y) -> (2x + y/2, y).
  const auto fixed = [](double v) {
    // Scaling to 65536ths before splitting gives negative numbers the right form: -1 becomes raw
    // -65536, with fraction 0 and whole part -1, while 0.5 becomes raw 32768, with whole part 0.
    const auto raw = static_cast<int32_t>(std::lround(v * 65536));
    return FIXED{static_cast<WORD>(raw & 0xFFFF), static_cast<short>(raw >> 16)};
  };
  // The members run eM11, eM12, eM21, eM22, and the new x is eM11 * x + eM21 * y, the new y eM12 *
  // x + eM22 * y. The third entry of -1 therefore yields x' = -y, and the second entry of 1 yields
  // y' = x.
  const MAT2 turn{fixed(0), fixed(1), fixed(-1), fixed(0)};
  const MAT2 slant{fixed(2), fixed(0), fixed(0.5), fixed(1)};
  const std::pair<const MAT2*, std::function<std::pair<double, double>(double, double)>> cases[] = {
      {&turn, [](double x, double y) { return std::pair{-y, x}; }},
      {&slant, [](double x, double y) { return std::pair{2 * x + y / 2, y}; }}};
  for (const wchar_t c : std::wstring(L"O&g")) {
    GLYPHMETRICS plain{};
    const NativeParts upright = outline(c, kIdentity, &plain);
    for (const auto& [transform, map] : cases) {
      GLYPHMETRICS moved{};
      const NativeParts parts = outline(c, *transform, &moved);
      // A linear transform moves points but neither adds nor removes any, so contour sizes, curve
      // types and counts must equal the upright ones. The point-by-point comparison below relies
      // on this.
      ASSERT_EQ(parts.structure, upright.structure) << char(c);
      ASSERT_EQ(parts.points.size(), upright.points.size());
      for (size_t i = 0; i < parts.points.size(); ++i) {
        const auto [x, y] = map(Value(upright.points[i].x), Value(upright.points[i].y));
        EXPECT_NEAR(Value(parts.points[i].x), x, 0.05) << char(c) << " point " << i;
        EXPECT_NEAR(Value(parts.points[i].y), y, 0.05) << char(c) << " point " << i;
      }
      // The advance is transformed as a vector along the baseline. An upright advance of 1000
      // becomes (0, 1000) under the turn and (2000, 0) under the slant. The cell increments are
      // whole numbers, hence the tolerance of 1.
      const auto [advance_x, advance_y] = map(plain.gmCellIncX, 0);
      EXPECT_NEAR(moved.gmCellIncX, advance_x, 1) << char(c);
      EXPECT_NEAR(moved.gmCellIncY, advance_y, 1) << char(c);
    }
  }
  // A transform that flattens the glyph onto a line is refused.
  const MAT2 flat{fixed(1), fixed(1), fixed(1), fixed(1)};
  GLYPHMETRICS m{};
  // The determinant is 1 * 1 - 1 * 1 = 0, so each point lands on the line x = y.
  EXPECT_EQ(GetGlyphOutlineW(canvas.dc(), L'O', GGO_NATIVE, &m, 0, nullptr, &flat), GDI_ERROR);
}

TEST(GetOutlineTextMetrics, TableValuesAreFontToolsOnes) {
  for (const auto& [family, em] : {std::pair{"Liberation Sans", 2048}, std::pair{"Nimbus Sans", 1000},
                                   std::pair{"Liberation Serif", 2048}}) {
    const std::wstring wide(family, family + std::strlen(family));
    // The italic argument here and ":italic" in the file lookup below must go together, so that
    // the script reads the same face that GDI selected.
    OwnedGdiObject<HFONT> font = MakeFont(-em, wide.c_str(), FW_NORMAL, 1);
    TextCanvas canvas = MakeTextCanvas(8, 8, font.get());
    // The reported size exceeds the fixed record because the name strings are stored behind it in
    // the same buffer.
    const UINT size = GetOutlineTextMetricsW(canvas.dc(), 0, nullptr);
    ASSERT_GT(size, sizeof(OUTLINETEXTMETRICW));
    std::vector<BYTE> buffer(size);
    auto* m = reinterpret_cast<OUTLINETEXTMETRICW*>(buffer.data());
    ASSERT_EQ(GetOutlineTextMetricsW(canvas.dc(), size, m), size);
    const RunResult python = RunProgram("/usr/bin/python3", {"-c", kTables, FileOf(std::string(family) + ":italic")});
    ASSERT_EQ(python.exit_code, 0) << python.err;
    std::ostringstream ours;
    // The fields follow the order of the script's print call, with single spaces and a closing
    // newline, because the two texts are compared whole. A field added on one side has to be added
    // at the same place on the other.
    ours << m->otmEMSquare << ' ' << m->otmMacAscent << ' ' << m->otmMacDescent << ' ' << m->otmMacLineGap << ' '
         << m->otmAscent << ' ' << m->otmDescent << ' ' << m->otmLineGap << ' ' << m->otmrcFontBox.left << ' '
         << m->otmrcFontBox.top << ' ' << m->otmrcFontBox.right << ' ' << m->otmrcFontBox.bottom << ' '
         << m->otmfsType << ' ' << m->otmfsSelection << ' ' << m->otmsXHeight << ' ' << m->otmsCapEmHeight << ' '
         << m->otmsStrikeoutSize << ' ' << m->otmsStrikeoutPosition << ' ' << m->otmsUnderscoreSize << ' '
         << m->otmsUnderscorePosition << ' ' << m->otmItalicAngle << '\n';
    EXPECT_EQ(ours.str(), python.out) << family;
    // The otmp members are declared as pointers but hold byte offsets from the start of the
    // record, so they are added to the buffer address.
    const auto* face = reinterpret_cast<const wchar_t*>(buffer.data() + reinterpret_cast<uintptr_t>(m->otmpFaceName));
    EXPECT_EQ(std::wstring(face), wide);

    // The narrow form has the same values and UTF-8 texts; a short buffer takes the record only.
    std::vector<BYTE> narrow(GetOutlineTextMetricsA(canvas.dc(), 0, nullptr));
    auto* a = reinterpret_cast<OUTLINETEXTMETRICA*>(narrow.data());
    ASSERT_EQ(GetOutlineTextMetricsA(canvas.dc(), static_cast<UINT>(narrow.size()), a), narrow.size());
    EXPECT_EQ(a->otmMacDescent, m->otmMacDescent);
    EXPECT_EQ(a->otmTextMetrics.tmAscent, m->otmTextMetrics.tmAscent);
    EXPECT_STREQ(reinterpret_cast<const char*>(narrow.data() + reinterpret_cast<uintptr_t>(a->otmpFaceName)), family);
    // Given room for just the record, the call succeeds and returns the record's size, not the
    // size with the strings.
    EXPECT_EQ(GetOutlineTextMetricsA(canvas.dc(), sizeof(OUTLINETEXTMETRICA), a), sizeof(OUTLINETEXTMETRICA));
  }
}

// Builds one text from the face name, the font type passed by the enumeration and the outline
// flags, such as "Nimbus Sans TrueType+CFF". The flags are tested one by one, so a face that
// carried two of them would show both.
int CollectKinds(const LOGFONTW* font, const TEXTMETRICW* metrics, DWORD type, LPARAM param) {
  auto& kinds = *reinterpret_cast<std::set<std::string>*>(param);
  const auto& tm = *reinterpret_cast<const NEWTEXTMETRICEXW*>(metrics);
  std::string kind = type == TRUETYPE_FONTTYPE ? "TrueType" : type == DEVICE_FONTTYPE ? "device" : "other";
  if (tm.ntmTm.ntmFlags & NTM_PS_OPENTYPE) kind += "+CFF";
  if (tm.ntmTm.ntmFlags & NTM_TT_OPENTYPE) kind += "+TT";
  if (tm.ntmTm.ntmFlags & NTM_TYPE1) kind += "+Type1";
  std::wstring face(font->lfFaceName);
  // Copying wide characters one by one into a narrow string keeps the name intact only for ASCII,
  // which the two families asked for are.
  kinds.insert(std::string(face.begin(), face.end()) + " " + kind);
  return 1;
}

TEST(EnumFontFamiliesExW, FontTypesFollowTheFacesOutlines) {
  OwnedGdiObject<HFONT> font = MakeFont(-20);
  TextCanvas canvas = MakeTextCanvas(8, 8, font.get());
  for (const auto& [family, want] : {std::pair{L"Liberation Sans", "Liberation Sans TrueType+TT"},
                                     std::pair{L"Nimbus Sans", "Nimbus Sans TrueType+CFF"}}) {
    LOGFONTW request{};
    request.lfCharSet = ANSI_CHARSET;
    std::wcsncpy(request.lfFaceName, family, LF_FACESIZE - 1);
    std::set<std::string> kinds;
    EnumFontFamiliesExW(canvas.dc(), &request, CollectKinds, reinterpret_cast<LPARAM>(&kinds), 0);
    // Styles that agree fold into a single entry, so the one-element set also requires that no
    // style of the family reports another type.
    EXPECT_EQ(kinds, std::set<std::string>{want});
  }
}

}  // namespace
}  // namespace kelvo::test
