// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/gdi/dc.h"

#include <gtest/gtest.h>

#include <limits>

#include "platform/gdi/blit.h"
#include "platform/gdi/region.h"
#include "platform/gdi/tests/dc_test_support.h"

namespace {

using kelvo::test::InfoHeader;
using kelvo::test::MakeCanvas32;
using kelvo::test::MakeDib;
using kelvo::test::OwnedDc;
using kelvo::test::OwnedGdiObject;
using kelvo::test::PackedDib;

// Checks the state a memory device context carries: its defaults, what the setters return and
// refuse, the SaveDC stack, the mapping of origins, and which bitmap is selected. Each test builds
// its own contexts and bitmaps in owning wrappers, so no state passes from one to the next. Where
// drawing matters, the context sits over a DIB section whose pixels are read directly. Describe
// reads a bitmap's dimensions and format for these checks; if the query fails, the test is marked
// failed and continues with whatever the zeroed structure holds.
BITMAP Describe(HGDIOBJ bitmap) {
  BITMAP info{};
  EXPECT_EQ(GetObjectW(bitmap, sizeof(info), &info), static_cast<int>(sizeof(info)));
  return info;
}

TEST(DcState, NewMemoryDcHasTheDefaultState) {
  const OwnedDc dc(CreateCompatibleDC(nullptr));
  ASSERT_TRUE(dc);
  EXPECT_EQ(GetObjectType(dc.get()), OBJ_MEMDC);
  EXPECT_EQ(GetTextColor(dc.get()), RGB(0, 0, 0));
  EXPECT_EQ(GetBkColor(dc.get()), RGB(255, 255, 255));
  EXPECT_EQ(GetBkMode(dc.get()), OPAQUE);
  EXPECT_EQ(GetROP2(dc.get()), R2_COPYPEN);
  EXPECT_EQ(GetStretchBltMode(dc.get()), BLACKONWHITE);
  EXPECT_EQ(GetMapMode(dc.get()), MM_TEXT);
  // A memory DC starts with a one by one monochrome bitmap selected, not with an empty slot.
  const BITMAP bitmap = Describe(GetCurrentObject(dc.get(), OBJ_BITMAP));
  EXPECT_EQ(bitmap.bmWidth, 1);
  EXPECT_EQ(bitmap.bmHeight, 1);
  EXPECT_EQ(bitmap.bmBitsPixel, 1);
  EXPECT_EQ(GetCurrentObject(dc.get(), OBJ_PAL), GetStockObject(DEFAULT_PALETTE));
  EXPECT_EQ(GetObjectType(GetStockObject(DEFAULT_PALETTE)), OBJ_PAL);
  EXPECT_EQ(GetStockObject(STOCK_LAST + 1), nullptr);
}

TEST(DcState, SettersAnswerThePreviousValue) {
  const OwnedDc dc(CreateCompatibleDC(nullptr));
  HDC h = dc.get();
  EXPECT_EQ(SetTextColor(h, RGB(1, 2, 3)), RGB(0, 0, 0));
  // The second call proves that the first one stored its value, not just that it returned the
  // default.
  EXPECT_EQ(SetTextColor(h, RGB(4, 5, 6)), RGB(1, 2, 3));
  EXPECT_EQ(SetBkColor(h, RGB(7, 8, 9)), RGB(255, 255, 255));
  EXPECT_EQ(SetBkMode(h, TRANSPARENT), OPAQUE);
  EXPECT_EQ(SetROP2(h, R2_NOTXORPEN), R2_COPYPEN);
  EXPECT_EQ(SetStretchBltMode(h, HALFTONE), BLACKONWHITE);
  EXPECT_EQ(SetDCBrushColor(h, RGB(9, 9, 9)), RGB(255, 255, 255));
  // The setters under test share one signature, so a function pointer and a bad value describe
  // each case.
  struct Invalid {
    int (*set)(HDC, int);
    int value;
  };
  // Each value lies just outside its valid range: background modes are 1 to 2, raster operations 1
  // to 16, stretch modes 1 to 4 and map modes 1 to 8.
  for (const Invalid& c : {Invalid{SetBkMode, 3}, Invalid{SetROP2, 0}, Invalid{SetROP2, 17},
                           Invalid{SetStretchBltMode, 5}, Invalid{SetMapMode, 9}}) {
    EXPECT_EQ(c.set(h, c.value), 0);
  }
  // The refused raster operations 0 and 17 must leave the earlier setting in place.
  EXPECT_EQ(GetROP2(h), R2_NOTXORPEN);
  // A failure is CLR_INVALID and not 0, because 0 is a valid colour, black.
  EXPECT_EQ(SetTextColor(nullptr, 0), CLR_INVALID);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(DcState, TheMiterLimitIsKeptAtOneOrMoreAndSaved) {
  const OwnedDc dc(CreateCompatibleDC(nullptr));
  HDC h = dc.get();
  float limit = 0, previous = 0;
  ASSERT_TRUE(GetMiterLimit(h, &limit));
  EXPECT_EQ(limit, 10.0f);
  ASSERT_TRUE(SetMiterLimit(h, 4.5f, &previous));
  EXPECT_EQ(previous, 10.0f);
  // NaN needs its own case: every ordered comparison with it is false, so a check written as "less
  // than one" would let it through.
  for (const float refused : {0.99f, 0.0f, -3.0f, std::numeric_limits<float>::quiet_NaN()}) {
    EXPECT_FALSE(SetMiterLimit(h, refused, &previous)) << refused;
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
  EXPECT_EQ(SaveDC(h), 1);
  // Exactly 1 is the smallest limit accepted, and the pointer for the previous value may be null.
  ASSERT_TRUE(SetMiterLimit(h, 1.0f, nullptr));
  EXPECT_TRUE(RestoreDC(h, -1));
  ASSERT_TRUE(GetMiterLimit(h, &limit));
  // 4.5 shows both that the restore undid the limit of 1 and that none of the refused values had
  // been stored before the save.
  EXPECT_EQ(limit, 4.5f);
  EXPECT_FALSE(SetMiterLimit(nullptr, 2.0f, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_FALSE(GetMiterLimit(h, nullptr));
}

TEST(DcState, OriginsMapLogicalToDevicePoints) {
  const OwnedDc dc(CreateCompatibleDC(nullptr));
  HDC h = dc.get();
  POINT previous{};
  EXPECT_TRUE(SetWindowOrgEx(h, 10, 20, &previous));
  EXPECT_EQ(previous.x, 0);
  EXPECT_TRUE(SetViewportOrgEx(h, 3, 4, nullptr));
  // Offsetting reports the origin before the move, (3, 4), and leaves the viewport at (4, 5).
  EXPECT_TRUE(OffsetViewportOrgEx(h, 1, 1, &previous));
  EXPECT_EQ(previous.x, 3);
  EXPECT_EQ(previous.y, 4);
  POINT points[2] = {{10, 20}, {0, 0}};
  // A device point is the logical point minus the window origin plus the viewport origin, so (0,
  // 0) becomes (0 - 10 + 4, 0 - 20 + 5) = (-6, -15).
  EXPECT_TRUE(LPtoDP(h, points, 2));
  EXPECT_EQ(points[0].x, 4);  // 10 - 10 + 4
  EXPECT_EQ(points[0].y, 5);  // 20 - 20 + 5
  EXPECT_EQ(points[1].x, -6);
  EXPECT_EQ(points[1].y, -15);
  // The inverse mapping has to return the converted points to their logical values.
  EXPECT_TRUE(DPtoLP(h, points, 2));
  EXPECT_EQ(points[1].x, 0);
  EXPECT_EQ(points[1].y, 0);
}

TEST(DcState, CoordinatesFarOutsideStayOutsideWhateverTheOrigins) {
  auto canvas = MakeCanvas32(4, 4, 0x111111);
  HDC h = canvas.dc.get();
  constexpr LONG kMax = std::numeric_limits<LONG>::max();
  constexpr LONG kMin = std::numeric_limits<LONG>::min();
  struct Case {
    LONG origin;
    LONG coordinate;
  };
  // The window origin has the opposite sign, so both origins push the same way: the first case
  // maps to kMax - 10 + 100 + 100, which is 190 beyond what a LONG can hold. The second passes the
  // lower end by as much.
  for (const Case& c : {Case{100, kMax - 10}, Case{-100, kMin + 10}}) {
    ASSERT_TRUE(SetViewportOrgEx(h, c.origin, c.origin, nullptr));
    ASSERT_TRUE(SetWindowOrgEx(h, -c.origin, -c.origin, nullptr));
    EXPECT_EQ(SetPixel(h, c.coordinate, c.coordinate, RGB(255, 0, 0)), CLR_INVALID);
    // A blit that falls wholly outside still succeeds, unlike SetPixel. WHITENESS needs no source,
    // hence the null DC.
    EXPECT_TRUE(BitBlt(h, c.coordinate, c.coordinate, 4, 4, nullptr, 0, 0, WHITENESS));
  }
  for (int i = 0; i < 16; ++i) EXPECT_EQ(canvas.Pixels32()[i], 0x111111u) << i;
}

TEST(DcState, RestoreDcBringsBackSavedLevels) {
  const auto canvas = MakeCanvas32(8, 8);
  HDC h = canvas.dc.get();
  SetTextColor(h, RGB(1, 1, 1));
  EXPECT_EQ(SaveDC(h), 1);
  SetTextColor(h, RGB(2, 2, 2));
  SetWindowOrgEx(h, 5, 5, nullptr);
  // The clip rectangle is given in logical units. With the window origin at (5, 5) it covers
  // device pixels 0 to 1 in both directions.
  IntersectClipRect(h, 5, 5, 7, 7);
  EXPECT_EQ(SaveDC(h), 2);
  SetTextColor(h, RGB(3, 3, 3));
  // SaveDC returns the new depth of the stack, which a later RestoreDC can name as an absolute
  // level.
  EXPECT_EQ(SaveDC(h), 3);

  EXPECT_TRUE(RestoreDC(h, -1));  // the latest: level 3
  EXPECT_EQ(GetTextColor(h), RGB(3, 3, 3));
  // A positive number names a level, a negative one counts back from the latest. Restoring level 2
  // also removes it from the stack.
  EXPECT_TRUE(RestoreDC(h, 2));
  EXPECT_EQ(GetTextColor(h), RGB(2, 2, 2));
  RECT box{};
  EXPECT_EQ(GetClipBox(h, &box), SIMPLEREGION);
  // The box is reported in logical units, so a left edge of 5 confirms that clip region and window
  // origin came back together.
  EXPECT_EQ(box.left, 5);
  EXPECT_FALSE(RestoreDC(h, 2));  // dropped with level 2
  // Only level 1 is left, so there is no second one to go back to.
  EXPECT_FALSE(RestoreDC(h, -2));
  EXPECT_TRUE(RestoreDC(h, 1));
  EXPECT_EQ(GetTextColor(h), RGB(1, 1, 1));
  POINT origin{};
  GetWindowOrgEx(h, &origin);
  EXPECT_EQ(origin.x, 0);
  EXPECT_EQ(GetClipBox(h, &box), SIMPLEREGION);
  // With the origin back at 0 and the clip removed, the box spans the whole canvas of 8 pixels.
  EXPECT_EQ(box.right, 8);
  EXPECT_FALSE(RestoreDC(h, 1));
}

TEST(DcState, RestoreDcReselectsTheSavedBitmap) {
  auto canvas = MakeCanvas32(4, 4);
  HDC h = canvas.dc.get();
  const OwnedGdiObject<HBITMAP> other(CreateCompatibleBitmap(h, 2, 2));
  EXPECT_EQ(SaveDC(h), 1);
  // SelectObject returns the bitmap it replaces, here the canvas's own, which the saved level has
  // to remember.
  EXPECT_EQ(SelectObject(h, other.get()), canvas.bitmap.get());
  EXPECT_TRUE(RestoreDC(h, 1));
  EXPECT_EQ(GetCurrentObject(h, OBJ_BITMAP), canvas.bitmap.get());
}

TEST(DcState, ABitmapIsSelectedIntoOneDcAtATime) {
  const auto canvas = MakeCanvas32(4, 4);
  const OwnedDc second(CreateCompatibleDC(nullptr));
  // The bitmap is still selected into the canvas's DC, so a second DC is refused it and keeps its
  // own.
  EXPECT_EQ(SelectObject(second.get(), canvas.bitmap.get()), nullptr);
  EXPECT_FALSE(DeleteObject(canvas.bitmap.get()));  // still selected
  const HGDIOBJ stock_bitmap = GetCurrentObject(second.get(), OBJ_BITMAP);
  // The default bitmap is exempt from the rule: it goes into the canvas's DC while the second DC
  // still holds it. This frees the canvas bitmap for the next selection.
  EXPECT_EQ(SelectObject(canvas.dc.get(), stock_bitmap), canvas.bitmap.get());
  EXPECT_NE(SelectObject(second.get(), canvas.bitmap.get()), nullptr);
  EXPECT_TRUE(DeleteObject(GetStockObject(DEFAULT_PALETTE)));  // stock objects stay
  EXPECT_EQ(GetObjectType(GetStockObject(DEFAULT_PALETTE)), OBJ_PAL);
  // DeleteObject does not delete a memory DC; that takes DeleteDC, which the owning wrapper calls.
  EXPECT_FALSE(DeleteObject(second.get()));
  EXPECT_EQ(SelectObject(second.get(), stock_bitmap), canvas.bitmap.get());
}

TEST(DcState, CompatibleBitmapsFollowTheDc) {
  const OwnedDc fresh(CreateCompatibleDC(nullptr));
  struct Case {
    HDC dc;
    int width;
    int height;
    WORD bits;
    LONG expected_width;
    LONG row_bytes;
  };
  const auto canvas = MakeCanvas32(2, 2);
  // Row bytes are rounded up to two: 5 pixels of 32 bits take 20 bytes, 17 single bits need 3 and
  // get 4. A zero width gives a one by one monochrome bitmap with 2 bytes a row.
  const Case cases[] = {
      {nullptr, 5, 3, 32, 5, 20},
      {canvas.dc.get(), 5, 3, 32, 5, 20},
      {fresh.get(), 17, 3, 1, 17, 4},  // a fresh memory DC holds a monochrome bitmap
      {fresh.get(), 0, 3, 1, 1, 2},
  };
  for (const Case& c : cases) {
    const OwnedGdiObject<HBITMAP> bitmap(CreateCompatibleBitmap(c.dc, c.width, c.height));
    ASSERT_TRUE(bitmap);
    const BITMAP info = Describe(bitmap.get());
    EXPECT_EQ(info.bmBitsPixel, c.bits);
    EXPECT_EQ(info.bmWidth, c.expected_width);
    EXPECT_EQ(info.bmWidthBytes, c.row_bytes);
    // Unlike a DIB section, a compatible bitmap exposes no pointer to its pixels.
    EXPECT_EQ(info.bmBits, nullptr);
  }
  EXPECT_EQ(CreateCompatibleBitmap(nullptr, -1, 2), nullptr);
}

TEST(DcState, BitmapBitsUseRowsPaddedToTwoBytes) {
  const BYTE rows[] = {0xA5, 0x80, 0x3C, 0x00};  // 9 pixels a row, two rows
  const OwnedGdiObject<HBITMAP> mask(CreateBitmap(9, 2, 1, 1, rows));
  BYTE back[4] = {};
  EXPECT_EQ(GetBitmapBits(mask.get(), sizeof(back), back), 4);
  EXPECT_EQ(back[0], 0xA5);
  // Only the top bit of the second byte is a pixel, the ninth; the other seven are padding and are
  // left out of the comparison.
  EXPECT_EQ(back[1] & 0x80, 0x80);
  EXPECT_EQ(back[2], 0x3C);
  const OwnedDc dc(CreateCompatibleDC(nullptr));
  SelectObject(dc.get(), mask.get());
  // The highest bit is the leftmost pixel and a set bit is white. 0xA5 is 10100101, so pixel 0 is
  // white and pixel 1 black; in the second row 0x3C is 00111100, which makes pixel 2 white.
  EXPECT_EQ(GetPixel(dc.get(), 0, 0), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(dc.get(), 1, 0), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(dc.get(), 8, 0), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(dc.get(), 2, 1), RGB(255, 255, 255));
  // The colour depth follows the selected bitmap.
  EXPECT_EQ(GetDeviceCaps(dc.get(), BITSPIXEL), 1);
}

TEST(DcState, DeviceCapsDescribeTheScreen) {
  const OwnedDc dc(CreateCompatibleDC(nullptr));
  const auto canvas = MakeCanvas32(2, 2);
  EXPECT_EQ(GetDeviceCaps(canvas.dc.get(), BITSPIXEL), 32);
  EXPECT_EQ(GetDeviceCaps(dc.get(), PLANES), 1);
  EXPECT_EQ(GetDeviceCaps(dc.get(), LOGPIXELSX), 96);
  // The width is that of the screen, although the bitmap selected here is a single pixel.
  EXPECT_EQ(GetDeviceCaps(dc.get(), HORZRES), 1920);
  EXPECT_EQ(GetDeviceCaps(dc.get(), TECHNOLOGY), DT_RASDISPLAY);
  // The capability values are sets of flags, so single bits are tested and the others may vary.
  EXPECT_NE(GetDeviceCaps(dc.get(), RASTERCAPS) & RC_STRETCHBLT, 0);
  EXPECT_NE(GetDeviceCaps(dc.get(), SHADEBLENDCAPS) & SB_PIXEL_ALPHA, 0);
}

}  // namespace
