// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include <zlib.h>

#include "kba/formats/gif_data.h"
#include "kba/imageops/transparency.h"
#include "kba/kim.h"
#include "kba/kim/image_drawing_support.h"
#include "kba/kim/image_object.h"
#include "kba/kim/tests/image_test_support.h"
#include "kba/kim_drawing.h"
#include "kba/kim_pages.h"
#include "kba/kim_prepare.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"

namespace {

using kim_test::Object;

// A memory DC over a 32-bit DIB section filled with one colour.
class Canvas {
 public:
  // SetPixelV counts y from the top, so the bottom-up rows of the section do not matter to the
  // tests. The default fill RGB(1, 2, 3) marks pixels that no drawing touched.
  Canvas(int width, int height, COLORREF fill = RGB(1, 2, 3)) : dc_(CreateCompatibleDC(nullptr)) {
    BITMAPINFO info{};
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    bitmap_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    previous_ = SelectObject(dc_, bitmap_);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) SetPixelV(dc_, x, y, fill);
    }
  }
  // GDI does not delete a bitmap while it is selected into a DC, so the previous one is selected
  // back first; the DC goes last because SelectObject needs it.
  ~Canvas() {
    SelectObject(dc_, previous_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  HDC dc() const { return dc_; }
  COLORREF At(int x, int y) const { return GetPixel(dc_, x, y); }

 private:
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ previous_;
};

// Sets pixel (x, y), y from the top, of an image to palette index or colour `value`.
void SetPixelValue(HIMAGE image, int x, int y, uint32_t value) {
  BYTE* row = KimRowFromTop(Object(image), y);
  switch (KIMbpp(image)) {
    // The leftmost pixel sits in the highest bit: x = 3 gives the mask 0x80 >> 3 = 0x10. The bit
    // is cleared first, then set for any nonzero value, so neighbours in the byte survive.
    case 1: row[x / 8] = static_cast<BYTE>((row[x / 8] & ~(0x80 >> (x % 8))) | (value ? 0x80 >> (x % 8) : 0)); break;
    // Even x uses the high four bits, odd x the low four. A value must be below 16, or for odd x
    // it would overwrite the neighbour's half.
    case 4: row[x / 2] = static_cast<BYTE>(x % 2 ? (row[x / 2] & 0xF0) | value : (row[x / 2] & 0x0F) | value << 4); break;
    case 8: row[x] = static_cast<BYTE>(value); break;
    default: {
      // Works for 24 and 32 bits, where each colour is one byte; at 32 bits the fourth byte is
      // left alone.
      const int bytes = KIMbpp(image) / 8;
      for (int c = 0; c < 3; ++c) row[bytes * x + c] = static_cast<BYTE>(value >> (8 * c));  // blue, green, red
    }
  }
}

// The colour of pixel (x, y) as the test put it there.
COLORREF Expected(HIMAGE image, uint32_t value) {
  // The value is 0xRRGGBB but a COLORREF stores red in the lowest byte, so the bytes are swapped.
  // RGB cuts each argument to a byte: 0xFF8000 >> 8 is 0xFF80, of which 0x80 remains.
  if (KIMbpp(image) > 8) return RGB(value >> 16, value >> 8, value);
  const RGBQUAD& entry = kim_test::PaletteEntry(image, static_cast<int>(value));
  return RGB(entry.rgbRed, entry.rgbGreen, entry.rgbBlue);
}

// A 2 x 2 image of the depth with four different values (fewer for 1 bit).
HIMAGE TwoByTwo(int bits, std::array<uint32_t, 4>& values) {
  const HIMAGE image = KIMCreateImage(2, 2, bits);
  values = bits == 1 ? std::array<uint32_t, 4>{0, 1, 1, 0}
           : bits <= 8 ? std::array<uint32_t, 4>{1, 5, 9, 14}
                       : std::array<uint32_t, 4>{0x102030, 0xFF8000, 0x00FF7F, 0x808080};
  for (int i = 0; i < 4; ++i) SetPixelValue(image, i % 2, i / 2, values[i]);
  return image;
}

TEST(ImageDrawingTest, DrawsEveryDepthUnscaledInEachMode) {
  for (int bits : {1, 4, 8, 24, 32}) {
    for (WORD mode : {KIM_DRAW_WHOLE, KIM_DRAW_BANDS, KIM_DRAW_VISIBLE_BANDS}) {
      SCOPED_TRACE(testing::Message() << bits << " bits, mode " << mode);
      std::array<uint32_t, 4> values{};
      const KimImageRef image(TwoByTwo(bits, values));
      const Canvas canvas(4, 4);
      // The target leaves a border one pixel wide on the canvas, whose corners show whether the
      // drawing spilled over.
      RECT destination{1, 1, 3, 3};
      EXPECT_NE(KIMStretchBlt(canvas.dc(), &destination, image.Get(), &destination, mode, SRCCOPY, 0), 0);
      for (int i = 0; i < 4; ++i) EXPECT_EQ(canvas.At(1 + i % 2, 1 + i / 2), Expected(image.Get(), values[i]));
      EXPECT_EQ(canvas.At(0, 0), RGB(1, 2, 3));
      EXPECT_EQ(canvas.At(3, 3), RGB(1, 2, 3));
    }
  }
}

TEST(ImageDrawingTest, StretchesByNearestSourcePixelAndClipsAtTheEdges) {
  std::array<uint32_t, 4> values{};
  const KimImageRef image(TwoByTwo(24, values));
  for (WORD mode : {KIM_DRAW_WHOLE, KIM_DRAW_VISIBLE_BANDS}) {
    const Canvas canvas(5, 5);
    RECT destination{-1, -1, 5, 5};  // 3 times enlarged, one pixel outside on the left and top
    KIMBitBlt(canvas.dc(), &destination, image.Get(), &destination, mode, SRCCOPY, 0);
    for (int y = 0; y < 5; ++y) {
      for (int x = 0; x < 5; ++x) {
        // The rectangle is 6 pixels wide for 2 source pixels, 3 each, and starts at -1, hence the
        // + 1. Canvas pixel (2, 0) gives 3 / 3 + 2 * (1 / 3) = 1, the top right source pixel.
        const int source = (x + 1) / 3 + 2 * ((y + 1) / 3);
        EXPECT_EQ(canvas.At(x, y), Expected(image.Get(), values[source])) << x << "," << y << " mode " << mode;
      }
    }
    // Clipping must not show in the caller's rectangle, which keeps its negative edge.
    EXPECT_EQ(destination.left, -1);
  }
}

TEST(ImageDrawingTest, VisibleBandsSkipBandsOutsideTheVisibleRectangle) {
  const KimImageRef image(KIMCreateImage(2, 1, 24));
  SetPixelValue(image.Get(), 0, 0, 0xFF0000);
  SetPixelValue(image.Get(), 1, 0, 0x0000FF);
  const Canvas canvas(1000, 10);
  RECT destination{0, 0, 1000, 10};  // 500 times enlarged: bands of 500 pixels
  // The visible part lies within the second band, 500 to 1000, so x = 650 turns blue while x = 100
  // in the first band keeps the fill.
  RECT visible{600, 0, 700, 10};
  EXPECT_EQ(KIMStretchBlt(canvas.dc(), &destination, image.Get(), &visible, KIM_DRAW_VISIBLE_BANDS, SRCCOPY, 0), 1);
  EXPECT_EQ(canvas.At(100, 5), RGB(1, 2, 3));
  EXPECT_EQ(canvas.At(650, 5), RGB(0, 0, 255));
}

TEST(ImageDrawingTest, PlaceholderAndNothingDrawn) {
  const KimImageRef image(KIMCreateImage(4, 4, 24));
  const Canvas canvas(10, 10);
  RECT destination{0, 0, 10, 10};
  EXPECT_EQ(KIMStretchBlt(canvas.dc(), &destination, image.Get(), &destination, KIM_DRAW_PLACEHOLDER, SRCCOPY, 0), 1);
  EXPECT_EQ(canvas.At(0, 0), RGB(0, 0, 0));  // the black outline
  // The placeholder leaves its pen and brush selected in the DC. A new memory DC starts with a
  // white brush, so the NULL_BRUSH comes from the call.
  EXPECT_EQ(GetCurrentObject(canvas.dc(), OBJ_PEN), GetStockObject(BLACK_PEN));
  EXPECT_EQ(GetCurrentObject(canvas.dc(), OBJ_BRUSH), GetStockObject(NULL_BRUSH));
  RECT empty{3, 3, 3, 8};
  EXPECT_EQ(KIMStretchBlt(canvas.dc(), &empty, image.Get(), &empty, KIM_DRAW_WHOLE, SRCCOPY, 0), 0);
  EXPECT_EQ(KIMStretchBlt(canvas.dc(), &destination, image.Get(), &destination, 7, SRCCOPY, 0), 0);
  EXPECT_EQ(KIMStretchBlt(canvas.dc(), &destination, 0, &destination, KIM_DRAW_WHOLE, SRCCOPY, 0), 0);
  Object(image.Get()).rotation_angle = 90;
  EXPECT_EQ(KIMStretchBlt(canvas.dc(), &destination, image.Get(), &destination, KIM_DRAW_WHOLE, SRCCOPY, 0), 1);
}

TEST(ImageDrawingTest, WholeBlitAlignsTheDestination) {
  const Canvas source(32, 32, RGB(9, 9, 9));
  const Canvas target(32, 32);
  BITMAPINFOHEADER header{sizeof(BITMAPINFOHEADER), 32, 32, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  // The call rewrites the rectangle: left moves from 13 to 8 and top from 6 to 4, while the right
  // edge stays at 20, so x = 19 is painted and x = 20 is not.
  RECT destination{13, 6, 20, 10};
  EXPECT_NE(KIMBitmapDrawVFWWhole(&header, nullptr, target.dc(), &destination, POINT{10, 10}, source.dc()), 0);
  EXPECT_EQ(destination.left, 8);
  EXPECT_EQ(destination.top, 4);
  EXPECT_EQ(target.At(8, 4), RGB(9, 9, 9));
  EXPECT_EQ(target.At(19, 9), RGB(9, 9, 9));
  EXPECT_EQ(target.At(20, 9), RGB(1, 2, 3));
}

TEST(ImageRenderingTest, ConvertsRowsBetweenDepths) {
  // A 4-bit source 3 pixels wide at x = -1 writes source pixels 1 and 2 to columns 0 and 1.
  const KimImageRef four(KIMCreateImage(3, 1, 4));
  for (int x = 0; x < 3; ++x) SetPixelValue(four.Get(), x, 0, 9 + x);
  const KimImageRef target(KIMCreateImage(3, 1, 24));
  EXPECT_EQ(KIMRenderImageTo(target.Get(), four.Get(), 0, -1, 0), 1);
  const BYTE* row = KIMGetBits(target.Get());
  for (int x = 0; x < 2; ++x) {
    const RGBQUAD& entry = kim_test::PaletteEntry(four.Get(), 10 + x);
    EXPECT_EQ(row[3 * x + 2], entry.rgbRed);
    EXPECT_EQ(row[3 * x], entry.rgbBlue);
  }
  EXPECT_EQ(row[6] | row[7] | row[8], 0);

  // 24 to 48 bits turns 255 into 65535; 48 back to 24 keeps the high bytes.
  const KimImageRef deep(KimCreateImageEx(3, 1, 48, 1, 1));
  SetPixelValue(target.Get(), 2, 0, 0xFF0102);
  EXPECT_EQ(KIMRenderImageTo(deep.Get(), target.Get(), 0, 0, 0), 1);
  // A 48-bit pixel has 6 bytes, so column 2 starts at 12. Blue 2 becomes 2 * 257 = 0x0202 and red,
  // at bytes 4 and 5, 255 * 257 = 65535; each sample has its low byte first.
  const BYTE* wide = KIMGetBits(deep.Get()) + 12;
  EXPECT_EQ(wide[0] | wide[1] << 8, 0x0202);
  EXPECT_EQ(wide[4] | wide[5] << 8, 65535);
  const KimImageRef back(KIMCreateImage(3, 1, 24));
  EXPECT_EQ(KIMRenderImageTo(back.Get(), deep.Get(), 0, 0, 0), 1);
  EXPECT_EQ(kim_test::PixelBytes(back.Get()), kim_test::PixelBytes(target.Get()));

  // An 8-bit destination takes the nearest palette entries and ignores true-colour sources.
  const KimImageRef indexed(KIMCreateImage(3, 1, 8));
  // An ignored source still gives 1, so the return value does not tell whether something was
  // drawn.
  EXPECT_EQ(KIMRenderImageTo(indexed.Get(), target.Get(), 0, 0, 0), 1);
  EXPECT_EQ(kim_test::PixelBytes(indexed.Get())[0], 0);
  EXPECT_EQ(KIMRenderImageTo(indexed.Get(), four.Get(), 0, 0, 0), 1);
  // Compares colours, not indices, because the 16-colour table and the 3-3-2 cube order their
  // entries differently.
  EXPECT_EQ(kim_test::PaletteEntry(indexed.Get(), KIMGetBits(indexed.Get())[2]).rgbRed,
            kim_test::PaletteEntry(four.Get(), 11).rgbRed);
}

TEST(ImageRenderingTest, MasksAndRefusals) {
  const KimImageRef source(KIMCreateImage(4, 2, 24));
  kim_test::FillPattern(source.Get());
  const KimImageRef target(KIMCreateImage(4, 2, 24));
  const KimImageRef ones(KIMCreateImage(4, 2, 1));
  // Every mask bit is 1, which means keep the destination, so the target stays at its zeros
  // although the source has a pattern.
  std::fill_n(KIMGetBits(ones.Get()), KIMSizeImage(ones.Get()), 0xFF);
  EXPECT_EQ(KIMRenderImageTo(target.Get(), source.Get(), ones.Get(), 0, 0), 1);
  EXPECT_EQ(kim_test::PixelBytes(target.Get()), std::vector<BYTE>(KIMSizeImage(target.Get()), 0));
  // Bit 1 of the top row keeps the destination only there.
  const KimImageRef half(KIMCreateImage(4, 2, 1));
  SetPixelValue(half.Get(), 1, 0, 1);
  EXPECT_EQ(KIMRenderImageTo(target.Get(), source.Get(), half.Get(), 0, 0), 1);
  // Byte 3 is the first byte of pixel 1, the masked one; byte 0 belongs to pixel 0, which was
  // copied.
  EXPECT_EQ(KimRowFromTop(Object(target.Get()), 0)[3], 0);
  EXPECT_EQ(KimRowFromTop(Object(target.Get()), 0)[0], KimRowFromTop(Object(source.Get()), 0)[0]);
  // The mask is 3 pixels wide against 4 and is refused, as are 32-bit images, both as source and
  // as target.
  const KimImageRef wrong_size(KIMCreateImage(3, 2, 1));
  EXPECT_EQ(KIMRenderImageTo(target.Get(), source.Get(), wrong_size.Get(), 0, 0), 0);
  const KimImageRef thirty_two(KIMCreateImage(4, 2, 32));
  EXPECT_EQ(KIMRenderImageTo(target.Get(), thirty_two.Get(), 0, 0, 0), 0);
  EXPECT_EQ(KIMRenderImageTo(thirty_two.Get(), source.Get(), 0, 0, 0), 0);
  // x = 4 puts the source just right of the 4-pixel target: nothing overlaps, yet this is no
  // error.
  EXPECT_EQ(KIMRenderImageTo(target.Get(), source.Get(), 0, 4, 0), 1);
}

TEST(TransparentDisplayTest, ComposesOverTheBackgroundWithAMaskOfOpaquePixels) {
  const KimImageRef image(KIMCreateImage(2, 1, 24));
  SetPixelValue(image.Get(), 0, 0, 0xC86432);  // red 200, green 100, blue 50
  SetPixelValue(image.Get(), 1, 0, 0xC86432);
  const KimImageRef alpha(KIMCreateGrayScaleImage(2, 1));
  // 128 and 127 lie on both sides of the mask threshold: the first pixel counts as opaque, the
  // second does not.
  KIMGetBits(alpha.Get())[0] = 128;
  KIMGetBits(alpha.Get())[1] = 127;
  HIMAGE mask = 0;
  const KimImageRef result(KimDisplayTransparentImageEx(image.Get(), alpha.Get(), mask, RGB(255, 255, 255), 0));
  const KimImageRef mask_ref(mask);
  ASSERT_TRUE(result);
  const BYTE* pixel = KIMGetBits(result.Get());
  // Each channel is (colour * alpha + background * (255 - alpha)) / 255. Red: (200 * 128 + 255 *
  // 127) / 255 = 227; green 177 and blue 152 follow in the same way.
  EXPECT_EQ(pixel[2], 227);
  EXPECT_EQ(pixel[1], 177);
  EXPECT_EQ(pixel[0], 152);
  EXPECT_EQ(KIMbpp(mask), 1);
  EXPECT_EQ(KIMGetBits(mask)[0], 0x80);

  // Starts at 1 to show that the call resets it to 0 when there is no alpha image.
  HIMAGE no_mask = 1;
  const KimImageRef same(KimDisplayTransparentImageEx(image.Get(), 0, no_mask, RGB(255, 255, 255), 0));
  // Without alpha the same handle comes back with one more reference: the count is 2, one for each
  // of the two KimImageRef objects that hold it.
  EXPECT_EQ(same.Get(), image.Get());
  EXPECT_EQ(no_mask, 0u);
  EXPECT_EQ(KimGetImageReferenceCount(image.Get()), 2);
}

TEST(TransparentDisplayTest, PaletteAndDeepImagesComposeAtTheirWorkingDepth) {
  const KimImageRef palette(KIMCreateImage(1, 1, 8));
  SetPixelValue(palette.Get(), 0, 0, 255);  // white in the 3-3-2 cube
  const KimImageRef alpha(KimCreateImageEx(1, 1, 16, 1, 1));  // 16-bit alpha 0: all background
  HIMAGE mask = 0;
  const KimImageRef flat(KimDisplayTransparentImageEx(palette.Get(), alpha.Get(), mask, RGB(30, 60, 90), 0));
  const KimImageRef mask_ref(mask);
  // The result has 24 bits because blended colours need not exist in an 8-bit palette. With alpha
  // 0 the pixel is pure background, byte 0 being its blue 90, and the mask bit is clear.
  ASSERT_EQ(KIMbpp(flat.Get()), 24);
  EXPECT_EQ(KIMGetBits(flat.Get())[0], 90);
  EXPECT_EQ(KIMGetBits(mask)[0], 0);
}

TEST(FixedPalettesTest, HoldTheListedEntries) {
  const BYTE* sixteen = KIMGetWindows16Palette();
  EXPECT_EQ(sixteen[4 * 7], 192);
  EXPECT_EQ(sixteen[4 * 9], 255);
  EXPECT_EQ(sixteen[4 * 9 + 1], 0);
  const BYTE* fine = KIMGetFinePalette();
  EXPECT_EQ(fine[0], 255);
  EXPECT_EQ(fine[4 * 14], 31);
  EXPECT_EQ(fine[4 * 15], 0);
  const std::array<int, 3> first_group[3] = {{221, 221, 253}, {12, 12, 242}, {5, 5, 96}};
  const int shades[3] = {0, 10, 15};
  for (int i = 0; i < 3; ++i) {
    // Sixteen single entries come first, then groups of 16 shades. Shades 0, 10 and 15 of the
    // first group are the entries 16, 26 and 31, running from light to dark.
    for (int c = 0; c < 3; ++c) EXPECT_EQ(fine[4 * (16 + shades[i]) + c], first_group[i][c]);
  }
  EXPECT_EQ(fine[4 * (16 + 16 * 9 + 10)], 242);  // group 9, shade 10: (242, 16, 12)
  EXPECT_EQ(fine[4 * (16 + 16 * 9 + 10) + 1], 16);
}

// KIMdecompress answers as zlib's uncompress does (its code, the length and the bytes written)
// for a whole stream, one into too little room, a damaged one, a cut one and one followed by
// other bytes.
TEST(ZlibServicesTest, DecompressAnswersAsZlibDoes) {
  std::vector<BYTE> text(70000);
  // 7 and 18 have no common factor, so i * 7 % 18 visits all 18 characters before it repeats.
  // Adding i / 5000, which reaches 13, changes the text every 5000 bytes.
  for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<BYTE>("kelvo vector pack "[i * 7 % 18] + i / 5000);
  std::vector<BYTE> packed(compressBound(static_cast<uLong>(text.size())));
  ULONG packed_size = static_cast<ULONG>(packed.size());
  ASSERT_EQ(KIMcompress(packed.data(), &packed_size, text.data(), static_cast<ULONG>(text.size())), Z_OK);
  packed.resize(packed_size);
  struct Case {
    const char* name;
    std::vector<BYTE> source;
    ULONG room;
  };
  std::vector<BYTE> damaged = packed, trailed = packed;
  damaged[packed.size() / 2] ^= 0x55;
  trailed.insert(trailed.end(), {1, 2, 3});
  // The 9 bytes cut from the end take the 4-byte Adler-32 checksum and the last 5 bytes of
  // compressed data with them.
  const Case cases[] = {
      {"whole", packed, static_cast<ULONG>(text.size())},
      {"more room than needed", packed, static_cast<ULONG>(text.size()) + 10},
      {"too little room", packed, 1000},
      {"damaged", damaged, static_cast<ULONG>(text.size())},
      {"cut short", std::vector<BYTE>(packed.begin(), packed.end() - 9), static_cast<ULONG>(text.size())},
      {"followed by other bytes", trailed, static_cast<ULONG>(text.size())},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both buffers start with the same 0xEE, so bytes that neither call writes compare equal, and
    // a stray write by one of them shows.
    std::vector<BYTE> want(c.room, 0xEE), got(c.room, 0xEE);
    uLongf want_size = c.room;
    ULONG got_size = c.room;
    const int want_code = uncompress(want.data(), &want_size, c.source.data(), static_cast<uLong>(c.source.size()));
    EXPECT_EQ(KIMdecompress(got.data(), &got_size, c.source.data(), static_cast<ULONG>(c.source.size())), want_code);
    EXPECT_EQ(got_size, want_size);
    EXPECT_EQ(got, want);
  }
}

// A frame of `color` with its animation record.
HIMAGE Frame(int width, int height, uint32_t color, int left, int top, uint32_t disposal) {
  const HIMAGE frame = KIMCreateImage(width, height, 24);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) SetPixelValue(frame, x, y, color);
  }
  // The record hangs on the image object through gif_data, and the tests do not delete it. The
  // disposal field uses the GIF codes: 1 leaves the frame, 2 restores the background, 3 restores
  // what was there before.
  auto* data = new CGifData();
  data->frame_left = left;
  data->frame_top = top;
  data->disposal = disposal;
  Object(frame).gif_data = data;
  return frame;
}

