// SPDX-License-Identifier: GPL-3.0-or-later
// Frame controls and the symbol glyphs they are drawn with.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/ui/frame_control.h"
#include "platform/ui/user.h"

namespace {

// A white 32-bit canvas in a memory DC.
class Canvas {
 public:
  Canvas(int width, int height) : dc_(CreateCompatibleDC(nullptr)) {
    BITMAPINFO info{};
    // The negative height makes the bitmap top-down, so row 0 is the top one.
    info.bmiHeader = {sizeof info.bmiHeader, width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    bitmap_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // Fills the pixels directly before the bitmap is used for drawing. The bits belong to the
    // bitmap and must not be freed separately.
    std::fill_n(static_cast<uint32_t*>(bits), width * height, 0xFFFFFFu);
    SelectObject(dc_, bitmap_);
    width_ = width;
    height_ = height;
  }
  // The DC goes first, because a bitmap cannot be deleted while it is still selected into a DC.
  ~Canvas() {
    DeleteDC(dc_);
    DeleteObject(bitmap_);
  }
  HDC dc() const { return dc_; }
  COLORREF At(int x, int y) const { return GetPixel(dc_, x, y); }
  // Counts exact matches only, so a blended or slightly different shade is not included.
  int Count(COLORREF color) const {
    int count = 0;
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) count += At(x, y) == color;
    return count;
  }

