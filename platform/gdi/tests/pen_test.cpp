// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/gdi/draw.h"
#include "platform/gdi/metafile.h"
#include "platform/gdi/tests/shape_test_canvas.h"
#include "platform/win/errors.h"
#include "tests/support/test_support.h"

namespace {

using namespace kelvo::test;

struct PenCase {
  int style;
  int width;
  UINT kept_style;  // wide pens draw solid whatever dash style they were given
  LONG kept_width;
};

class CreatedPens : public testing::TestWithParam<PenCase> {};

// What an enhanced metafile recorded for one line drawn with a user-style pen: whether the pen
// could be selected into the recorder, and the width and style entries of its pen record.
struct RecordedPen {
  bool selected = false;
  DWORD width = 0;
  std::vector<DWORD> entries;
};

RecordedPen RecordUserStylePen(DWORD width, const std::vector<DWORD>& lengths) {
  const LOGBRUSH solid{BS_SOLID, RGB(0, 0, 0), 0};
  RecordedPen recorded;
  HDC recorder = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
  if (recorder == nullptr) return recorded;
  {
    Selected chosen(recorder, ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE, width, &solid,
                                           static_cast<DWORD>(lengths.size()), lengths.data()));
    recorded.selected = GetCurrentObject(recorder, OBJ_PEN) != nullptr;
    MoveToEx(recorder, 0, 0, nullptr);
    LineTo(recorder, 20, 0);
  }
  HENHMETAFILE metafile = CloseEnhMetaFile(recorder);
  std::vector<BYTE> bytes(GetEnhMetaFileBits(metafile, 0, nullptr));
  GetEnhMetaFileBits(metafile, static_cast<UINT>(bytes.size()), bytes.data());
  DeleteEnhMetaFile(metafile);
  constexpr DWORD kExtCreatePenRecord = 95;
  for (size_t at = 0; at + 8 <= bytes.size();) {
    DWORD type = 0, size = 0, count = 0;
    std::memcpy(&type, &bytes[at], 4);
    std::memcpy(&size, &bytes[at + 4], 4);
    if (size < 8 || at + size > bytes.size()) break;
    if (type == kExtCreatePenRecord && size >= 52) {
      std::memcpy(&recorded.width, &bytes[at + 32], 4);
      std::memcpy(&count, &bytes[at + 48], 4);
      if (size >= 52 + 4 * static_cast<size_t>(count)) {
        recorded.entries.resize(count);
        std::memcpy(recorded.entries.data(), &bytes[at + 52], 4 * static_cast<size_t>(count));
      }
    }
    at += size;
  }
  return recorded;
}

TEST_P(CreatedPens, DescribeThemselvesAsLogPens) {
  const PenCase& c = GetParam();
  OwnedGdiObject<HPEN> pen(CreatePen(c.style, c.width, kRed));
  ASSERT_NE(pen, nullptr);
  EXPECT_EQ(GetObjectType(pen.get()), OBJ_PEN);
  EXPECT_EQ(GetObjectW(pen.get(), 0, nullptr), static_cast<int>(sizeof(LOGPEN)));
  LOGPEN got{};
  ASSERT_EQ(GetObjectW(pen.get(), sizeof(got), &got), static_cast<int>(sizeof(LOGPEN)));
  EXPECT_EQ(got.lopnStyle, c.kept_style);
  EXPECT_EQ(got.lopnWidth.x, c.kept_width);
  EXPECT_EQ(got.lopnColor, kRed);
  const LOGPEN indirect{static_cast<UINT>(c.style), {c.width, 0}, kRed};
  OwnedGdiObject<HPEN> same(CreatePenIndirect(&indirect));
  LOGPEN again{};
  GetObjectW(same.get(), sizeof(again), &again);
  EXPECT_EQ(again.lopnStyle, c.kept_style);
}

INSTANTIATE_TEST_SUITE_P(Table, CreatedPens,
                         testing::Values(PenCase{PS_SOLID, 0, PS_SOLID, 0}, PenCase{PS_DOT, 1, PS_DOT, 1},
                                         PenCase{PS_DASHDOTDOT, 0, PS_DASHDOTDOT, 0}, PenCase{PS_DASH, 3, PS_SOLID, 3},
                                         PenCase{PS_NULL, 0, PS_NULL, 0}, PenCase{PS_INSIDEFRAME, 4, PS_INSIDEFRAME, 4},
                                         PenCase{PS_SOLID, -2, PS_SOLID, 0}));