uint32_t CanvasColor(HIMAGE canvas, int x, int y) {
  const BYTE* pixel = KimRowFromTop(Object(canvas), y) + 3 * x;
  return pixel[0] | pixel[1] << 8 | pixel[2] << 16;
}

TEST(AnimationFramesTest, DisposalRestoresBackgroundOrPreviousCanvas) {
  for (uint32_t disposal : {2u, 3u}) {
    SCOPED_TRACE(disposal);
    // Frame 0 is the animation image itself, all blue. Frame 1 puts green on (1, 1) to (2, 2).
    // Frame 2 is a red pixel at (3, 3), outside frame 1, so a change at (1, 1) comes from the
    // disposal.
    const KimImageRef animation(Frame(4, 4, 0x0000FF, 0, 0, 1));
    ASSERT_EQ(KIMAddImageFrame(animation.Get(), Frame(2, 2, 0x00FF00, 1, 1, disposal), 1), 1);
    ASSERT_EQ(KIMAddImageFrame(animation.Get(), Frame(1, 1, 0xFF0000, 3, 3, 1), 2), 1);
    const KimImageRef canvas(KIMCreateImage(4, 4, 24));
    // The frames must be drawn in order on one canvas, because frame 1 is disposed of when frame 2
    // is drawn. Code 2 then leaves 0x090909 at (1, 1), code 3 the blue of frame 0.
    for (int index = 0; index < 3; ++index) {
      RECT area{0, 0, 4, 4};
      KIMStretchBltFrame(canvas.Get(), &area, animation.Get(), index, nullptr, 0, 0, 0, RGB(9, 9, 9), 0);
    }
    EXPECT_EQ(CanvasColor(canvas.Get(), 1, 1), disposal == 2 ? 0x090909u : 0x0000FFu);
    EXPECT_EQ(CanvasColor(canvas.Get(), 0, 0), 0x0000FFu);
    EXPECT_EQ(CanvasColor(canvas.Get(), 3, 3), 0xFF0000u);
    // An index past the end draws the last frame at its place.
    const Canvas device(4, 4);
    // The call writes the frame's place into this rectangle. Index 9 falls back to frame 2, whose
    // left is 3.
    RECT position{0, 0, 0, 0};
    EXPECT_NE(KIMBitBltFrame(device.dc(), &position, animation.Get(), 9, &position, KIM_DRAW_WHOLE, SRCCOPY, 0), 0);
    EXPECT_EQ(position.left, 3);
    EXPECT_EQ(device.At(3, 3), RGB(255, 0, 0));
  }
}

