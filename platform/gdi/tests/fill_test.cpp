// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <vector>

#include "platform/gdi/draw.h"
#include "platform/gdi/tests/dc_test_support.h"
#include "platform/gdi/tests/shape_test_canvas.h"

namespace {

using namespace kelvo::test;

// Checks rectangle, region, pattern and focus fills by reading back which pixels changed. The
// first tests draw on small canvases and compare them with character maps or pixel counts. The
// later ones fill single rows of 1, 8 and 24 bits that hold a known pattern, so that a pixel
// written outside the span, or missed inside it, differs from the value computed for it.
constexpr COLORREF kGrey = RGB(0x55, 0x55, 0x55);
// Inverting flips every bit of a channel: 0x55 ^ 0xFF = 0xAA.
constexpr COLORREF kInverseGrey = RGB(0xAA, 0xAA, 0xAA);

// A region of two rectangles: an L shape.
OwnedGdiObject<HRGN> LShape() {
  // Right and bottom are exclusive: this covers columns 1 and 2 of rows 1 to 4, and the foot adds
  // columns 3 to 5 of rows 3 and 4.
  OwnedGdiObject<HRGN> region(CreateRectRgn(1, 1, 3, 5));
  OwnedGdiObject<HRGN> foot(CreateRectRgn(3, 3, 6, 5));
  CombineRgn(region.get(), region.get(), foot.get(), RGN_OR);
  return region;
}

const Rows kLShape{"......", ".##...", ".##...", ".#####", ".#####", "......"};

TEST(Fills, FillRectCopiesTheBrushWhateverTheMixMode) {
  Canvas canvas(6, 4, kGrey);
  OwnedGdiObject<HBRUSH> red(CreateSolidBrush(kRed));
  // FillRect must ignore this; XORed into the grey, red would give RGB(0xAA, 0x55, 0x55) and the
  // map of red pixels would be empty.
  SetROP2(canvas.dc(), R2_XORPEN);
  const RECT rect{1, 1, 4, 3};
  ASSERT_TRUE(FillRect(canvas.dc(), &rect, red.get()));
  EXPECT_EQ(canvas.Where(kRed), (Rows{"......", ".###..", ".###..", "......"}));
  // Left lies beyond right and top beyond bottom. The call still succeeds but paints nothing, so
  // no black pixel appears.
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
  // Columns 0 and 1 overlap the L in column 1, rows 1 to 4. Those pixels are inverted twice and
  // are grey again before the second round.
  const RECT rect{0, 0, 2, 6};
  const auto region = LShape();
  ASSERT_TRUE(InvertRect(canvas.dc(), &rect));
  ASSERT_TRUE(InvertRgn(canvas.dc(), region.get()));
  EXPECT_EQ(canvas.At(0, 0), kInverseGrey);
  EXPECT_EQ(canvas.At(1, 1), kGrey);  // in both
  EXPECT_EQ(canvas.At(4, 4), kInverseGrey);
  InvertRect(canvas.dc(), &rect);
  InvertRgn(canvas.dc(), region.get());
  // All 6 x 6 pixels are back.
  EXPECT_EQ(canvas.Count(kGrey), 36);
}

TEST(Fills, RegionsAreFilledPaintedAndFramed) {
  const auto region = LShape();
  OwnedGdiObject<HBRUSH> red(CreateSolidBrush(kRed));

  Canvas filled(6, 6);
  ASSERT_TRUE(FillRgn(filled.dc(), region.get(), red.get()));
  EXPECT_EQ(filled.Where(kRed), kLShape);

  // PaintRgn takes the selected brush rather than an argument. On black, XOR leaves the brush
  // colour as it is (0 ^ red = red), so the plain L is expected.
  Canvas painted(6, 6, kBlack);
  SetROP2(painted.dc(), R2_XORPEN);
  Selected brush(painted.dc(), CreateSolidBrush(kRed));
  ASSERT_TRUE(PaintRgn(painted.dc(), region.get()));
  EXPECT_EQ(painted.Where(kRed), kLShape);

  Canvas big(8, 8);
  OwnedGdiObject<HRGN> square(CreateRectRgn(1, 1, 7, 7));
  // The frame is 2 pixels wide on the left and right sides but 1 pixel high at the top and bottom.
  ASSERT_TRUE(FrameRgn(big.dc(), square.get(), red.get(), 2, 1));
  EXPECT_EQ(big.Where(kRed),
            (Rows{"........", ".######.", ".##..##.", ".##..##.", ".##..##.", ".##..##.", ".######.", "........"}));

  EXPECT_FALSE(FillRgn(filled.dc(), nullptr, red.get()));
}

TEST(Fills, RegionsFollowTheViewportOrigin) {
  const auto region = LShape();
  Canvas canvas(7, 6);
  // The region is in logical coordinates, so its columns 1 to 5 land on device columns 2 to 6; the
  // canvas is 7 wide to hold them.
  SetViewportOrgEx(canvas.dc(), 1, 0, nullptr);
  FillRgn(canvas.dc(), region.get(), static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(canvas.Mask(), (Rows{".......", "..##...", "..##...", "..#####", "..#####", "......."}));
}

TEST(Fills, PatBltCombinesBrushAndDestination) {
  struct Case {
    DWORD rop;
    COLORREF expected;
  };
  // Each result combines the red brush with the grey destination; PATINVERT, for one, gives 0xFF ^
  // 0x55 = 0xAA in the red channel.
  const Case cases[] = {{0x00F00021, kRed},                          // PATCOPY
                        {0x005A0049, RGB(0xFF ^ 0x55, 0x55, 0x55)},  // PATINVERT
                        {0x00550009, kInverseGrey},                  // DSTINVERT
                        {0x00000042, kBlack},                        // BLACKNESS
                        {0x00FF0062, kWhite}};                       // WHITENESS
  for (const Case& c : cases) {
    Canvas canvas(4, 3, kGrey);
    Selected brush(canvas.dc(), CreateSolidBrush(kRed));
    // Negative extents reach back from the start point: columns 3 - 2 = 1 up to 3 and rows 2 - 1 =
    // 1 up to 2. That is two pixels, which leaves 10 of the 12 grey.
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
  // On the border, the pixels whose x + y is even are inverted, so rows 1 and 3 have none.
  EXPECT_EQ(canvas.Where(kWhite), (Rows{"#.#.#.#", ".......", "#.....#", ".......", "#.#.#.#"}));
  // Drawing the same rectangle again erases it, leaving all 7 x 5 pixels black.
  DrawFocusRect(canvas.dc(), &rect);
  EXPECT_EQ(canvas.Count(kBlack), 35);
}

}  // namespace

namespace {

// A 40 x 1 DIB section of 1 or 8 bits, black and white in its colour table, filled with a
// pattern of alternating pixels so that a fill that strays shows.
struct PaletteCanvas {
  explicit PaletteCanvas(WORD bits) : dc(CreateCompatibleDC(nullptr)), stride8(bits == 8) {
    // BITMAPINFO declares a single colour entry, so this struct gives the header a full table to
    // be followed by.
    struct {
      BITMAPINFOHEADER header;
      RGBQUAD colors[256];
    } info{};
    // The final 2 is the number of colours used: index 0 stays black from the zeroed struct and
    // index 1 is set to white below.
    info.header = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 40, 1, 1, bits, BI_RGB, 0, 0, 0, 0, 2};
    info.colors[1] = RGBQUAD{255, 255, 255, 0};
    bitmap = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS,
                              reinterpret_cast<void**>(&pixels), nullptr, 0);
    previous = SelectObject(dc, bitmap);
    for (int x = 0; x < 40; ++x) Set(x, x % 2);
  }
  ~PaletteCanvas() {
    // The bitmap has to leave the device context before it is deleted, as GDI does not delete a
    // selected bitmap.
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  // The leftmost pixel of a 1-bit byte is its highest bit: x = 10 reads byte 1 shifted right by 7
  // - 2 = 5.
  int At(int x) const { return stride8 ? pixels[x] : (pixels[x / 8] >> (7 - x % 8)) & 1; }
  void Set(int x, int v) {
    if (stride8) {
      pixels[x] = static_cast<BYTE>(v);
    } else {
      // Clears the pixel's bit, then sets it if v is not zero, keeping its seven neighbours; x =
      // 10 uses the mask 0x20 in byte 1.
      pixels[x / 8] = static_cast<BYTE>((pixels[x / 8] & ~(0x80 >> (x % 8))) | (v ? 0x80 >> (x % 8) : 0));
    }
  }
  HDC dc;
  HBITMAP bitmap = nullptr;
  HGDIOBJ previous = nullptr;
  // Memory of the DIB section, valid only until the bitmap is deleted.
  BYTE* pixels = nullptr;
  bool stride8;
};

// A colour whose three bytes differ, over short and long spans of a 24-bit row: every pixel of
// the span takes it, no other byte changes.
TEST(Fills, SolidFillsOfTrueColourRowsSetExactlyTheirPixels) {
  constexpr LONG kRow = 64;
  // Besides the whole row these take in a start off the row's beginning, a two-pixel span and the
  // last pixel alone.
  const LONG spans[][2] = {{0, 64}, {3, 5}, {0, 16}, {1, 18}, {5, 47}, {63, 64}};
  for (const auto& span : spans) {
    DibCanvas canvas = MakeCanvas(PackedDib(InfoHeader(kRow, -1, 24)));
    auto* bytes = static_cast<BYTE*>(canvas.bits);
    // The product wraps at 256, so byte 37 holds 259 - 256 = 3. The expected values below repeat
    // this formula for pixels outside the span.
    for (LONG i = 0; i < 3 * kRow; ++i) bytes[i] = static_cast<BYTE>(i * 7);
    OwnedGdiObject<HBRUSH> brush(CreateSolidBrush(RGB(0x12, 0x34, 0x56)));
    const RECT rect{span[0], 0, span[1], 1};
    FillRect(canvas.dc.get(), &rect, brush.get());
    for (LONG x = 0; x < kRow; ++x) {
      const bool filled = x >= span[0] && x < span[1];
      const BYTE* pixel = bytes + 3 * x;
      // A 24-bit pixel is stored blue, green, red, so RGB(0x12, 0x34, 0x56) reads 56 34 12 in
      // memory.
      const BYTE expected[3] = {filled ? BYTE{0x56} : static_cast<BYTE>(3 * x * 7),
                                filled ? BYTE{0x34} : static_cast<BYTE>((3 * x + 1) * 7),
                                filled ? BYTE{0x12} : static_cast<BYTE>((3 * x + 2) * 7)};
      EXPECT_EQ(std::vector<BYTE>(pixel, pixel + 3), std::vector<BYTE>(expected, expected + 3))
          << "span " << span[0] << "-" << span[1] << ", x " << x;
    }
  }
}

}  // namespace

TEST(Fills, SolidFillsOfPaletteSurfacesSetExactlyTheirPixels) {
  struct Span {
    LONG left, right;
  };
  // At 1 bit these cover part of a byte (3-5), a byte boundary (7-9), exactly one byte (8-16) and
  // spans that cross the gap in the clip (5-30).
  const Span spans[] = {{0, 40}, {3, 5}, {7, 9}, {8, 16}, {5, 30}, {1, 39}, {17, 18}};
  for (const WORD depth : {WORD{1}, WORD{8}}) {
    // Half the pixels already hold the fill colour; filling with both colours makes each pixel
    // change in one of the two runs.
    for (const int white : {1, 0}) {
      for (const Span& span : spans) {
        PaletteCanvas canvas(depth);
        // A clip that leaves out columns 20 to 24.
        OwnedGdiObject<HRGN> clip(CreateRectRgn(0, 0, 20, 1));
        OwnedGdiObject<HRGN> rest(CreateRectRgn(25, 0, 40, 1));
        CombineRgn(clip.get(), clip.get(), rest.get(), RGN_OR);
        SelectClipRgn(canvas.dc, clip.get());
        const RECT rect{span.left, 0, span.right, 1};
        FillRect(canvas.dc, &rect, static_cast<HBRUSH>(GetStockObject(white ? WHITE_BRUSH : BLACK_BRUSH)));
        for (int x = 0; x < 40; ++x) {
          // Span 5-30 fills columns 5 to 19 and 25 to 29, while 20 to 24 keep their pattern.
          const bool filled = x >= span.left && x < span.right && (x < 20 || x >= 25);
          // White is colour index 1 and black index 0, so the flag itself is the index expected at
          // both depths.
          EXPECT_EQ(canvas.At(x), filled ? white : x % 2)
              << depth << " bits, white " << white << ", span " << span.left << "-" << span.right << ", x " << x;
        }
      }
    }
  }
}