TEST(Pens, RefuseUnknownStyles) {
  SetLastError(0);
  EXPECT_EQ(CreatePen(PS_USERSTYLE, 1, 0), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(CreatePenIndirect(nullptr), nullptr);
  const LOGBRUSH hatched{BS_HATCHED, 0, HS_CROSS};
  EXPECT_EQ(ExtCreatePen(PS_GEOMETRIC | PS_SOLID, 3, &hatched, 0, nullptr), nullptr);
  const LOGBRUSH solid{BS_SOLID, kRed, 0};
  EXPECT_EQ(ExtCreatePen(PS_COSMETIC | PS_SOLID, 3, &solid, 0, nullptr), nullptr);
  EXPECT_EQ(ExtCreatePen(PS_GEOMETRIC | PS_ALTERNATE, 3, &solid, 0, nullptr), nullptr);
}

TEST(Pens, ExtendedPensDescribeThemselvesAsExtLogPens) {
  const LOGBRUSH solid{BS_SOLID, kRed, 0};
  const DWORD style = PS_GEOMETRIC | PS_DASH | PS_ENDCAP_FLAT | PS_JOIN_BEVEL;
  OwnedGdiObject<HPEN> pen(ExtCreatePen(style, 7, &solid, 0, nullptr));
  ASSERT_NE(pen, nullptr);
  EXPECT_EQ(GetObjectType(pen.get()), OBJ_EXTPEN);
  const int size = static_cast<int>(offsetof(EXTLOGPEN, elpStyleEntry));
  EXPECT_EQ(GetObjectW(pen.get(), 0, nullptr), size);
  EXTLOGPEN got{};
  ASSERT_EQ(GetObjectW(pen.get(), sizeof(got), &got), size);
  EXPECT_EQ(got.elpPenStyle, style);
  EXPECT_EQ(got.elpWidth, 7u);
  EXPECT_EQ(got.elpBrushStyle, BS_SOLID);
  EXPECT_EQ(got.elpColor, kRed);
  EXPECT_EQ(got.elpNumEntries, 0u);
}

TEST(Pens, AlternatePensLightEveryOtherPixel) {
  const LOGBRUSH solid{BS_SOLID, RGB(0, 0, 0), 0};
  Canvas canvas(9, 1);
  SetBkMode(canvas.dc(), TRANSPARENT);
  Selected pen(canvas.dc(), ExtCreatePen(PS_COSMETIC | PS_ALTERNATE, 1, &solid, 0, nullptr));
  MoveToEx(canvas.dc(), 0, 0, nullptr);
  LineTo(canvas.dc(), 9, 0);
  EXPECT_EQ(canvas.Mask()[0], "#.#.#.#.#");
}

// A user style's lengths dash a thin pen, and GetObject hands them back; a user style needs one
// to sixteen lengths, not all zero; other styles take none.
TEST(Pens, UserStylesDashThinLinesByTheirOwnLengths) {
  const LOGBRUSH solid{BS_SOLID, RGB(0, 0, 0), 0};
  const DWORD lengths[] = {4, 2, 1, 2};
  for (const DWORD type : {PS_COSMETIC, PS_GEOMETRIC}) {
    SCOPED_TRACE(type);
    OwnedGdiObject<HPEN> pen(ExtCreatePen(type | PS_USERSTYLE, 1, &solid, 4, lengths));
    ASSERT_NE(pen, nullptr);
    const int size = static_cast<int>(offsetof(EXTLOGPEN, elpStyleEntry) + sizeof lengths);
    ASSERT_EQ(GetObjectW(pen.get(), 0, nullptr), size);
    std::vector<BYTE> bytes(static_cast<size_t>(size));
    ASSERT_EQ(GetObjectW(pen.get(), size, bytes.data()), size);
    EXTLOGPEN got{};
    std::memcpy(&got, bytes.data(), offsetof(EXTLOGPEN, elpStyleEntry));
    EXPECT_EQ(got.elpPenStyle, type | PS_USERSTYLE);
    ASSERT_EQ(got.elpNumEntries, 4u);
    EXPECT_EQ(std::memcmp(bytes.data() + offsetof(EXTLOGPEN, elpStyleEntry), lengths, sizeof lengths), 0);
    Canvas canvas(20, 1);
    SetBkMode(canvas.dc(), TRANSPARENT);
    Selected chosen(canvas.dc(), pen.release());
    MoveToEx(canvas.dc(), 0, 0, nullptr);
    LineTo(canvas.dc(), 20, 0);
    EXPECT_EQ(canvas.Mask()[0], "####..#..####..#..##");
  }
  // An enhanced metafile records the lengths with the pen.
  EXPECT_EQ(RecordUserStylePen(1, {std::begin(lengths), std::end(lengths)}).entries,
            std::vector<DWORD>(std::begin(lengths), std::end(lengths)));

  const DWORD zeros[] = {0, 0};
  const DWORD seventeen[17] = {1};
  struct Refused {
    const char* what;
    DWORD style;
    DWORD count;
    const DWORD* entries;
  };
  for (const Refused& r : {Refused{"no lengths", PS_USERSTYLE, 0, nullptr}, Refused{"all zero", PS_USERSTYLE, 2, zeros},
                           Refused{"seventeen", PS_USERSTYLE, 17, seventeen},
                           Refused{"lengths for another style", PS_DASH, 4, lengths},
                           Refused{"a count without lengths", PS_USERSTYLE, 4, nullptr}}) {
    SetLastError(0);
    EXPECT_EQ(ExtCreatePen(PS_GEOMETRIC | r.style, 1, &solid, r.count, r.entries), nullptr) << r.what;
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER) << r.what;
  }
}