TEST(AnimationFramesTest, RenderFramesDrawsARunOfFramesAtTheScreenPlace) {
  constexpr uint32_t kBackground = 0x090909, kBlue = 0x0000FF, kGreen = 0x00FF00, kRed = 0xFF0000;
  struct Case {
    const char* what;
    int first, last;
    BOOL final;
    // A 0 in at_frame2 stands for a canvas pixel that must still have its first value.
    uint32_t at_frame1, at_frame2;  // canvas pixels under frame 1 and frame 2 afterwards
  };
  // With final TRUE the last frame stays; with FALSE it is disposed of too, so its red turns into
  // background. In the third case frame 1 is drawn without frame 0 below it, which is why the
  // pixel under frame 2 stays untouched.
  const Case cases[] = {
      {"whole run past the end, final", 0, 9, TRUE, kBackground, kRed},
      {"whole run, last frame disposed", 0, 9, FALSE, kBackground, kBackground},
      {"first beyond last draws last only", 3, 1, TRUE, kGreen, 0},
      {"negative range draws frame 0", -5, -2, TRUE, kBlue, kBlue},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const KimImageRef animation(Frame(4, 4, kBlue, 0, 0, 1));
    Object(animation.Get()).gif_data->screen_width = 4;
    Object(animation.Get()).gif_data->screen_height = 4;
    ASSERT_EQ(KIMAddImageFrame(animation.Get(), Frame(2, 2, kGreen, 1, 1, 2), 1), 1);
    ASSERT_EQ(KIMAddImageFrame(animation.Get(), Frame(1, 1, kRed, 3, 3, 2), 2), 1);
    const KimImageRef canvas(KIMCreateImage(6, 6, 24));
    const uint32_t untouched = CanvasColor(canvas.Get(), 0, 0);
    // The screen sits at (1, 1) of the canvas: frame 1 covers (2, 2), frame 2 covers (4, 4).
    EXPECT_EQ(KIMRenderFrames(animation.Get(), canvas.Get(), 1, 1, c.first, c.last, RGB(9, 9, 9), 0, c.final), 1);
    EXPECT_EQ(CanvasColor(canvas.Get(), 2, 2), c.at_frame1);
    EXPECT_EQ(CanvasColor(canvas.Get(), 4, 4), c.at_frame2 ? c.at_frame2 : untouched);
    EXPECT_EQ(CanvasColor(canvas.Get(), 0, 0), untouched) << "nothing outside the screen";
  }
  EXPECT_EQ(KIMRenderFrames(0, 0, 0, 0, 0, 0, 0, 0, TRUE), 0);
}

