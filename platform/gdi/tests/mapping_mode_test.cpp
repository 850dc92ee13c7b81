// SPDX-License-Identifier: GPL-3.0-or-later
// The fixed mapping modes: logical units of the device's resolution with y upwards, for points,
// transfers and text.
#include <gtest/gtest.h>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/font.h"
#include "platform/gdi/tests/dc_test_support.h"
#include "platform/gdi/text.h"
#include "platform/icm/icm.h"
#include "tests/support/test_support.h"

namespace {

using kelvo::test::MakeCanvas32;

// The scaled modes map the window extent onto the viewport extent; the isotropic one narrows
// the viewport on the axis of the larger scale, and in the other modes the extents wait.
TEST(MappingModes, ScaledModesMapTheWindowOntoTheViewport) {
  const auto canvas = MakeCanvas32(8, 8);
  HDC dc = canvas.dc.get();
  EXPECT_TRUE(SetWindowExtEx(dc, 10, 10, nullptr));  // MM_TEXT: nothing changes
  SIZE extent{};
  ASSERT_TRUE(GetWindowExtEx(dc, &extent));
  EXPECT_EQ(extent.cx, 1);
  struct Case {
    int mode;
    SIZE window, viewport;
    POINT logical, device;
    SIZE kept;  // the viewport extent the mode keeps
  };
  for (const Case c : {Case{MM_ANISOTROPIC, {200, 100}, {400, -300}, {50, 40}, {100, -120}, {400, -300}},
                       Case{MM_ANISOTROPIC, {-32000, 16000}, {320, 160}, {-16000, 8000}, {160, 80}, {320, 160}},
                       Case{MM_ISOTROPIC, {200, 100}, {400, -300}, {50, 40}, {100, -80}, {400, -200}},
                       Case{MM_ISOTROPIC, {100, 100}, {50, 400}, {10, 10}, {5, 5}, {50, 50}}}) {
    SCOPED_TRACE(testing::Message() << c.mode << " " << c.window.cx);
    SetMapMode(dc, c.mode);
    ASSERT_TRUE(SetWindowExtEx(dc, c.window.cx, c.window.cy, nullptr));
    ASSERT_TRUE(SetViewportExtEx(dc, c.viewport.cx, c.viewport.cy, nullptr));
    ASSERT_TRUE(GetViewportExtEx(dc, &extent));
    EXPECT_EQ(extent.cx, c.kept.cx);
    EXPECT_EQ(extent.cy, c.kept.cy);
    POINT point = c.logical;
    ASSERT_TRUE(LPtoDP(dc, &point, 1));
    EXPECT_EQ(point.x, c.device.x);
    EXPECT_EQ(point.y, c.device.y);
    ASSERT_TRUE(DPtoLP(dc, &point, 1));
    EXPECT_EQ(point.x, c.logical.x);
    EXPECT_EQ(point.y, c.logical.y);
  }
  SetLastError(0);
  EXPECT_FALSE(SetWindowExtEx(dc, 0, 5, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

// The screen's 96 dpi: one inch of each mode is 96 pixels, y turned upwards; the window origin
// moves the logical space and the viewport origin the device space.
TEST(MappingModes, FixedModesScaleByTheResolutionWithYUp) {
  const auto canvas = MakeCanvas32(8, 8);
  HDC dc = canvas.dc.get();
  struct Case {
    int mode;
    LONG inch;
  };
  for (const Case c : {Case{MM_LOMETRIC, 254}, Case{MM_HIMETRIC, 2540}, Case{MM_LOENGLISH, 100},
                       Case{MM_HIENGLISH, 1000}, Case{MM_TWIPS, 1440}}) {
    SCOPED_TRACE(c.mode);
    EXPECT_EQ(SetMapMode(dc, c.mode), MM_TEXT);
    EXPECT_EQ(GetMapMode(dc), c.mode);
    POINT points[] = {{c.inch, c.inch}, {-c.inch / 2, 3 * c.inch}};
    ASSERT_TRUE(LPtoDP(dc, points, 2));
    EXPECT_EQ(points[0].x, 96);
    EXPECT_EQ(points[0].y, -96);
    EXPECT_EQ(points[1].x, -48);
    EXPECT_EQ(points[1].y, -288);
    SetWindowOrgEx(dc, c.inch, 0, nullptr);
    SetViewportOrgEx(dc, 5, 7, nullptr);
    POINT moved{c.inch, -c.inch};
    ASSERT_TRUE(LPtoDP(dc, &moved, 1));
    EXPECT_EQ(moved.x, 5);
    EXPECT_EQ(moved.y, 7 + 96);
    ASSERT_TRUE(DPtoLP(dc, &moved, 1));
    EXPECT_EQ(moved.x, c.inch);
    EXPECT_EQ(moved.y, -c.inch);
    SetWindowOrgEx(dc, 0, 0, nullptr);
    SetViewportOrgEx(dc, 0, 0, nullptr);
    EXPECT_EQ(SetMapMode(dc, MM_TEXT), c.mode);
  }
}

// A picture stretched to a rectangle given with negated y lands the right way up where the
// mode puts it, by StretchDIBits and by StretchBlt from a memory DC: 15 twips are one pixel
// at 96 dpi.
TEST(MappingModes, TransfersFollowTheMode) {
  // Two rows: red above, blue below (bottom-up DIB: blue is the first row in memory).
  BITMAPINFO info{};
  info.bmiHeader = kelvo::test::InfoHeader(1, 2, 32);
  const uint32_t pixels[] = {0x0000FF, 0xFF0000};
  const auto source = MakeCanvas32(1, 2);
  source.Pixels32()[0] = 0xFF0000;
  source.Pixels32()[1] = 0x0000FF;
  for (const bool by_dib : {true, false}) {
    SCOPED_TRACE(by_dib ? "StretchDIBits" : "StretchBlt");
    const auto canvas = MakeCanvas32(40, 40, 0xFFFFFF);
    HDC dc = canvas.dc.get();
    SetMapMode(dc, MM_TWIPS);
    SetStretchBltMode(dc, COLORONCOLOR);
    if (by_dib) {
      EXPECT_EQ(StretchDIBits(dc, 150, -150, 300, -300, 0, 0, 1, 2, pixels, &info, DIB_RGB_COLORS, SRCCOPY), 2);
    } else {
      EXPECT_TRUE(StretchBlt(dc, 150, -150, 300, -300, source.dc.get(), 0, 0, 1, 2, SRCCOPY));
    }
    const uint32_t* out = canvas.Pixels32();
    EXPECT_EQ(out[9 * 40 + 10] & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(out[10 * 40 + 10] & 0xFFFFFF, 0xFF0000u);  // top row: red
    EXPECT_EQ(out[29 * 40 + 29] & 0xFFFFFF, 0x0000FFu);  // bottom row: blue
    EXPECT_EQ(out[30 * 40 + 29] & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(out[20 * 40 + 30] & 0xFFFFFF, 0xFFFFFFu);
  }
}

// DrawTextW measures and draws with a font whose height is in the mode's units: a quarter-inch
// font at 96 dpi is 24 pixels, the height comes back in twips and the rectangle grows down.
TEST(MappingModes, DrawTextUsesTheModesUnits) {
  const auto canvas = MakeCanvas32(200, 100, 0xFFFFFF);
  HDC dc = canvas.dc.get();
  LOGFONTW font{};
  font.lfHeight = -360;  // a quarter inch in twips
  wcscpy(font.lfFaceName, L"DejaVu Sans");
  HFONT twips_font = CreateFontIndirectW(&font);
  font.lfHeight = -24;
  HFONT pixel_font = CreateFontIndirectW(&font);

  SelectObject(dc, pixel_font);
  RECT pixel_rect{0, 0, 0, 0};
  const int pixel_height = DrawTextW(dc, L"Printed", -1, &pixel_rect, DT_CALCRECT | DT_NOPREFIX);

  SetMapMode(dc, MM_TWIPS);
  SelectObject(dc, twips_font);
  RECT calc{150, -150, 150, -150};
  const int height = DrawTextW(dc, L"Printed", -1, &calc, DT_CALCRECT | DT_NOPREFIX);
  EXPECT_NEAR(height, pixel_height * 15, 15);
  EXPECT_NEAR(calc.right - calc.left, (pixel_rect.right - pixel_rect.left) * 15, 15);
  EXPECT_EQ(calc.top, -150);
  EXPECT_LT(calc.bottom, calc.top);  // y grows upwards

  RECT box{150, -150, 150 + 180 * 15, -150 - 60 * 15};
  SetBkMode(dc, TRANSPARENT);
  EXPECT_GT(DrawTextW(dc, L"Printed", -1, &box, DT_CENTER | DT_NOCLIP), 0);
  // The ink lies inside the box's pixels (10..190, 10..70), within the first line.
  int top = 100, bottom = 0, left = 200, right = 0;
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 200; ++x) {
      if ((canvas.Pixels32()[y * 200 + x] & 0xFF) < 128) {
        top = std::min(top, y), bottom = std::max(bottom, y);
        left = std::min(left, x), right = std::max(right, x);
      }
    }
  }
  EXPECT_GE(top, 10);
  EXPECT_LE(bottom, 10 + pixel_height);
  EXPECT_NEAR((left + right) / 2, 100, 3);  // centred in the box
  EXPECT_EQ(GetMapMode(dc), MM_TWIPS);      // the mode stays
  SetMapMode(dc, MM_TEXT);
  SelectObject(dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(twips_font);
  DeleteObject(pixel_font);
}

// The colour-management mode and profile are kept for the caller.
TEST(MappingModes, IcmModeAndProfileAreKept) {
  const auto canvas = MakeCanvas32(2, 2);
  HDC dc = canvas.dc.get();
  EXPECT_EQ(SetICMMode(dc, ICM_QUERY), ICM_OFF);
  for (const int mode : {ICM_ON, ICM_DONE_OUTSIDEDC, ICM_OFF}) {
    EXPECT_NE(SetICMMode(dc, mode), 0);
    EXPECT_EQ(SetICMMode(dc, ICM_QUERY), mode);
  }
  EXPECT_EQ(SetICMMode(dc, 9), 0);
  wchar_t missing[] = L"/nonexistent/printer.icc";
  EXPECT_FALSE(SetICMProfileW(dc, missing));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  const std::filesystem::path profile = kelvo::test::MakeTempDir("icc") / "printer.icc";
  kelvo::test::WriteFileBytes(profile, "profile bytes");
  std::wstring path = profile.wstring();
  EXPECT_TRUE(SetICMProfileW(dc, path.data()));
  wchar_t answer[512];
  DWORD size = 512;
  ASSERT_TRUE(GetICMProfileW(dc, &size, answer));
  EXPECT_EQ(answer, path);
}

}  // namespace