// numpy's model of a flat-capped dashed wide line from (x0, y0) to (x1, y1) on a canvas: a
// pixel whose centre lies along the line, within half the width of it, in an "on" stretch of
// the repeated lengths is lit. One row a line: "#" lit with `margin` pixels to spare, "." dark
// with as much to spare, "+" on an edge, where either is right.
std::vector<std::string> DashedLineModel(const std::vector<long>& line, long width, const std::vector<long>& dashes,
                                         long canvas_width, long canvas_height) {
  std::vector<std::string> args = {"-c", R"(
import sys
import numpy as np
x0, y0, x1, y1, width, w, h = (float(v) for v in sys.argv[1:8])
dashes = np.array([float(v) for v in sys.argv[8:]])
margin = 1.5
starts = np.concatenate(([0.0], np.cumsum(dashes)[:-1]))
cycle = dashes.sum()
ys, xs = np.mgrid[0:int(h), 0:int(w)] + 0.5
length = np.hypot(x1 - x0, y1 - y0)
ux, uy = (x1 - x0) / length, (y1 - y0) / length
along = (xs - x0) * ux + (ys - y0) * uy
across = np.abs((ys - y0) * ux - (xs - x0) * uy)
def lit(grow):
    inside = (along >= -grow) & (along < length + grow) & (across < width / 2 + grow)
    dashed = np.zeros_like(along, dtype=bool)
    for k in range(int(length // cycle) + 2):
        for start, run in list(zip(starts, dashes))[0::2]:
            begin = k * cycle + start
            dashed |= (along >= begin - grow) & (along < begin + run + grow)
    return inside & dashed
sure, maybe = lit(-margin), lit(margin)
for y in range(int(h)):
    print(''.join('#' if sure[y, x] else '+' if maybe[y, x] else '.' for x in range(int(w))))
)"};
  for (const long v : line) args.push_back(std::to_string(v));
  args.push_back(std::to_string(width));
  args.push_back(std::to_string(canvas_width));
  args.push_back(std::to_string(canvas_height));
  for (const long v : dashes) args.push_back(std::to_string(v));
  const RunResult run = RunProgram("/usr/bin/python3", args);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  std::vector<std::string> rows;
  std::istringstream lines(run.out);
  for (std::string row; std::getline(lines, row);) rows.push_back(row);
  return rows;
}

// A wide user-style pen cuts its line into dashes of its own lengths (in pixels, as the width
// is), each with the pen's caps; the dashes keep their places along a line that begins far
// outside the surface. The enhanced metafile recorder writes the wide pen with its lengths.
TEST(Pens, WideUserStylesDashLinesByTheirOwnLengths) {
  const LOGBRUSH solid{BS_SOLID, RGB(0, 0, 0), 0};
  const DWORD lengths[] = {36, 12, 6, 12};
  constexpr DWORD kWidth = 6;
  constexpr LONG kCanvasWidth = 240, kCanvasHeight = 130;
  const std::vector<long> line = {-3000, -1500, 230, 115};
  Canvas canvas(kCanvasWidth, kCanvasHeight);
  {
    Selected pen(canvas.dc(), ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE | PS_ENDCAP_FLAT, kWidth, &solid, 4, lengths));
    MoveToEx(canvas.dc(), line[0], line[1], nullptr);
    LineTo(canvas.dc(), line[2], line[3]);
  }
  const std::vector<std::string> model =
      DashedLineModel(line, kWidth, {36, 12, 6, 12}, kCanvasWidth, kCanvasHeight);
  ASSERT_EQ(model.size(), static_cast<size_t>(kCanvasHeight));
  const std::vector<std::string> drawn = canvas.Mask();
  for (LONG y = 0; y < kCanvasHeight; ++y) {
    for (LONG x = 0; x < kCanvasWidth; ++x) {
      const char expected = model[y][x];
      if (expected == '+') continue;
      ASSERT_EQ(drawn[y][x], expected) << "pixel " << x << "," << y;
    }
  }

  // Dashes too many to cut on the surface, of a pen wider than it: the line is drawn solid.
  const DWORD short_lengths[] = {1, 1};
  {
    Selected pen(canvas.dc(), ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE | PS_ENDCAP_FLAT, 100000, &solid, 2,
                                           short_lengths));
    canvas.Clear(kWhite);
    MoveToEx(canvas.dc(), -300000, 60, nullptr);
    LineTo(canvas.dc(), 300000, 60);
  }
  EXPECT_EQ(canvas.Mask()[60], std::string(kCanvasWidth, '#'));

  const RecordedPen recorded = RecordUserStylePen(kWidth, {std::begin(lengths), std::end(lengths)});
  ASSERT_TRUE(recorded.selected);
  EXPECT_EQ(recorded.width, kWidth);
  EXPECT_EQ(recorded.entries, std::vector<DWORD>(std::begin(lengths), std::end(lengths)));
}