TEST(GifPreparationTest, FlattensAlphaPagesOverWhiteWithATransparentEntry) {
  const KimImageRef page(KIMCreateImage(4, 1, 24));
  for (int x = 0; x < 4; ++x) SetPixelValue(page.Get(), x, 0, 0x204080);
  const HIMAGE alpha = KIMCreateGrayScaleImage(4, 1);
  // The values 0, 255, 255 and 128 make one clear, two opaque and one half-transparent pixel.
  KIMGetBits(alpha)[0] = 0;
  KIMGetBits(alpha)[1] = 255;
  KIMGetBits(alpha)[2] = 255;
  KIMGetBits(alpha)[3] = 128;
  ASSERT_EQ(KIMSetImageTransparentEx(page.Get(), alpha), 1);
  tagKbaFormatInfo settings{};
  settings.format_id = kKimFormatGIF;
  const KimImageRef result(KimConvertImageToProperDepth(page.Get(), settings));
  ASSERT_EQ(KIMbpp(result.Get()), 8);
  EXPECT_EQ(KIMGetImageTransparentImageEx(result.Get()), 0u);
  const tagKimImage& object = Object(result.Get());
  ASSERT_GE(object.color_key_count, 1);
  const BYTE* row = KIMGetBits(result.Get());
  // In this 8-bit result the blue field of the colour key holds a palette index, so it is compared
  // with a row byte. The alpha image is gone, and transparency now rests on this entry.
  EXPECT_EQ(row[0], object.color_keys[0].blue);
  EXPECT_TRUE(kim_test::SameColor(kim_test::PaletteEntry(result.Get(), row[0]), 255, 255, 255));
  // The opaque pixels keep their colour; the half-transparent one is composed over white.
  EXPECT_TRUE(kim_test::SameColor(kim_test::PaletteEntry(result.Get(), row[1]), 0x20, 0x40, 0x80));
  const RGBQUAD& half = kim_test::PaletteEntry(result.Get(), row[3]);
  // Red is (128 * 32 + 127 * 255) / 255 = 143 and blue (128 * 128 + 127 * 255) / 255 = 191. The
  // margin of 4 allows for the reduction to a palette.
  EXPECT_NEAR(half.rgbRed, (128 * 0x20 + 127 * 255) / 255, 4);
  EXPECT_NEAR(half.rgbBlue, (128 * 0x80 + 127 * 255) / 255, 4);
}

}  // namespace

