// SPDX-License-Identifier: GPL-3.0-or-later
// The TrueType font style's glyphs and metrics: outlines in page units against FreeType's own
// decomposition of the same glyph (the cubics of a CFF face point for point, the quadratics of
// a TrueType face within the conversion's rounding), ABC widths against FreeType's metrics,
// kerning pairs and Macintosh metrics against fontTools; the description's resolution rules.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "kba/runtime/library_frame.h"
#include "kba/vector/engine/engine.h"
#include "kba/vector/geometry/poly_polyline.h"
#include "kba/code_pages.h"
#include "kba/vector/styles/truetype_font_style.h"
#include "tests/support/test_support.h"

namespace {

// Compares the font style with outside tools reading the same font file. Each glyph or metrics
// test runs a Python script on the file that fc-match names, reads the printed numbers in the
// order of the characters asked for, scales them to page units and compares them with what the
// style builds. Outlines from both sides are first turned into lists of line and cubic segments.
// The fixture starts and stops the libraries around those tests; the last test works on
// descriptions alone and goes without it.
constexpr float kSize = 72;
// 31104 is 432 * 72, so at size 72 the whole em of 432 units becomes 25400 page units and one unit
// about 58.796.
const double kScale = kSize * 25400.0 / 31104.0;  // device units of the 432 em to page units

class FontStyle : public testing::Test {
 protected:
  // KvdInit comes after KbaInit, and TearDown undoes them in the opposite order. If the assertion
  // fails the test body is skipped, but googletest still runs TearDown.
  void SetUp() override {
    KbaInit();
    ASSERT_EQ(KvdInit(kKvdThreadScreenDC, nullptr, nullptr), S_OK);
  }
  void TearDown() override {
    KvdDone(0);
    KbaDone();
  }
};

// Fields not set here are 0.
KvdFontDescription Description(const char* face, float size = kSize, uint32_t flags = 0) {
  KvdFontDescription d{};
  d.flags = flags;
  d.size = size;
  d.charset = ANSI_CHARSET;
  KvdSetDescriptionFace(d, face);
  return d;
}

// fc-match names its closest font when the family is not installed, so the families used here have
// to be present for the comparison to mean anything. The format has no line break, and the output
// can go to Python as a path unchanged.
std::string FileOf(const char* family) {
  return kelvo::test::RunProgram("/usr/bin/fc-match", {"--format", "%{file}", family}).out;
}

// FreeType's segments of each character at 432 pixels an em, unhinted, in 26.6 units: one
// line per character, "M x y", "L x y", "Q cx cy x y", "C ..." separated by ";", zero-length
// lines left out.
constexpr const char* kDecompose = R"(
import sys, freetype
face = freetype.Face(sys.argv[1])
face.set_char_size(432 * 64, 0, 72, 72)
for ch in sys.argv[2]:
    face.load_char(ch, freetype.FT_LOAD_NO_HINTING | freetype.FT_LOAD_NO_BITMAP)
    segs, cur = [], [None]
    def pt(v): return '%d %d' % (v.x, v.y)
    def move(a, c): segs.append('M ' + pt(a)); cur[0] = (a.x, a.y)
    def line(a, c):
        if (a.x, a.y) != cur[0]: segs.append('L ' + pt(a))
        cur[0] = (a.x, a.y)
    def conic(a, b, c): segs.append('Q %s %s' % (pt(a), pt(b))); cur[0] = (b.x, b.y)
    def cubic(a, b, d, c): segs.append('C %s %s %s' % (pt(a), pt(b), pt(d))); cur[0] = (d.x, d.y)
    face.glyph.outline.decompose(None, move, line, conic, cubic)
    print(';'.join(segs))
)";

// A segment holds no start point: it begins where the one before it ended. The start of a contour
// is therefore not compared by itself.
struct Segment {
  char kind;                  // 'L' or 'C'
  std::vector<double> points;  // page units, y downwards: the controls, then the end
};
using Contour = std::vector<Segment>;

