// SPDX-License-Identifier: GPL-3.0-or-later
// Glyph outlines flattened: the fixed-point rounding, the rotation matrix, the counts and points
// of a contour of a spline and a line record, the walk stopping at a foreign header, and a real
// glyph of an installed TrueType face whose flattened contours close on their first points, and
// glyphs of that face against the contours fontTools dumps from its glyf table; and fonts made
// and resolved only from TrueType faces.
#include "vexport/view/glyph_outline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/gdi/dc.h"
#include "platform/gdi/font.h"
#include "platform/gdi/objects.h"
#include "tests/support/test_support.h"
#include "vexport/view/font_checks.h"

namespace {

using namespace vexport::view;

FIXED Fixed(int32_t raw) {
  FIXED f;
  std::memcpy(&f, &raw, 4);
  return f;
}
POINTFX At(int32_t x, int32_t y) { return POINTFX{Fixed(x << 16), Fixed(y << 16)}; }

// A buffer of one contour from (0, 0): a spline record of 3 points and a line record of 4.
std::vector<uint8_t> Contour(uint32_t type = TT_POLYGON_TYPE) {
  std::vector<uint8_t> bytes(16);
  auto put = [&](const void* data, size_t size) {
    const auto* b = static_cast<const uint8_t*>(data);
    bytes.insert(bytes.end(), b, b + size);
  };
  auto record = [&](WORD kind, const std::vector<POINTFX>& points) {
    const WORD count = static_cast<WORD>(points.size());
    put(&kind, 2);
    put(&count, 2);
    for (const POINTFX& p : points) put(&p, sizeof p);
  };
  record(TT_PRIM_QSPLINE, {At(10, 20), At(30, 20), At(40, 0)});
  record(TT_PRIM_LINE, {At(40, -10), At(20, -10), At(10, -10), At(0, -5)});
  const TTPOLYGONHEADER header{static_cast<DWORD>(bytes.size()), type, At(0, 0)};
  std::memcpy(bytes.data(), &header, sizeof header);
  return bytes;
}

TEST(GlyphOutlineTest, FixedValuesRoundAtTheHalf) {
  EXPECT_EQ(FixedToIntRound(Fixed(0x00028000)), 3);
  EXPECT_EQ(FixedToIntRound(Fixed(static_cast<int32_t>(0xFFFFC000))), 0);
  EXPECT_EQ(FixedToIntRound(Fixed(0x00027FFF)), 2);
  EXPECT_EQ(IntMid(3, 8), 5);
  MAT2 m;
  MakeRotationMatrix(&m, 90);
  int32_t raw[4];
  std::memcpy(raw, &m, sizeof raw);
  // cos and sin of a right angle times 65536, truncated.
  EXPECT_EQ((std::vector<int32_t>{raw[0], raw[1], raw[2], raw[3]}), (std::vector<int32_t>{0, 65535, -65535, 0}));
}

TEST(GlyphOutlineTest, SplinesGiveTenPointsASpanAndContoursClose) {
  const std::vector<uint8_t> contour = Contour();
  int32_t points = 0, polygons = 0;
  CountOutlinePoints(contour.data(), static_cast<uint32_t>(contour.size()), &points, &polygons);
  EXPECT_EQ(points, 26);
  EXPECT_EQ(polygons, 1);
  std::vector<POINT> flat;
  std::vector<int32_t> counts;
  OutlineToPoints(contour.data(), static_cast<uint32_t>(contour.size()), &flat, &counts, 2);
  ASSERT_EQ(counts, std::vector<int32_t>{26});
  // The first span ends on the midpoint of the two controls, (20, 20), the second on (40, 0).
  EXPECT_EQ(flat[9].x, 40);
  EXPECT_EQ(flat[9].y, 40);
  EXPECT_EQ(flat[19].x, 80);
  EXPECT_EQ(flat[19].y, 0);
  EXPECT_EQ(flat[23].y, -10);
  EXPECT_EQ(flat[24].x, 0) << "the start point";
  EXPECT_EQ(flat[25].x, flat[0].x) << "and the first point again";

  const std::vector<uint8_t> foreign = Contour(25);
  CountOutlinePoints(foreign.data(), static_cast<uint32_t>(foreign.size()), &points, &polygons);
  EXPECT_EQ(polygons, 0);
  std::vector<uint8_t> cut = contour;
  cut.resize(cut.size() - 4);
  CountOutlinePoints(cut.data(), static_cast<uint32_t>(cut.size()), &points, &polygons);
  EXPECT_EQ(polygons, 0) << "a contour longer than the buffer";
}

TEST(GlyphOutlineTest, ARealGlyphFlattensIntoClosedContours) {
  HDC dc = CreateCompatibleDC(nullptr);
  HFONT font = CreateFontChecked(-200, 0, 0, 0, 400, 0, 0, 0, "Liberation Sans");
  LOGFONTA made{};
  GetObjectA(font, sizeof made, &made);
  EXPECT_STREQ(made.lfFaceName, "Liberation Sans");
  const HGDIOBJ old = SelectObject(dc, font);
  MAT2 identity;
  MakeRotationMatrix(&identity, 0);
  GLYPHMETRICS metrics{};
  const DWORD size = GetGlyphOutlineW(dc, L'O', GGO_NATIVE, &metrics, 0, nullptr, &identity);
  ASSERT_NE(size, GDI_ERROR);
  std::vector<uint8_t> outline(size);
  ASSERT_EQ(GetGlyphOutlineW(dc, L'O', GGO_NATIVE, &metrics, size, outline.data(), &identity), size);
  int32_t points = 0, polygons = 0;
  CountOutlinePoints(outline.data(), size, &points, &polygons);
  EXPECT_EQ(polygons, 2) << "the outer and the inner ring of an O";
  std::vector<POINT> flat;
  std::vector<int32_t> counts;
  OutlineToPoints(outline.data(), size, &flat, &counts, 1);
  EXPECT_EQ(static_cast<int32_t>(flat.size()), points);
  ASSERT_EQ(counts.size(), 2u);
  size_t first = 0;
  for (const int32_t count : counts) {
    EXPECT_EQ(flat[first + count - 1].x, flat[first].x);
    EXPECT_EQ(flat[first + count - 1].y, flat[first].y);
    first += static_cast<size_t>(count);
  }
  SelectObject(dc, old);
  DeleteObject(font);
  DeleteDC(dc);
}

struct GlyfPoint {
  long x, y;
  bool on;
};
using GlyfContours = std::vector<std::vector<GlyfPoint>>;

// The contours of the named glyphs in the glyf table as fontTools' ttx dumps them.
std::map<std::string, GlyfContours> GlyfOf(const std::string& font_file, const std::vector<std::string>& names) {
  const auto dump = kelvo::test::RunProgram("/usr/bin/python3", {"-m", "fontTools.ttx", "-q", "-t", "glyf", "-o", "-",
                                                                 font_file});
  std::map<std::string, GlyfContours> glyphs;
  if (dump.exit_code != 0) return glyphs;
  std::istringstream in(dump.out);
  GlyfContours* glyph = nullptr;
  const auto attribute = [](const std::string& line, const std::string& name) {
    const size_t at = line.find(" " + name + "=\"");
    return at == std::string::npos ? std::string() : line.substr(at + name.size() + 3, line.find('"', at + name.size() + 3) - at - name.size() - 3);
  };
  for (std::string line; std::getline(in, line);) {
    if (line.find("<TTGlyph ") != std::string::npos) {
      const std::string name = attribute(line, "name");
      glyph = std::find(names.begin(), names.end(), name) != names.end() ? &glyphs[name] : nullptr;
    } else if (glyph && line.find("<contour>") != std::string::npos) {
      glyph->emplace_back();
    } else if (glyph && line.find("<pt ") != std::string::npos) {
      glyph->back().push_back({std::stol(attribute(line, "x")), std::stol(attribute(line, "y")),
                               (std::stoi(attribute(line, "on")) & 1) != 0});
    } else if (line.find("</TTGlyph>") != std::string::npos) {
      glyph = nullptr;
    }
  }
  return glyphs;
}

// The points the flattening gives a glyf contour: ten a quadratic span (one span per control
// point), one a straight segment except a straight return to the start, which the native form
// leaves implied, and the start and first point again. The native walk starts at the first
// point on the curve, or at the last when the first is a control.
int32_t FlatCountOf(const std::vector<GlyfPoint>& contour) {
  const size_t n = contour.size();
  int32_t count = 2;
  for (size_t i = 0; i < n; ++i) {
    if (!contour[i].on) count += 10;
    else if (contour[(i + n - 1) % n].on) count += 1;  // the straight segment ending here
  }
  const size_t start = contour[0].on ? 0 : n - 1;
  const bool straight_return = contour[start].on && contour[(start + n - 1) % n].on;
  return count - (straight_return ? 1 : 0);
}

TEST(GlyphOutlineTest, GlyphsFlattenIntoTheContoursOfTheFacesGlyfTable) {
  const auto match = kelvo::test::RunProgram("/usr/bin/fc-match", {"-f", "%{file}", "Liberation Sans:fontformat=TrueType"});
  ASSERT_EQ(match.exit_code, 0);
  const std::vector<std::pair<wchar_t, std::string>> glyphs = {
      {L'O', "O"}, {L'g', "g"}, {L'B', "B"}, {L'&', "ampersand"}, {L'8', "eight"}, {L'l', "l"}};
  std::vector<std::string> names;
  for (const auto& [character, name] : glyphs) names.push_back(name);
  const std::map<std::string, GlyfContours> glyf = GlyfOf(match.out, names);
  ASSERT_EQ(glyf.size(), glyphs.size()) << "fontTools did not dump the glyphs of " << match.out;

  // At 2048 pixels to the em, the em of this face, an unhinted outline is in font units.
  HDC dc = CreateCompatibleDC(nullptr);
  HFONT font = CreateFontChecked(-2048, 0, 0, 0, 400, 0, 0, 0, "Liberation Sans");
  const HGDIOBJ old = SelectObject(dc, font);
  MAT2 identity;
  MakeRotationMatrix(&identity, 0);
  for (const auto& [character, name] : glyphs) {
    SCOPED_TRACE(name);
    GLYPHMETRICS metrics{};
    const DWORD size = GetGlyphOutlineW(dc, character, GGO_NATIVE | GGO_UNHINTED, &metrics, 0, nullptr, &identity);
    ASSERT_NE(size, GDI_ERROR);
    std::vector<uint8_t> outline(size);
    ASSERT_EQ(GetGlyphOutlineW(dc, character, GGO_NATIVE | GGO_UNHINTED, &metrics, size, outline.data(), &identity), size);
    const GlyfContours& contours = glyf.at(name);
    int32_t points = 0, polygons = 0;
    CountOutlinePoints(outline.data(), size, &points, &polygons);
    EXPECT_EQ(polygons, static_cast<int32_t>(contours.size()));
    std::vector<POINT> flat;
    std::vector<int32_t> counts;
    OutlineToPoints(outline.data(), size, &flat, &counts, 1);
    ASSERT_EQ(counts.size(), contours.size());
    EXPECT_EQ(static_cast<int32_t>(flat.size()), points);
    size_t first = 0;
    for (size_t c = 0; c < contours.size(); ++c) {
      EXPECT_EQ(counts[c], FlatCountOf(contours[c])) << "contour " << c;
      // Every point on the curve is a point of the flat contour (spans end within a unit).
      for (const GlyfPoint& p : contours[c]) {
        if (!p.on) continue;
        const auto end = flat.begin() + static_cast<long>(first + static_cast<size_t>(counts[c]));
        const bool found = std::any_of(flat.begin() + static_cast<long>(first), end, [&](const POINT& q) {
          return std::labs(q.x - p.x) <= 1 && std::labs(q.y - p.y) <= 1;
        });
        EXPECT_TRUE(found) << "contour " << c << " misses (" << p.x << ", " << p.y << ")";
      }
      first += static_cast<size_t>(counts[c]);
    }
  }
  SelectObject(dc, old);
  DeleteObject(font);
  DeleteDC(dc);
}

TEST(FontChecksTest, AMissingFaceFallsBackOrIsSubstitutedByATrueTypeFace) {
  HFONT fallback = CreateFontChecked(-20, 0, 0, 0, 400, 0, 0, 0, "No Such Face At All");
  LOGFONTA made{}, gui{};
  GetObjectA(fallback, sizeof made, &made);
  GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof gui, &gui);
  EXPECT_STREQ(made.lfFaceName, gui.lfFaceName);
  DeleteObject(fallback);

  LOGFONTA present{};
  std::strcpy(present.lfFaceName, "Liberation Serif");
  EXPECT_EQ(ResolveFont(&present, nullptr, 1), 1);
  EXPECT_STREQ(present.lfFaceName, "Liberation Serif");

  LOGFONTA missing{};
  missing.lfCharSet = 0;                   // Western
  missing.lfPitchAndFamily = 2 << 4 | 2;  // swiss, variable pitch
  std::strcpy(missing.lfFaceName, "No Such Face At All");
  LOGFONTA kept = missing;
  EXPECT_EQ(ResolveFont(&kept, nullptr, 0), 1);
  EXPECT_STREQ(kept.lfFaceName, "No Such Face At All") << "without substitution nothing changes";
  EXPECT_EQ(ResolveFont(&missing, nullptr, 1), 0);
  EXPECT_STRNE(missing.lfFaceName, "No Such Face At All");
  EXPECT_EQ(missing.lfCharSet, 0);
  EXPECT_EQ(missing.lfPitchAndFamily >> 4, 2) << "a swiss face";
}

}  // namespace
