// SPDX-License-Identifier: GPL-3.0-or-later
// GDI drawing helpers: the pixels their fills and frames cover, colour arithmetic and the
// memory-DC buffer.
#include "klu/utils/gdi_drawing.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"

namespace {

// A white 32-bit canvas in a memory DC.
class Canvas {
 public:
  Canvas(int w, int h) : dc_(CreateCompatibleDC(nullptr)), w_(w), h_(h) {
    BITMAPINFO info{};
    info.bmiHeader = {sizeof info.bmiHeader, w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    bitmap_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    std::fill_n(static_cast<uint32_t*>(bits), w * h, 0xFFFFFFu);
    SelectObject(dc_, bitmap_);
  }
  ~Canvas() {
    DeleteDC(dc_);
    DeleteObject(bitmap_);
  }
  HDC dc() const { return dc_; }
  COLORREF At(int x, int y) const { return GetPixel(dc_, x, y); }
  // The bounding box of the pixels of a colour.
  RECT BoxOf(COLORREF colour) const {
    RECT box{w_, h_, -1, -1};
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x)
        if (At(x, y) == colour) box = RECT{std::min(box.left, LONG{x}), std::min(box.top, LONG{y}),
                                           std::max(box.right, LONG{x}), std::max(box.bottom, LONG{y})};
    return box;
  }

 private:
  HDC dc_;
  HBITMAP bitmap_;
  int w_, h_;
};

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

}  // namespace
