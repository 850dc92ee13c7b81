// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/ui/cursor.h"
#include "platform/ui/host_null.h"
#include "platform/ui/sysmetrics.h"
#include "platform/win/errors.h"

namespace {

// A 32-bit top-down DIB section of the given 0xAARRGGBB pixels.
HBITMAP AlphaBitmap(int width, int height, const std::vector<uint32_t>& pixels) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  // A negative height puts the top row first, so pixels[0] is the top left pixel.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  const HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  // The section's memory belongs to the bitmap and goes when the bitmap is deleted. It has room
  // for width * height pixels, and pixels must not hold more.
  std::copy(pixels.begin(), pixels.end(), static_cast<uint32_t*>(bits));
  return bitmap;
}

TEST(Cursors, SystemCursorsAreSharedAndStay) {
  const HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
  ASSERT_NE(arrow, nullptr);
  EXPECT_EQ(LoadCursorW(nullptr, IDC_ARROW), arrow);
  EXPECT_NE(LoadCursorW(nullptr, IDC_IBEAM), arrow);
  for (LPCWSTR id : {IDC_WAIT, IDC_CROSS, IDC_SIZEALL, IDC_SIZENWSE, IDC_SIZENESW, IDC_SIZEWE, IDC_SIZENS, IDC_NO,
                     IDC_HAND, IDC_APPSTARTING, IDC_HELP, IDC_UPARROW}) {
    EXPECT_NE(LoadCursorW(nullptr, id), nullptr);
  }
  // Destroying a shared cursor reports success but leaves it in place, as reading its image next
  // proves.
  EXPECT_TRUE(DestroyCursor(arrow));
  kp::ui::CursorImage image;
  ASSERT_TRUE(kp::ui::GetCursorImage(arrow, &image));
  // The number behind IDC_ARROW. A cursor made from bitmaps has 0 here instead.
  EXPECT_EQ(image.system_id, 32512u);
  ICONINFO info{};
  ASSERT_TRUE(GetIconInfo(LoadCursorW(nullptr, IDC_IBEAM), &info));
  EXPECT_FALSE(info.fIcon);
  EXPECT_EQ(info.xHotspot, 16u);
  BITMAP mask{};
  ASSERT_EQ(GetObjectW(info.hbmMask, sizeof mask, &mask), static_cast<int>(sizeof mask));
  EXPECT_EQ(mask.bmWidth, GetSystemMetrics(SM_CXCURSOR));
  // A cursor without a colour bitmap stacks two masks in one bitmap, the AND mask above the XOR
  // mask, hence twice the height and a null hbmColor.
  EXPECT_EQ(mask.bmHeight, 2 * GetSystemMetrics(SM_CYCURSOR));
  EXPECT_EQ(info.hbmColor, nullptr);
  // GetIconInfo hands out bitmaps that the caller has to delete, even for a shared cursor.
  DeleteObject(info.hbmMask);

  SetLastError(0);
  // Without a module only the system cursors can be found, so another number fails, and so does a
  // name.
  EXPECT_EQ(LoadCursorW(nullptr, MAKEINTRESOURCEW(1)), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
  EXPECT_EQ(LoadCursorW(nullptr, L"arrow"), nullptr);
}

TEST(Cursors, AlphaBitmapsMakeCursorsWithTheirHotSpot) {
  // Half-transparent red, opaque green, clear and opaque blue. The red is stored at full strength
  // beside its alpha; had it been multiplied by the alpha, 0x80FF0000 would come back as about
  // 0x80800000.
  const std::vector<uint32_t> pixels{0x80FF0000, 0xFF00FF00, 0x00000000, 0xFF0000FF};
  const HBITMAP color = AlphaBitmap(2, 2, pixels);
  const HBITMAP mask = CreateBitmap(2, 2, 1, 1, nullptr);
  // FALSE makes it a cursor, so the hot spot at x 1, y 0 is used.
  ICONINFO info{FALSE, 1, 0, mask, color};
  const HCURSOR cursor = CreateIconIndirect(&info);
  ASSERT_NE(cursor, nullptr);
  DeleteObject(color);  // the cursor keeps its own copies
  DeleteObject(mask);

  kp::ui::CursorImage image;
  ASSERT_TRUE(kp::ui::GetCursorImage(cursor, &image));
  EXPECT_EQ(image.system_id, 0u);
  EXPECT_EQ(image.width, 2);
  EXPECT_EQ(image.height, 2);
  EXPECT_EQ(image.hotspot.x, 1);
  EXPECT_EQ(image.pixels, pixels);

  ICONINFO back{};
  ASSERT_TRUE(GetIconInfo(cursor, &back));
  EXPECT_FALSE(back.fIcon);
  EXPECT_EQ(back.xHotspot, 1u);
  ASSERT_NE(back.hbmColor, nullptr);
  std::vector<uint32_t> read(4);
  BITMAPINFO request{};
  // The negative height asks for the top row first, the order of pixels, so the two vectors can be
  // compared directly.
  request.bmiHeader = {sizeof request.bmiHeader, 2, -2, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  const HDC dc = CreateCompatibleDC(nullptr);
  ASSERT_EQ(GetDIBits(dc, back.hbmColor, 0, 2, read.data(), &request, DIB_RGB_COLORS), 2);
  DeleteDC(dc);
  EXPECT_EQ(read, pixels);
  DeleteObject(back.hbmColor);
  DeleteObject(back.hbmMask);

  // Unlike a system cursor this one really goes: a second destroy fails, and so does asking for
  // its parts.
  ASSERT_TRUE(DestroyCursor(cursor));
  SetLastError(0);
  EXPECT_FALSE(DestroyCursor(cursor));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_CURSOR_HANDLE);
  EXPECT_FALSE(GetIconInfo(cursor, &back));
}

TEST(Cursors, IconsTakeTheirMiddleAsHotSpot) {
  const HBITMAP color = AlphaBitmap(4, 4, std::vector<uint32_t>(16, 0xFF102030));
  const HBITMAP mask = CreateBitmap(4, 4, 1, 1, nullptr);
  // The hot spot given here is 0, 0, but an icon's is taken from its size: 4 / 2 = 2 in both
  // directions.
  ICONINFO info{TRUE, 0, 0, mask, color};
  const HICON icon = CreateIconIndirect(&info);
  ASSERT_NE(icon, nullptr);
  ICONINFO back{};
  ASSERT_TRUE(GetIconInfo(icon, &back));
  EXPECT_TRUE(back.fIcon);
  EXPECT_EQ(back.xHotspot, 2u);
  EXPECT_EQ(back.yHotspot, 2u);
  DeleteObject(back.hbmColor);
  DeleteObject(back.hbmMask);
  EXPECT_TRUE(DestroyIcon(icon));
  DeleteObject(color);
  DeleteObject(mask);
  // The mask is required even where a colour bitmap could hold the whole picture; here both are
  // missing.
  ICONINFO no_mask{TRUE, 0, 0, nullptr, nullptr};
  EXPECT_EQ(CreateIconIndirect(&no_mask), nullptr);
  EXPECT_EQ(CreateIconIndirect(nullptr), nullptr);
}

TEST(Cursors, SetCursorAnswersThePreviousOne) {
  const HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
  const HCURSOR wait = LoadCursorW(nullptr, IDC_WAIT);
  // The answer is ignored because it depends on what was set before this test.
  SetCursor(arrow);
  EXPECT_EQ(SetCursor(wait), arrow);
  EXPECT_EQ(GetCursor(), wait);
  EXPECT_EQ(SetCursor(nullptr), wait);
  EXPECT_EQ(GetCursor(), nullptr);
  SetLastError(0);
  // Null is also the right answer when no cursor was set, as is the case here, so only the last
  // error tells that the handle was refused.
  EXPECT_EQ(SetCursor(reinterpret_cast<HCURSOR>(uintptr_t{0x1235})), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_CURSOR_HANDLE);
}

// The count starts at 0, and each call answers the new value. The calls balance out, so the count
// is back at 0 for the tests that follow in the same process.
TEST(Cursors, ShowCursorCounts) {
  EXPECT_EQ(ShowCursor(FALSE), -1);
  EXPECT_EQ(ShowCursor(FALSE), -2);
  EXPECT_EQ(ShowCursor(TRUE), -1);
  EXPECT_EQ(ShowCursor(TRUE), 0);
  EXPECT_EQ(ShowCursor(TRUE), 1);
  EXPECT_EQ(ShowCursor(FALSE), 0);
}

TEST(Cursors, TheHostShowsTheCursorWhileTheCountAllows) {
  const kp::ui::null_host::Scope host;
  const HCURSOR cross = LoadCursorW(nullptr, IDC_CROSS);
  SetCursor(cross);
  EXPECT_EQ(kp::ui::null_host::CursorShape(), cross);
  // The count falls to -1 and the host shows no cursor. The chosen cursor is remembered, so
  // raising the count to 0 brings it back without another SetCursor.
  ShowCursor(FALSE);
  EXPECT_EQ(kp::ui::null_host::CursorShape(), nullptr);
  ShowCursor(TRUE);
  EXPECT_EQ(kp::ui::null_host::CursorShape(), cross);
}

TEST(Cursors, ThePointerMovesWithinTheClipRectangle) {
  const kp::ui::null_host::Scope host;
  ASSERT_TRUE(SetCursorPos(300, 400));
  POINT pos{};
  ASSERT_TRUE(GetCursorPos(&pos));
  EXPECT_EQ(pos.x, 300);
  EXPECT_EQ(pos.y, 400);
  // The right and bottom edges lie outside the rectangle, so the pointer at 300, 400 lands on 199,
  // 149.
  const RECT box{100, 100, 200, 150};
  ASSERT_TRUE(ClipCursor(&box));
  ASSERT_TRUE(GetCursorPos(&pos));
  EXPECT_EQ(pos.x, 199);  // moved inside at once
  EXPECT_EQ(pos.y, 149);
  // Each coordinate is limited by itself: x goes from 0 to 100, while y 120 is already inside and
  // stays.
  ASSERT_TRUE(SetCursorPos(0, 120));
  ASSERT_TRUE(GetCursorPos(&pos));
  EXPECT_EQ(pos.x, 100);
  EXPECT_EQ(pos.y, 120);
  ASSERT_TRUE(ClipCursor(nullptr));
  // Without a clip rectangle the virtual screen is the limit: -5 becomes 0, and 5000 becomes the
  // last row.
  ASSERT_TRUE(SetCursorPos(-5, 5000));
  ASSERT_TRUE(GetCursorPos(&pos));
  EXPECT_EQ(pos.x, 0);
  EXPECT_EQ(pos.y, GetSystemMetrics(SM_CYVIRTUALSCREEN) - 1);
  EXPECT_FALSE(GetCursorPos(nullptr));
}

TEST(Cursors, TheClipRectangleIsTheVirtualScreenUntilSet) {
  RECT clip{};
  ASSERT_TRUE(GetClipCursor(&clip));
  EXPECT_EQ(clip.right - clip.left, GetSystemMetrics(SM_CXVIRTUALSCREEN));
  const RECT box{100, 100, 200, 150};
  ASSERT_TRUE(ClipCursor(&box));
  ASSERT_TRUE(GetClipCursor(&clip));
  EXPECT_TRUE(clip.left == 100 && clip.top == 100 && clip.right == 200 && clip.bottom == 150);
  POINT pos{};
  // The clip rectangle holds here as well: x goes from 500 to 199 and y from 10 to 100.
  ASSERT_TRUE(SetCursorPos(500, 10));  // no host: the core keeps the position
  ASSERT_TRUE(GetCursorPos(&pos));
  EXPECT_EQ(pos.x, 199);
  EXPECT_EQ(pos.y, 100);
  ASSERT_TRUE(ClipCursor(nullptr));
  ASSERT_TRUE(GetClipCursor(&clip));
  EXPECT_EQ(clip.right - clip.left, GetSystemMetrics(SM_CXVIRTUALSCREEN));
}

// A 2x1 icon: an opaque red pixel and a half-transparent blue one, drawn on grey.
struct IconDrawCase {
  // Chooses whether the mask, the image or both are drawn, and is printed when a check fails.
  UINT flags;
  int width;  // 0: the icon's size
  // The colours expected at the icon's left and right end after drawing.
  COLORREF left, right;
};

TEST(Cursors, DrawIconExBlendsMasksOrCopiesAndStretches) {
  const HBITMAP color = AlphaBitmap(2, 1, {0xFFFF0000u, 0x800000FFu});
  const HBITMAP mask = CreateBitmap(2, 1, 1, 1, nullptr);
  ICONINFO info{TRUE, 0, 0, mask, color};
  const HICON icon = CreateIconIndirect(&info);
  ASSERT_NE(icon, nullptr);
  // Blending gives each channel colour * alpha + background * (1 - alpha). The blue pixel's alpha
  // is 128 of 255, so red and green become 128 * 127 / 255, about 64, and blue becomes 128 + 64 =
  // 192.
  const IconDrawCase cases[] = {
      {DI_NORMAL, 0, RGB(255, 0, 0), RGB(64, 64, 192)},      // blended by alpha over grey 128
      {DI_MASK, 0, RGB(0, 0, 0), RGB(0, 0, 0)},              // the opaque part made black
      {DI_IMAGE, 0, RGB(255, 0, 0), RGB(0, 0, 255)},         // colours copied as they are
      {DI_NORMAL, 4, RGB(255, 0, 0), RGB(64, 64, 192)},      // stretched twice as wide
  };
  for (const IconDrawCase& c : cases) {
    const HDC dc = CreateCompatibleDC(nullptr);
    const HBITMAP canvas = AlphaBitmap(8, 2, std::vector<uint32_t>(16));
    SelectObject(dc, canvas);
    const RECT all{0, 0, 8, 2};
    const HBRUSH grey = CreateSolidBrush(RGB(128, 128, 128));
    FillRect(dc, &all, grey);
    // Width and height 0 mean the icon's own size. The stretched case passes height 1, so only the
    // width changes.
    ASSERT_TRUE(DrawIconEx(dc, 0, 0, icon, c.width, c.width ? 1 : 0, 0, nullptr, c.flags));
    // Drawn 4 wide, each icon pixel covers two columns: red 0 and 1, blue 2 and 3. Column 3 is
    // then the last one drawn, and the check at right_x + 1 falls just outside.
    const int right_x = c.width ? 3 : 1;
    EXPECT_EQ(GetPixel(dc, 0, 0), c.left) << c.flags;
    const COLORREF right = GetPixel(dc, right_x, 0);
    // Rounding in the blend may differ by one step, so the right pixel is compared with a
    // tolerance.
    EXPECT_NEAR(GetRValue(right), GetRValue(c.right), 1) << c.flags;
    EXPECT_NEAR(GetBValue(right), GetBValue(c.right), 1) << c.flags;
    EXPECT_EQ(GetPixel(dc, right_x + 1, 0), RGB(128, 128, 128)) << "nothing beyond the icon";
    // The DC goes first, since a bitmap can't be deleted while it is selected into one.
    DeleteDC(dc);
    DeleteObject(canvas);
    DeleteObject(grey);
  }
  // Off screen over a brush: the whole rectangle is the brush where the icon is clear.
  const HDC dc = CreateCompatibleDC(nullptr);
  // The canvas starts as zeros, that is black, so a white pixel beyond the 2 by 1 icon would show
  // the brush running too far.
  const HBITMAP canvas = AlphaBitmap(4, 1, std::vector<uint32_t>(4));
  SelectObject(dc, canvas);
  const HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
  ASSERT_TRUE(DrawIconEx(dc, 0, 0, icon, 0, 0, 0, white, DI_NORMAL));
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dc, 2, 0), RGB(0, 0, 0)) << "outside the icon's rectangle nothing is drawn";
  EXPECT_FALSE(DrawIconEx(dc, 0, 0, nullptr, 0, 0, 0, nullptr, DI_NORMAL));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_ICON_HANDLE);
  // Flags that ask for neither the mask nor the image are refused, even with a valid icon.
  EXPECT_FALSE(DrawIconEx(dc, 0, 0, icon, 0, 0, 0, nullptr, 0));
  DeleteDC(dc);
  DeleteObject(canvas);
  DeleteObject(white);
  DestroyIcon(icon);
  DeleteObject(color);
  DeleteObject(mask);
}

}  // namespace
