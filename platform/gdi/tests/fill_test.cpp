// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "platform/gdi/draw.h"
#include "platform/gdi/tests/shape_test_canvas.h"

namespace {

using namespace kelvo::test;

constexpr COLORREF kGrey = RGB(0x55, 0x55, 0x55);
constexpr COLORREF kInverseGrey = RGB(0xAA, 0xAA, 0xAA);

// A region of two rectangles: an L shape.
OwnedGdiObject<HRGN> LShape() {
  OwnedGdiObject<HRGN> region(CreateRectRgn(1, 1, 3, 5));
  OwnedGdiObject<HRGN> foot(CreateRectRgn(3, 3, 6, 5));
  CombineRgn(region.get(), region.get(), foot.get(), RGN_OR);
  return region;
}

const Rows kLShape{"......", ".##...", ".##...", ".#####", ".#####", "......"};

TEST(Fills, FillRectCopiesTheBrushWhateverTheMixMode) {
  Canvas canvas(6, 4, kGrey);
  OwnedGdiObject<HBRUSH> red(CreateSolidBrush(kRed));
  SetROP2(canvas.dc(), R2_XORPEN);
  const RECT rect{1, 1, 4, 3};
  ASSERT_TRUE(FillRect(canvas.dc(), &rect, red.get()));
  EXPECT_EQ(canvas.Where(kRed), (Rows{"......", ".###..", ".###..", "......"}));
  const RECT inverted{4, 3, 1, 1};
  EXPECT_TRUE(FillRect(canvas.dc(), &inverted, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))));
  EXPECT_EQ(canvas.Count(kBlack), 0);
  EXPECT_FALSE(FillRect(canvas.dc(), &rect, nullptr));
  EXPECT_FALSE(FillRect(canvas.dc(), nullptr, red.get()));
}

TEST(Fills, FrameRectDrawsAOnePixelBorderInside) {
  Canvas canvas(6, 5);
  const RECT rect{1, 1, 5, 5};
  ASSERT_TRUE(FrameRect(canvas.dc(), &rect, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))));
  EXPECT_EQ(canvas.Mask(), (Rows{"......", ".####.", ".#..#.", ".#..#.", ".####."}));
}

TEST(Fills, InvertingTwiceRestores) {
  Canvas canvas(6, 6, kGrey);
  const RECT rect{0, 0, 2, 6};
  const auto region = LShape();
  ASSERT_TRUE(InvertRect(canvas.dc(), &rect));
  ASSERT_TRUE(InvertRgn(canvas.dc(), region.get()));
  EXPECT_EQ(canvas.At(0, 0), kInverseGrey);
  EXPECT_EQ(canvas.At(1, 1), kGrey);  // in both
  EXPECT_EQ(canvas.At(4, 4), kInverseGrey);
  InvertRect(canvas.dc(), &rect);
  InvertRgn(canvas.dc(), region.get());
  EXPECT_EQ(canvas.Count(kGrey), 36);
}

TEST(Fills, RegionsAreFilledPaintedAndFramed) {
  const auto region = LShape();
  OwnedGdiObject<HBRUSH> red(CreateSolidBrush(kRed));

  Canvas filled(6, 6);
  ASSERT_TRUE(FillRgn(filled.dc(), region.get(), red.get()));
  EXPECT_EQ(filled.Where(kRed), kLShape);

  Canvas painted(6, 6, kBlack);
  SetROP2(painted.dc(), R2_XORPEN);
  Selected brush(painted.dc(), CreateSolidBrush(kRed));
  ASSERT_TRUE(PaintRgn(painted.dc(), region.get()));
  EXPECT_EQ(painted.Where(kRed), kLShape);

  Canvas big(8, 8);
  OwnedGdiObject<HRGN> square(CreateRectRgn(1, 1, 7, 7));
  ASSERT_TRUE(FrameRgn(big.dc(), square.get(), red.get(), 2, 1));
  EXPECT_EQ(big.Where(kRed),
            (Rows{"........", ".######.", ".##..##.", ".##..##.", ".##..##.", ".##..##.", ".######.", "........"}));

  EXPECT_FALSE(FillRgn(filled.dc(), nullptr, red.get()));
}

TEST(Fills, RegionsFollowTheViewportOrigin) {
  const auto region = LShape();
  Canvas canvas(7, 6);
  SetViewportOrgEx(canvas.dc(), 1, 0, nullptr);
  FillRgn(canvas.dc(), region.get(), static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(canvas.Mask(), (Rows{".......", "..##...", "..##...", "..#####", "..#####", "......."}));
}

TEST(Fills, PatBltCombinesBrushAndDestination) {
  struct Case {
    DWORD rop;
    COLORREF expected;
  };
  const Case cases[] = {{0x00F00021, kRed},                          // PATCOPY
                        {0x005A0049, RGB(0xFF ^ 0x55, 0x55, 0x55)},  // PATINVERT
                        {0x00550009, kInverseGrey},                  // DSTINVERT
                        {0x00000042, kBlack},                        // BLACKNESS
                        {0x00FF0062, kWhite}};                       // WHITENESS
  for (const Case& c : cases) {
    Canvas canvas(4, 3, kGrey);
    Selected brush(canvas.dc(), CreateSolidBrush(kRed));
    ASSERT_TRUE(PatBlt(canvas.dc(), 3, 2, -2, -1, c.rop));
    EXPECT_EQ(canvas.At(1, 1), c.expected) << std::hex << c.rop;
    EXPECT_EQ(canvas.At(2, 1), c.expected);
    EXPECT_EQ(canvas.Count(kGrey), 10);
  }
  Canvas canvas(2, 2);
  EXPECT_FALSE(PatBlt(canvas.dc(), 0, 0, 2, 2, 0x00CC0020));  // SRCCOPY needs a source
}

TEST(Fills, FocusRectanglesInvertEveryOtherPixelOfTheBorder) {
  Canvas canvas(7, 5, kBlack);
  const RECT rect{0, 0, 7, 5};
  ASSERT_TRUE(DrawFocusRect(canvas.dc(), &rect));
  EXPECT_EQ(canvas.Where(kWhite), (Rows{"#.#.#.#", ".......", "#.....#", ".......", "#.#.#.#"}));
  DrawFocusRect(canvas.dc(), &rect);
  EXPECT_EQ(canvas.Count(kBlack), 35);
}

}  // namespace
