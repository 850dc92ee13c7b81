// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstring>

#include "platform/gdi/draw.h"
#include "platform/gdi/tests/shape_test_canvas.h"
#include "platform/win/errors.h"

namespace {

using namespace kelvo::test;

// Paints solid, hatched, pattern and stock brushes onto small canvases and compares the pixels, or
// reads a brush back through GetObjectW and compares its description. Painting goes through Fill,
// whose fatal assertion ends only the helper, so after a failed FillRect the calling test still
// runs on to its pixel checks. Colours and modes that belong to the device context are set on it
// before the fill, because the brush picks them up while painting.
void Fill(const Canvas& canvas, HBRUSH brush, RECT rect) { ASSERT_TRUE(FillRect(canvas.dc(), &rect, brush)); }

// One hatch style with its full period: eight strings of eight characters, top row first, '#' for
// the hatch lines and '.' for the gaps.
struct HatchCase {
  int style;
  Rows expected;
};

class Hatches : public testing::TestWithParam<HatchCase> {};

TEST_P(Hatches, RepeatTheirEightByEightPatternsFromTheBrushOrigin) {
  const HatchCase& c = GetParam();
  OwnedGdiObject<HBRUSH> brush(CreateHatchBrush(c.style, kBlack));
  // The canvas starts blue, a colour that is in neither map entry, so a pixel the brush fails to
  // paint cannot pass for a line or a gap.
  Canvas canvas(8, 8, kBlue);
  SetBkColor(canvas.dc(), kWhite);
  Fill(canvas, brush.get(), {0, 0, 8, 8});
  EXPECT_EQ(canvas.Map({{'#', kBlack}, {'.', kWhite}}), c.expected);

  // Moving the origin moves the pattern with it.
  Canvas moved(8, 8, kBlue);
  SetBkColor(moved.dc(), kWhite);
  // The origin has to be set before the fill, since it decides which pattern cell falls on each
  // pixel.
  SetBrushOrgEx(moved.dc(), 3, 2, nullptr);
  Fill(moved, brush.get(), {0, 0, 8, 8});
  const Rows shifted = moved.Map({{'#', kBlack}, {'.', kWhite}});
  for (LONG y = 0; y < 8; ++y) {
    // The canvas is exactly one period wide and high, so a shifted pattern wraps around. With
    // origin (3, 2) the horizontal line moves from row 3 to row 5, and a pixel at (6, 7) lands on
    // (1, 1).
    for (LONG x = 0; x < 8; ++x) EXPECT_EQ(shifted[(y + 2) % 8][(x + 3) % 8], c.expected[y][x]) << x << "," << y;
  }
}

// The two crossed styles are the unions of the single ones: HS_CROSS has row 3 and column 4,
// HS_DIAGCROSS both diagonals.
INSTANTIATE_TEST_SUITE_P(
    Table, Hatches,
    testing::Values(
        HatchCase{HS_HORIZONTAL,
                  {"........", "........", "........", "########", "........", "........", "........", "........"}},
        HatchCase{HS_VERTICAL,
                  {"....#...", "....#...", "....#...", "....#...", "....#...", "....#...", "....#...", "....#..."}},
        HatchCase{HS_FDIAGONAL,
                  {"#.......", ".#......", "..#.....", "...#....", "....#...", ".....#..", "......#.", ".......#"}},
        HatchCase{HS_BDIAGONAL,
                  {".......#", "......#.", ".....#..", "....#...", "...#....", "..#.....", ".#......", "#......."}},
        HatchCase{HS_CROSS,
                  {"....#...", "....#...", "....#...", "########", "....#...", "....#...", "....#...", "....#..."}},
        HatchCase{HS_DIAGCROSS,
                  {"#......#", ".#....#.", "..#..#..", "...##...", "...##...", "..#..#..", ".#....#.", "#......#"}}));

TEST(Brushes, HatchGapsStayUntouchedInTransparentMode) {
  OwnedGdiObject<HBRUSH> brush(CreateHatchBrush(HS_CROSS, kBlack));
  Canvas canvas(8, 8, kBlue);
  SetBkMode(canvas.dc(), TRANSPARENT);
  Fill(canvas, brush.get(), {0, 0, 8, 8});
  // Row 3 and column 4 have 8 pixels each and share one: 8 + 8 - 1 = 15, which leaves 64 - 15 = 49
  // gaps in the canvas colour.
  EXPECT_EQ(canvas.Count(kBlack), 15);
  EXPECT_EQ(canvas.Count(kBlue), 49);
}

TEST(Brushes, MonochromePatternsTakeTheTextAndBackgroundColours) {
  // CreateBitmap rows are padded to two bytes, so every second byte here is padding. 0xF0 sets the
  // left four pixels of a row, 0x0F the right four.
  const BYTE rows[16] = {0xF0, 0, 0xF0, 0, 0xF0, 0, 0xF0, 0, 0x0F, 0, 0x0F, 0, 0x0F, 0, 0x0F, 0};
  OwnedGdiObject<HBITMAP> bitmap(CreateBitmap(8, 8, 1, 1, rows));
  OwnedGdiObject<HBRUSH> brush(CreatePatternBrush(bitmap.get()));
  ASSERT_NE(brush, nullptr);
  // Two columns and one row more than the 8 by 8 pattern, so the repeat shows in both directions.
  Canvas canvas(10, 9);
  SetTextColor(canvas.dc(), kRed);
  SetBkColor(canvas.dc(), kBlue);
  Fill(canvas, brush.get(), {0, 0, 10, 9});
  // Set bits are background, clear bits text colour; the pattern repeats after 8.
  EXPECT_EQ(canvas.Map({{'b', kBlue}, {'r', kRed}}),
            (Rows{"bbbbrrrrbb", "bbbbrrrrbb", "bbbbrrrrbb", "bbbbrrrrbb", "rrrrbbbbrr", "rrrrbbbbrr", "rrrrbbbbrr",
                  "rrrrbbbbrr", "bbbbrrrrbb"}));
  LOGBRUSH description{};
  ASSERT_EQ(GetObjectW(brush.get(), sizeof(description), &description), static_cast<int>(sizeof(LOGBRUSH)));
  EXPECT_EQ(description.lbStyle, BS_PATTERN);
  // The description hands back the handle of the bitmap the brush was made from, not a copy's.
  EXPECT_EQ(description.lbHatch, reinterpret_cast<ULONG_PTR>(bitmap.get()));
}

TEST(Brushes, ColourPatternsRepeatTheBitmapAndOutliveIt) {
  void* bits = nullptr;
  auto bitmap = MakeDib(PackedDib(InfoHeader(2, -2, 32)), &bits);
  // DIB pixels hold red in the high byte, unlike COLORREF: 0xFF0000 is red here. The negative
  // height makes the first two values the top row.
  const uint32_t pixels[4] = {0xFF0000, 0x0000FF, 0x0000FF, 0xFF0000};
  std::memcpy(bits, pixels, sizeof(pixels));
  OwnedGdiObject<HBRUSH> brush(CreatePatternBrush(bitmap.get()));
  // The bitmap is deleted before the fill, so the brush must paint from pixels of its own.
  bitmap.reset();
  Canvas canvas(5, 3);
  Fill(canvas, brush.get(), {0, 0, 5, 3});
  EXPECT_EQ(canvas.Map({{'r', kRed}, {'b', kBlue}}), (Rows{"rbrbr", "brbrb", "rbrbr"}));
}

TEST(Brushes, DibPatternsReadThePackedBitmap) {
  // Lays out header, colour table and pixel rows without gaps, as a packed DIB needs. Each one-bit
  // row takes a whole DWORD, and RGBQUAD starts with blue, so index 0 is red and index 1 blue.
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colors[2];
    DWORD rows[2];
  } packed{InfoHeader(2, 2, 1), {{0, 0, 255, 0}, {255, 0, 0, 0}}, {0x40, 0x80}};
  OwnedGdiObject<HBRUSH> brush(CreateDIBPatternBrushPt(&packed, DIB_RGB_COLORS));
  ASSERT_NE(brush, nullptr);
  Canvas canvas(2, 2);
  Fill(canvas, brush.get(), {0, 0, 2, 2});
  // Bottom-up: the last row in memory (0x80: 1 0) is the top row.
  EXPECT_EQ(canvas.Map({{'r', kRed}, {'b', kBlue}}), (Rows{"br", "rb"}));
}