TEST(Pens, FlatCapsEndAtTheEndPoints) {
  const LOGBRUSH solid{BS_SOLID, RGB(0, 0, 0), 0};
  Canvas canvas(12, 7);
  Selected pen(canvas.dc(), ExtCreatePen(PS_GEOMETRIC | PS_ENDCAP_FLAT, 3, &solid, 0, nullptr));
  MoveToEx(canvas.dc(), 2, 3, nullptr);
  LineTo(canvas.dc(), 9, 3);
  EXPECT_EQ(canvas.Mask()[3], "..#######...");
  EXPECT_EQ(canvas.Mask()[2], "..#######...");
  EXPECT_EQ(canvas.Mask()[1], "............");
}

TEST(Pens, StockAndDcPensDrawTheirColours) {
  Canvas canvas(2, 4, RGB(9, 9, 9));
  SetDCPenColor(canvas.dc(), kRed);
  const struct {
    int stock;
    COLORREF expected;
  } cases[] = {{WHITE_PEN, RGB(255, 255, 255)}, {BLACK_PEN, RGB(0, 0, 0)}, {DC_PEN, kRed}, {NULL_PEN, RGB(9, 9, 9)}};
  for (LONG y = 0; y < 4; ++y) {
    SelectObject(canvas.dc(), GetStockObject(cases[y].stock));
    MoveToEx(canvas.dc(), 0, y, nullptr);
    LineTo(canvas.dc(), 1, y);
    EXPECT_EQ(canvas.At(0, y), cases[y].expected) << cases[y].stock;
  }
}

}  // namespace

namespace {

// Whether the outer corner of a right-angled turn of a 9-wide pen is painted: the bands alone
// leave the corner square (13..16, 13..16) empty, a bevel cuts it along its diagonal, a miter
// fills it and a round join fills it up to the circle.
std::string CornerAt(DWORD join, float miter_limit) {
  const LOGBRUSH solid{BS_SOLID, RGB(0, 0, 0), 0};
  Canvas canvas(24, 24);
  Selected pen(canvas.dc(), ExtCreatePen(PS_GEOMETRIC | PS_ENDCAP_FLAT | join, 9, &solid, 0, nullptr));
  SetMiterLimit(canvas.dc(), miter_limit, nullptr);
  const POINT turn[] = {{2, 12}, {12, 12}, {12, 2}};
  Polyline(canvas.dc(), turn, 3);
  // The far corner of the outer square, a point beside the bevel's cut, and the inner corner.
  const auto mask = canvas.Mask();
  return std::string{mask[16][16], mask[13][14], mask[12][12]};
}

}  // namespace

TEST(Pens, WidePensJoinSegmentsAsTheirJoinStyleAndTheMiterLimitSay) {
  struct Case {
    DWORD join;
    float limit;
    const char* expected;
  };
  const Case cases[] = {
      {PS_JOIN_MITER, 10.0f, "###"},  // the miter of a right angle is 1.41 widths long
      {PS_JOIN_MITER, 1.3f, ".##"},   // beyond the limit: bevelled
      {PS_JOIN_BEVEL, 10.0f, ".##"},
      {PS_JOIN_ROUND, 10.0f, ".##"},  // the far corner lies outside the pen's circle
  };
  for (const Case& c : cases) EXPECT_EQ(CornerAt(c.join, c.limit), c.expected) << c.join << " " << c.limit;
}

TEST(Pens, TheMiterLimitIsKeptPerContextAndRefusedBelowOne) {
  Canvas canvas(4, 4);
  float limit = 0;
  EXPECT_TRUE(GetMiterLimit(canvas.dc(), &limit));
  EXPECT_EQ(limit, 10.0f);
  float previous = 0;
  EXPECT_TRUE(SetMiterLimit(canvas.dc(), 4.0f, &previous));
  EXPECT_EQ(previous, 10.0f);
  SetLastError(0);
  EXPECT_FALSE(SetMiterLimit(canvas.dc(), 0.5f, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  GetMiterLimit(canvas.dc(), &limit);
  EXPECT_EQ(limit, 4.0f);
}