 private:
  HDC dc_;
  HBITMAP bitmap_;
  int width_, height_;
};

struct ArrowCase {
  wchar_t ch;
  POINT inked;  // inside the arrow
  POINT clear;  // where its mirror image would be
};

TEST(SymbolGlyphs, ArrowsPointTheirWay) {
  // The probes lie off the arrow's middle line, where only its wide side has ink. For '3' in row
  // 5, x = 9 is inked and x = 6 is clear, so the wide side is on the right and the tip points
  // left.
  const ArrowCase cases[] = {
      {L'3', {9, 5}, {6, 5}}, {L'4', {7, 5}, {10, 5}}, {L'5', {5, 9}, {5, 6}}, {L'6', {5, 7}, {5, 10}}};
  for (const ArrowCase& c : cases) {
    Canvas canvas(16, 16);
    ASSERT_TRUE(kp::ui::DrawSymbolGlyph(canvas.dc(), RECT{0, 0, 16, 16}, c.ch, 16, RGB(0, 0, 0)));
    EXPECT_EQ(canvas.At(c.inked.x, c.inked.y), RGB(0, 0, 0)) << static_cast<char>(c.ch);
    EXPECT_EQ(canvas.At(c.clear.x, c.clear.y), RGB(255, 255, 255)) << static_cast<char>(c.ch);
  }
}

TEST(SymbolGlyphs, EveryKnownGlyphInksInsideItsSquareOnly) {
  for (wchar_t ch : std::wstring(L"3456tu8ahopr012")) {
    Canvas canvas(40, 40);
    // A 16-pixel glyph centred in a 40 x 20 band: nothing above or below the band.
    ASSERT_TRUE(kp::ui::DrawSymbolGlyph(canvas.dc(), RECT{0, 10, 40, 30}, ch, 16, RGB(255, 0, 0)));
    EXPECT_GT(canvas.Count(RGB(255, 0, 0)), 3) << static_cast<char>(ch);
    for (int x = 0; x < 40; ++x) {
      // A RECT's bottom is exclusive, so rows 9 and 30 are the nearest ones outside the band from
      // 10 to 30.
      EXPECT_EQ(canvas.At(x, 9), RGB(255, 255, 255));
      EXPECT_EQ(canvas.At(x, 30), RGB(255, 255, 255));
    }
  }
  Canvas canvas(8, 8);
  EXPECT_FALSE(kp::ui::DrawSymbolGlyph(canvas.dc(), RECT{0, 0, 8, 8}, L'z', 0, RGB(0, 0, 0)));
  // A refused glyph must leave the canvas untouched: all 8 x 8 = 64 pixels are still white.
  EXPECT_EQ(canvas.Count(RGB(255, 255, 255)), 64);
}

struct FrameCase {
  UINT type;
  UINT state;
  COLORREF glyph;  // a colour that must appear
};

TEST(FrameControls, EachKindDrawsItsFaceAndGlyph) {
  // System colours are looked up at run time, so the table follows the current scheme. An inactive
  // arrow is expected in the shadow colour, and menu marks in plain black whatever the scheme.
  const FrameCase cases[] = {
      {DFC_SCROLL, DFCS_SCROLLUP, GetSysColor(COLOR_BTNTEXT)},
      {DFC_SCROLL, DFCS_SCROLLCOMBOBOX | DFCS_PUSHED, GetSysColor(COLOR_BTNTEXT)},
      {DFC_SCROLL, DFCS_SCROLLRIGHT | DFCS_INACTIVE, GetSysColor(COLOR_BTNSHADOW)},
      {DFC_SCROLL, DFCS_SCROLLSIZEGRIP, GetSysColor(COLOR_BTNSHADOW)},
      {DFC_CAPTION, DFCS_CAPTIONCLOSE, GetSysColor(COLOR_BTNTEXT)},
      {DFC_CAPTION, DFCS_CAPTIONRESTORE, GetSysColor(COLOR_BTNTEXT)},
      {DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED, GetSysColor(COLOR_WINDOWTEXT)},
      {DFC_BUTTON, DFCS_BUTTONRADIO | DFCS_CHECKED, GetSysColor(COLOR_WINDOWTEXT)},
      {DFC_BUTTON, DFCS_BUTTONPUSH, GetSysColor(COLOR_BTNFACE)},
      {DFC_MENU, DFCS_MENUCHECK, RGB(0, 0, 0)},
      {DFC_POPUPMENU, DFCS_MENUARROWRIGHT, RGB(0, 0, 0)},
  };
  for (const FrameCase& c : cases) {
    Canvas canvas(20, 20);
    // Leaves a margin of two pixels, so the pixel at (1, 1) shows whether drawing spilled over the
    // edge.
    RECT rect{2, 2, 18, 18};
    ASSERT_TRUE(DrawFrameControl(canvas.dc(), &rect, c.type, c.state)) << c.type << " " << c.state;
    EXPECT_GT(canvas.Count(c.glyph), 0) << c.type << " " << c.state;
    EXPECT_EQ(canvas.At(1, 1), RGB(255, 255, 255)) << "outside the rectangle";
  }
}

TEST(FrameControls, MenuMarksAreMasksAndPushButtonsAdjust) {
  Canvas canvas(16, 16);
  RECT rect{0, 0, 16, 16};
  ASSERT_TRUE(DrawFrameControl(canvas.dc(), &rect, DFC_MENU, DFCS_MENUBULLET));
  // Black and white together must make up all 16 x 16 = 256 pixels, which rules out grey edges and
  // button colours.
  EXPECT_EQ(canvas.Count(RGB(0, 0, 0)) + canvas.Count(RGB(255, 255, 255)), 256) << "black on white only";
  RECT button{0, 0, 16, 16};
  // DFCS_ADJUSTRECT shrinks the rectangle passed in to the area inside the button's border, hence
  // a separate RECT that leaves rect whole for the calls below.
  ASSERT_TRUE(DrawFrameControl(canvas.dc(), &button, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_ADJUSTRECT));
  EXPECT_GT(button.left, 0);
  EXPECT_LT(button.right, 16);
  EXPECT_FALSE(DrawFrameControl(canvas.dc(), &rect, 99, 0));
  EXPECT_FALSE(DrawFrameControl(canvas.dc(), nullptr, DFC_BUTTON, 0));
  // State 4 falls in the gap between DFCS_SCROLLRIGHT (3) and DFCS_SCROLLCOMBOBOX (5), so it names
  // no scroll button.
  EXPECT_FALSE(DrawFrameControl(canvas.dc(), &rect, DFC_SCROLL, 4));
}

}  // namespace