TEST(Brushes, DescribeThemselvesAsLogBrushes) {
  struct Case {
    HBRUSH brush;
    LOGBRUSH expected;
  };
  const Case cases[] = {{CreateSolidBrush(kRed), {BS_SOLID, kRed, 0}},
                        {CreateHatchBrush(HS_DIAGCROSS, kBlue), {BS_HATCHED, kBlue, HS_DIAGCROSS}},
                        {static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)), {BS_NULL, 0, 0}},
                        {static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)), {BS_SOLID, RGB(128, 128, 128), 0}}};
  for (const Case& c : cases) {
    EXPECT_EQ(GetObjectType(c.brush), OBJ_BRUSH);
    EXPECT_EQ(GetObjectW(c.brush, 0, nullptr), static_cast<int>(sizeof(LOGBRUSH)));
    LOGBRUSH got{};
    // A buffer one byte too small yields 0 instead of a partial description.
    EXPECT_EQ(GetObjectW(c.brush, sizeof(got) - 1, &got), 0);
    ASSERT_EQ(GetObjectW(c.brush, sizeof(got), &got), static_cast<int>(sizeof(LOGBRUSH)));
    EXPECT_EQ(got.lbStyle, c.expected.lbStyle);
    EXPECT_EQ(got.lbColor, c.expected.lbColor);
    EXPECT_EQ(got.lbHatch, c.expected.lbHatch);
    // Frees the two created brushes; the stock ones in the table are unaffected by the call.
    DeleteObject(c.brush);
  }
}