// FreeType's segments in page units; a quadratic as the cubic of the same curve.
std::vector<Contour> Expected(const std::string& line) {
  std::vector<Contour> contours;
  std::istringstream segments(line);
  double px = 0, py = 0;
  // Input is in 64ths of a pixel at 432 pixels an em, and one pixel is one device unit: 64 becomes
  // 1 and then about 58.796 page units. Nothing is rounded here, which leaves the rounding to the
  // tolerance.
  const auto page = [](double v26) { return v26 / 64.0 * kScale; };
  for (std::string text; std::getline(segments, text, ';');) {
    std::istringstream in(text);
    char kind;
    in >> kind;
    std::vector<double> v;
    for (double x; in >> x;) v.push_back(page(x));
    // The odd places hold y. FreeType counts it upwards and the page downwards.
    for (size_t i = 1; i < v.size(); i += 2) v[i] = -v[i];
    if (kind == 'M') {
      contours.emplace_back();
    } else if (kind == 'Q') {
      // Raises the quadratic to the cubic of the same shape: each control lies two thirds of the
      // way from an end point to the quadratic's control. With 0, 30 and 60 on one axis the
      // controls become 20 and 40. It needs the current point, which the script's Q entry does not
      // repeat.
      contours.back().push_back({'C', {(px + 2 * v[0]) / 3, (py + 2 * v[1]) / 3, (v[2] + 2 * v[0]) / 3,
                                       (v[3] + 2 * v[1]) / 3, v[2], v[3]}});
    } else {
      contours.back().push_back({kind, v});
    }
    // The last pair is the end point in every kind of entry, the move included, so a quadratic
    // straight after a move finds its start here.
    px = v[v.size() - 2];
    py = v[v.size() - 1];
  }
  return contours;
}

// Our poly-polyline as segments, checking the kinds on the way.
std::vector<Contour> Ours(const tagMEGAPPLINE_RT& mppl) {
  std::vector<Contour> contours;
  for (int l = 0; l < mppl.count; ++l) {
    const tagMEGAPLINE_RT& line = mppl.lines[l];
    EXPECT_EQ(line.flags, 1u);
    EXPECT_EQ(line.kinds[line.count - 1], kKindEnd);
    Contour contour;
    // A point's kind tells what segment begins at it. The last point only carries the end mark, so
    // the walk stops before it.
    for (int i = 0; i + 1 < line.count;) {
      const POINT* p = line.points;
      if (line.kinds[i] == kKindLine) {
        contour.push_back({'L', {double(p[i + 1].x), double(p[i + 1].y)}});
        i += 1;
        continue;
      }
      EXPECT_EQ(line.kinds[i], kKindCubic) << "point " << i;
      // The expectation above reports a wrong kind but does not stop the function. Without this
      // break the code would read up to three points past a broken or short contour.
      if (line.kinds[i] != kKindCubic || i + 3 >= line.count) break;
      EXPECT_EQ(line.kinds[i + 1], kKindCubicControl1);
      EXPECT_EQ(line.kinds[i + 2], kKindCubicControl2);
      contour.push_back({'C', {double(p[i + 1].x), double(p[i + 1].y), double(p[i + 2].x), double(p[i + 2].y),
                               double(p[i + 3].x), double(p[i + 3].y)}});
      // The cubic's end point is the start of the next segment, so it is visited again: kinds 2,
      // 3, 4, 100 make one cubic and end the loop at the last point.
      i += 3;
    }
    contours.push_back(contour);
  }
  return contours;
}