namespace {

TEST(ImageDrawingTest, SeparationsDrawTheImageOrOneInkPlateOfIt) {
  const KimImageRef image(KIMCreateImage(2, 1, 24));
  SetPixelValue(image.Get(), 0, 0, 0xFF0000);  // red
  SetPixelValue(image.Get(), 1, 0, 0x00FF00);  // green
  struct Case {
    int separation;
    COLORREF red, green;
  };
  // A plate shows ink as white. Cyan is 255 - red: 0 for the red pixel, 255 for the green one;
  // magenta is 255 - green. Black is the part shared by all three inks, 0 for both. Codes 0 and 1
  // draw the image itself.
  const Case cases[] = {{0, RGB(255, 0, 0), RGB(0, 255, 0)},
                        {1, RGB(255, 0, 0), RGB(0, 255, 0)},
                        {2, RGB(0, 0, 0), RGB(255, 255, 255)},      // cyan: in green, not in red
                        {3, RGB(255, 255, 255), RGB(0, 0, 0)},      // magenta: in red only
                        {5, RGB(0, 0, 0), RGB(0, 0, 0)}};           // black: in neither
  for (const Case& c : cases) {
    const Canvas canvas(4, 2);
    RECT destination{0, 0, 4, 2};  // each pixel twice as wide and high
    EXPECT_NE(KIMStretchBltSeparate(canvas.dc(), &destination, image.Get(), nullptr, KIM_DRAW_WHOLE, SRCCOPY,
                                    c.separation, 1),
              0);
    // (1, 1) lies in the doubled first source pixel, (2, 0) in the second.
    EXPECT_EQ(canvas.At(1, 1), c.red) << c.separation;
    EXPECT_EQ(canvas.At(2, 0), c.green) << c.separation;
    EXPECT_EQ(destination.right, 4);
  }
  const Canvas canvas(2, 2);
  RECT destination{0, 0, 2, 2};
  EXPECT_EQ(KIMStretchBltSeparate(canvas.dc(), &destination, 0, nullptr, KIM_DRAW_WHOLE, SRCCOPY, 3, 1), 0);
}

}  // namespace