TEST(Brushes, IndirectCreationFollowsTheStyle) {
  const LOGBRUSH hatch{BS_HATCHED, kRed, HS_CROSS};
  OwnedGdiObject<HBRUSH> brush(CreateBrushIndirect(&hatch));
  LOGBRUSH got{};
  GetObjectW(brush.get(), sizeof(got), &got);
  EXPECT_EQ(got.lbStyle, BS_HATCHED);
  EXPECT_EQ(got.lbHatch, static_cast<ULONG_PTR>(HS_CROSS));
  const LOGBRUSH hollow{BS_NULL, 0, 0};
  // A hollow brush is the stock object itself, so the handles can be compared.
  EXPECT_EQ(CreateBrushIndirect(&hollow), GetStockObject(NULL_BRUSH));

  const LOGBRUSH bad_style{42, 0, 0};
  // Hatch styles run from 0 to 5 (HS_DIAGCROSS), so 6 is the first invalid one.
  const LOGBRUSH bad_hatch{BS_HATCHED, 0, 6};
  for (const LOGBRUSH* bad : {&bad_style, &bad_hatch, static_cast<const LOGBRUSH*>(nullptr)}) {
    // Cleared on each pass so that the error code checked below comes from this call and not from
    // the pass before.
    SetLastError(0);
    EXPECT_EQ(CreateBrushIndirect(bad), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
  EXPECT_EQ(CreatePatternBrush(nullptr), nullptr);
}

TEST(Brushes, StockAndSystemColourBrushesPaintTheirColours) {
  Canvas canvas(4, 1);
  SetDCBrushColor(canvas.dc(), kRed);
  Fill(canvas, static_cast<HBRUSH>(GetStockObject(DKGRAY_BRUSH)), {0, 0, 1, 1});
  Fill(canvas, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)), {1, 0, 2, 1});
  // FillRect also accepts a system colour index plus one in place of a handle; the one keeps index
  // 0 distinct from a null brush.
  Fill(canvas, reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_BTNSHADOW + 1)), {2, 0, 3, 1});
  Fill(canvas, static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)), {3, 0, 4, 1});
  EXPECT_EQ(canvas.At(0, 0), RGB(64, 64, 64));
  EXPECT_EQ(canvas.At(1, 0), kRed);
  EXPECT_EQ(canvas.At(2, 0), GetSysColor(COLOR_BTNSHADOW));
  // The null brush fills successfully but paints nothing, so the canvas keeps its initial white.
  EXPECT_EQ(canvas.At(3, 0), kWhite);
  // Stock objects survive DeleteObject.
  DeleteObject(GetStockObject(DKGRAY_BRUSH));
  EXPECT_EQ(GetObjectType(GetStockObject(DKGRAY_BRUSH)), OBJ_BRUSH);
}

}  // namespace