// An ASSERT here leaves only this function, so the calling test goes on and still frees its
// outline. The size checks come first because the loops index both lists by the expected one.
void ExpectSame(const std::vector<Contour>& ours, const std::vector<Contour>& want, double tolerance,
                const std::string& what) {
  ASSERT_EQ(ours.size(), want.size()) << what;
  for (size_t c = 0; c < want.size(); ++c) {
    ASSERT_EQ(ours[c].size(), want[c].size()) << what << " contour " << c;
    for (size_t s = 0; s < want[c].size(); ++s) {
      ASSERT_EQ(ours[c][s].kind, want[c][s].kind) << what << " contour " << c << " segment " << s;
      for (size_t i = 0; i < want[c][s].points.size(); ++i) {
        EXPECT_NEAR(ours[c][s].points[i], want[c][s].points[i], tolerance)
            << what << " contour " << c << " segment " << s << " value " << i;
      }
    }
  }
}

TEST_F(FontStyle, OutlinesAreFreeTypesInPageUnits) {
  const std::string text = "oQg&8@";
  // The cubics of a CFF face pass as they are (each value rounded once); a quadratic face's
  // conversion rounds its points, then divides integers.
  for (const auto& [family, tolerance] : {std::pair{"Nimbus Sans", 0.5}, std::pair{"Liberation Sans", 1.5}}) {
    IOrvFontStyle* style = KvdCreateTTFontStyle(Description(family));
    const auto python = kelvo::test::RunProgram("/usr/bin/python3", {"-c", kDecompose, FileOf(family), text});
    ASSERT_EQ(python.exit_code, 0) << python.err;
    // The script prints one line for each character in the order of the text, and the loop must
    // take them in step, one line for each character.
    std::istringstream lines(python.out);
    for (const char c : text) {
      std::string line;
      std::getline(lines, line);
      tagMEGAPPLINE_RT* outline = nullptr;
      ASSERT_EQ(style->BuildGlyphOutline(static_cast<wchar_t>(c), &outline, nullptr), S_OK) << family << c;
      ASSERT_NE(outline, nullptr);
      ExpectSame(Ours(*outline), Expected(line), tolerance, std::string(family) + " " + c);
      // The outline goes back to the style that built it, so this has to happen before the style
      // is released.
      style->FreeGlyphOutline(outline);
    }
    style->Release();
  }
}

TEST_F(FontStyle, BlanksHaveNoOutlineAndMissingGlyphsFail) {
  IOrvFontStyle* style = KvdCreateTTFontStyle(Description("Liberation Sans"));
  for (const wchar_t blank : {L' ', L'\u00A0', L'\t'}) {
    // Starts as a non-null value so that the test can see the call write null, even for the tab,
    // where it fails.
    tagMEGAPPLINE_RT* outline = reinterpret_cast<tagMEGAPPLINE_RT*>(1);
    ABC widths{};
    EXPECT_EQ(style->BuildGlyphOutline(blank, &outline, &widths), blank == L'\t' ? E_FAIL : S_OK) << int(blank);
    EXPECT_EQ(outline, nullptr);
  }
  tagMEGAPPLINE_RT* outline = nullptr;
  EXPECT_EQ(style->BuildGlyphOutline(L'\u4E2D', &outline, nullptr), E_FAIL) << "no glyph in the face";
  ASSERT_EQ(style->BuildGlyphOutline(L'o', &outline, nullptr), S_OK);
  // The letter has an outer and an inner contour. Each must repeat its first point at the end,
  // besides carrying the end mark.
  ASSERT_EQ(outline->count, 2);
  for (int l = 0; l < 2; ++l) {
    const tagMEGAPLINE_RT& line = outline->lines[l];
    EXPECT_EQ(line.kinds[line.count - 1], kKindEnd);
    EXPECT_EQ(line.points[line.count - 1].x, line.points[0].x);
    EXPECT_EQ(line.points[line.count - 1].y, line.points[0].y);
  }
  EXPECT_LT(outline->lines[0].points[0].y, 0) << "above the baseline is negative";
  style->FreeGlyphOutline(outline);
  style->Release();
}

