// SPDX-License-Identifier: GPL-3.0-or-later
// GDI drawing helpers: the pixels their fills and frames cover, colour arithmetic and the
// memory-DC buffer.
#include "klu/utils/gdi_drawing.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "klu/utils/tests/canvas.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"

namespace {

using klu_test::Canvas;

bool Same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(GdiDrawing, FillsCoverTheirDocumentedPixels) {
  Canvas plain(16, 16), inclusive(16, 16);
  FillSolidRect(plain.dc(), RECT{0, 0, 10, 10}, RGB(255, 0, 0));
  EXPECT_TRUE(Same(plain.BoxOf(RGB(255, 0, 0)), RECT{0, 0, 8, 8})) << "9 by 9 pixels";
  RECT rect{0, 0, 10, 10};
  FillSolidRectInclusive(inclusive.dc(), rect, RGB(255, 0, 0));
  EXPECT_TRUE(Same(inclusive.BoxOf(RGB(255, 0, 0)), RECT{0, 0, 9, 9})) << "10 by 10 pixels";
  EXPECT_TRUE(Same(rect, RECT{0, 0, 11, 11}));
  // The DC keeps its own pen and brush.
  EXPECT_EQ(GetCurrentObject(plain.dc(), OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
}

TEST(GdiDrawing, FramesPutLightTopLeftAndDarkBottomRight) {
  Canvas canvas(12, 12);
  Draw3DFrame(canvas.dc(), RECT{1, 1, 9, 9}, RGB(255, 0, 0), RGB(0, 0, 255));
  EXPECT_EQ(canvas.At(1, 1), RGB(255, 0, 0));
  EXPECT_EQ(canvas.At(7, 1), RGB(255, 0, 0));
  EXPECT_EQ(canvas.At(8, 1), RGB(0, 0, 255)) << "the right edge runs from the top";
  EXPECT_EQ(canvas.At(1, 8), RGB(0, 0, 255));
  EXPECT_EQ(canvas.At(8, 8), RGB(0, 0, 255));
  EXPECT_EQ(canvas.At(9, 9), RGB(255, 255, 255));
  Canvas inclusive(12, 12);
  Draw3DFrameInclusive(inclusive.dc(), RECT{1, 1, 9, 9}, RGB(255, 0, 0), RGB(0, 0, 255));
  EXPECT_EQ(inclusive.At(9, 9), RGB(0, 0, 255));
  EXPECT_EQ(inclusive.At(8, 1), RGB(255, 0, 0));
}

TEST(GdiDrawing, ColourArithmeticClampsAndMixes) {
  EXPECT_EQ(OffsetColor(RGB(16, 128, 255), 32), RGB(48, 160, 255));
  EXPECT_EQ(OffsetColor(RGB(16, 0, 0), -32), RGB(0, 0, 0));
  EXPECT_EQ(MixColors(RGB(10, 20, 30), RGB(200, 100, 50), 1.0), RGB(10, 20, 30));
  EXPECT_EQ(MixColors(RGB(10, 20, 30), RGB(200, 100, 50), 0.0), RGB(200, 100, 50));
  EXPECT_EQ(MixColors(RGB(0, 0, 0), RGB(200, 100, 50), 0.5), RGB(100, 50, 25));
  COLORREF colour = RGB(100, 200, 10);
  ScaleColor(colour, 1.5);
  EXPECT_EQ(colour, RGB(150, 255, 15));
}

TEST(GdiDrawing, TheMemoryBufferCopiesOnceAtItsEnd) {
  Canvas target(20, 20);
  MemDCBuffer never;
  InitMemDCBuffer(&never);
  EndMemDCBuffer(&never);  // not begun: nothing
  {
    const ScopedMemDCBuffer buffer(target.dc(), RECT{5, 5, 15, 15});
    FillSolidRect(buffer.dc(), RECT{5, 5, 16, 16}, RGB(0, 255, 0));  // target coordinates
    EXPECT_EQ(target.At(6, 6), RGB(255, 255, 255)) << "nothing reaches the target before the end";
  }
  EXPECT_EQ(target.At(5, 5), RGB(0, 255, 0));
  EXPECT_EQ(target.At(14, 14), RGB(0, 255, 0));
  EXPECT_EQ(target.At(15, 15), RGB(255, 255, 255));
}

TEST(GdiDrawing, GlossyBandsMeetWithoutASeam) {
  Canvas canvas(4, 30);
  DrawGlossyGradient(canvas.dc(), RECT{0, 0, 4, 30}, RGB(1, 100, 200));
  EXPECT_EQ(GetRValue(canvas.At(1, 12)), 0);
  EXPECT_NEAR(GetGValue(canvas.At(1, 11)), GetGValue(canvas.At(1, 12)), 2);
  EXPECT_NEAR(GetBValue(canvas.At(1, 29)), 200, 1);
}

TEST(GdiDrawing, ShapesAndTheInclusive3DFill) {
  Canvas canvas(24, 24);
  const POINT triangle[] = {{2, 2}, {20, 2}, {2, 20}};
  DrawFilledPolygon(canvas.dc(), triangle, 3, PS_SOLID, 1, RGB(0, 0, 255), RGB(255, 0, 0));
  EXPECT_EQ(canvas.At(2, 2), RGB(0, 0, 255)) << "the outline in the pen";
  EXPECT_EQ(canvas.At(6, 6), RGB(255, 0, 0)) << "the inside in the brush";
  EXPECT_EQ(canvas.At(18, 18), RGB(255, 255, 255));
  Canvas outline(24, 24);
  DrawPolygonOutline(outline.dc(), triangle, 3, PS_SOLID, 1, RGB(0, 0, 255));
  EXPECT_EQ(outline.At(2, 10), RGB(0, 0, 255));
  EXPECT_EQ(outline.At(6, 6), RGB(255, 255, 255)) << "no fill";
  Canvas ellipse(24, 24);
  DrawFilledEllipse(ellipse.dc(), RECT{0, 0, 20, 20}, PS_SOLID, 1, RGB(0, 0, 255), RGB(0, 255, 0));
  EXPECT_EQ(ellipse.At(10, 10), RGB(0, 255, 0));
  EXPECT_EQ(ellipse.At(1, 1), RGB(255, 255, 255)) << "the corners stay";
  Canvas filled(12, 12);
  FillRect3DInclusive(filled.dc(), RECT{1, 1, 9, 9}, RGB(255, 0, 0), RGB(0, 0, 255), RGB(0, 255, 0));
  EXPECT_EQ(filled.At(5, 5), RGB(0, 255, 0));
  EXPECT_EQ(filled.At(9, 9), RGB(0, 0, 255)) << "the frame lies on the right and bottom coordinates";
  EXPECT_EQ(filled.At(1, 1), RGB(255, 0, 0));
  EXPECT_EQ(filled.At(10, 10), RGB(255, 255, 255));
}

TEST(GdiDrawing, TwoBandsMeetAtNinePixels) {
  Canvas canvas(4, 30);
  DrawTwoBandGradient(canvas.dc(), RECT{0, 0, 4, 30}, RGB(100, 250, 5));
  EXPECT_EQ(canvas.At(1, 0), RGB(110, 255, 15)) << "light: each channel plus 10, at most 255";
  EXPECT_EQ(canvas.At(1, 9), RGB(90, 240, 0)) << "dark: each channel less 10, at least 0";
  EXPECT_NEAR(GetRValue(canvas.At(1, 29)), 100, 1);
}

}  // namespace
