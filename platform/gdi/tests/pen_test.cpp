// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "platform/gdi/draw.h"
#include "platform/gdi/tests/shape_test_canvas.h"
#include "platform/win/errors.h"

namespace {

using namespace kelvo::test;

struct PenCase {
  int style;
  int width;
  UINT kept_style;  // wide pens draw solid whatever dash style they were given
  LONG kept_width;
};

class CreatedPens : public testing::TestWithParam<PenCase> {};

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