// FreeType's hinted metrics at 432 pixels an em: bitmap left, width and advance.
constexpr const char* kMetrics = R"(
import sys, freetype
face = freetype.Face(sys.argv[1])
face.set_char_size(432 * 64, 0, 72, 72)
for ch in sys.argv[2]:
    face.load_char(ch, freetype.FT_LOAD_RENDER)
    g = face.glyph
    print(g.bitmap_left, g.bitmap.width, (g.advance.x + 32) >> 6)
)";

TEST_F(FontStyle, AbcWidthsAreFreeTypesMetrics) {
  const std::string text = "AVjfW.";
  IOrvFontStyle* style = KvdCreateTTFontStyle(Description("Liberation Serif"));
  const auto python = kelvo::test::RunProgram("/usr/bin/python3", {"-c", kMetrics, FileOf("Liberation Serif"), text});
  ASSERT_EQ(python.exit_code, 0) << python.err;
  std::istringstream lines(python.out);
  for (const char c : text) {
    long left = 0, width = 0, advance = 0;
    lines >> left >> width >> advance;
    ABC widths{};
    // A null outline pointer asks for the widths alone, the reverse of the outline test, so either
    // output can be left out.
    ASSERT_EQ(style->BuildGlyphOutline(static_cast<wchar_t>(c), nullptr, &widths), S_OK);
    EXPECT_EQ(widths.abcA, std::lround(left * kScale)) << c;
    EXPECT_EQ(widths.abcB, static_cast<UINT>(std::lround(width * kScale))) << c;
    // What remains of the advance after the left gap and the glyph's width; it turns negative when
    // the glyph reaches past its advance. The three are rounded one by one: 10, 300 and 10 units
    // give 588, 17639 and 588.
    EXPECT_EQ(widths.abcC, std::lround((advance - left - width) * kScale)) << c;
  }
  style->Release();
}

// The font's pairs of its 'kern' table by character, and its 'hhea' metrics, in font units.
constexpr const char* kTables = R"(
import sys
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1])
cmap = f.getBestCmap()
names = {}
for code, name in cmap.items():
    if code < 0x10000: names.setdefault(name, code)
h = f['hhea']
print(f['head'].unitsPerEm, h.ascent, h.descent, h.lineGap)
for (a, b), v in sorted(f['kern'].kernTables[0].kernTable.items()):
    if a in names and b in names and ord('A') <= names[a] <= ord('z') and ord('A') <= names[b] <= ord('z'):
        print(names[a], names[b], v)
)";

TEST_F(FontStyle, KerningAndMacintoshMetricsAreFontToolsOnes) {
  IOrvFontStyle* style = KvdCreateTTFontStyle(Description("DejaVu Sans"));
  const auto python = kelvo::test::RunProgram("/usr/bin/python3", {"-c", kTables, FileOf("DejaVu Sans")});
  ASSERT_EQ(python.exit_code, 0) << python.err;
  std::istringstream lines(python.out);
  double em = 0, ascent = 0, descent = 0, gap = 0;
  // The script's first line holds these four numbers; the rest of the stream is left for the
  // kerning loop.
  lines >> em >> ascent >> descent >> gap;
  // Font units to the 432 em's whole device units, then to page units.
  const auto page = [&](double units) { return std::lround(std::lround(units * 432 / em) * kScale); };
  KvdKerningTable* kerning = nullptr;
  OUTLINETEXTMETRICA* metrics = nullptr;
  ASSERT_EQ(style->BuildMetrics(&kerning, &metrics), S_OK);
  ASSERT_NE(kerning, nullptr);
  ASSERT_NE(metrics, nullptr);
  // The lambda rounds twice, and the order shows in the result: 100 units of a 2048 em are 21.09
  // device units, so 21, which gives 1235 page units, where a single rounding at the end would
  // give 1240.
  EXPECT_EQ(metrics->otmMacAscent, page(ascent));
  EXPECT_EQ(metrics->otmMacDescent, page(descent));
  EXPECT_EQ(metrics->otmMacLineGap, static_cast<UINT>(page(gap)));
  int checked = 0;
  // Reads triples until the output runs out. Only pairs of characters from 'A' to 'z' are looked
  // up, so the style's table may hold more than the script prints.
  for (int first, second, amount; lines >> first >> second >> amount; ++checked) {
    const KvdKerningPair* found = nullptr;
    for (uint32_t i = 0; i < kerning->count; ++i) {
      if (kerning->pairs[i].first == first && kerning->pairs[i].second == second) found = &kerning->pairs[i];
    }
    ASSERT_NE(found, nullptr) << char(first) << char(second);
    EXPECT_EQ(found->amount, page(amount)) << char(first) << char(second);
  }
  // If the script printed no pairs the loop would check nothing and pass, so a minimum number is
  // demanded.
  EXPECT_GT(checked, 20);
  // Both blocks came from one BuildMetrics call and go back together, before the style is
  // released.
  style->FreeMetrics(kerning, metrics);
  style->Release();
}

// The parent has size 10, bold and underline. A given size is added to the parent's, 10 + 2 = 12,
// unless marked absolute, when it stays 2. Without the given flag the result is 20 whether the own
// size is 2 or 10, so the own size has no part in it. Bold comes only from the description itself,
// as the first case shows under a bold parent, while underline and the face come from the parent.
TEST(FontDescription, ResolvesAgainstTheParent) {
  KvdFontDescription parent = Description("Liberation Serif", 10, kFontBold | kFontUnderline);
  const struct {
    uint32_t flags;
    float size;
    float resolved;
    bool bold;
  } cases[] = {
      {kFontHasParent | kFontSizeGiven, 2, 12, false},
      {kFontHasParent | kFontSizeGiven | kFontSizeAbsolute, 2, 2, false},
      {kFontHasParent, 2, 20, false},
      {kFontHasParent | kFontBoldGiven | kFontBold, 10, 20, true},
      {kFontHasParent | kFontBoldGiven, 10, 20, false},
  };
  for (const auto& c : cases) {
    const KvdFontDescription own = Description("Ignored", c.size, c.flags);
    const KvdFontDescription resolved = KvdResolveFontDescription(own, &parent);
    EXPECT_FLOAT_EQ(resolved.size, c.resolved) << std::hex << c.flags;
    EXPECT_EQ((resolved.flags & kFontBold) != 0, c.bold) << std::hex << c.flags;
    EXPECT_STREQ(resolved.face, "Liberation Serif");
    EXPECT_NE(resolved.flags & kFontUnderline, 0u) << "underline inherited";
  }
  // Loading turns the negative size into a positive one of 11.298702, drops underline and
  // strikeout but keeps italic, and replaces the default charset with the user's.
  KvdFontDescription loaded = Description("X", -10, kFontUnderline | kFontStrikeout | kFontItalic);
  loaded.charset = DEFAULT_CHARSET;
  KvdNormaliseLoadedDescription(loaded);
  EXPECT_NEAR(loaded.size, 11.298702f, 1e-5);
  EXPECT_EQ(loaded.flags, kFontItalic);
  EXPECT_EQ(loaded.charset, KvdGetUserDefaultCharSet());
  // A positive size below 1 is raised to 1.
  KvdFontDescription small = Description("X", 0.5f);
  KvdNormaliseLoadedDescription(small);
  EXPECT_EQ(small.size, 1);
  // The height is the size with its fraction cut off, not rounded: 11.9 gives 11, and it stays
  // positive.
  const LOGFONTA font = KvdLogFontOfDescription(Description("Liberation Sans", 11.9f, kFontBold | kFontItalic));
  EXPECT_EQ(font.lfHeight, 11);
  EXPECT_EQ(font.lfWeight, FW_BOLD);
  EXPECT_EQ(font.lfItalic, 1);
  EXPECT_EQ(font.lfUnderline, 0);
}

}  // namespace
