// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <vector>

#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/ui/host_null.h"
#include "platform/ui/screen_pixels.h"
#include "platform/ui/user.h"
#include "platform/win/errors.h"

namespace {

// These tests read the simulated screen back with ReadScreenPixels and check stacking order,
// hidden windows, and areas off the screen. The fixture sets up a null host, makes popup windows
// and fills them through their DCs, and each test then compares single pixels. The helper here
// counts the calling thread's minor page faults, which shows whether creating a window touched
// memory for its pixels.
long ThreadMinorFaults() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_minflt;
}

class ScreenPixelsTest : public testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = DefWindowProcW;
    window_class.lpszClassName = L"ScreenPixelsTestWindow";
    RegisterClassExW(&window_class);
  }
  void TearDown() override {
    // Runs before the members are destroyed, so the windows go while the null host still exists.
    for (HWND hwnd : windows_) DestroyWindow(hwnd);
  }

  HWND Popup(const RECT& rect, DWORD style) {
    const HWND hwnd = CreateWindowExW(0, L"ScreenPixelsTestWindow", L"", WS_POPUP | style, rect.left, rect.top,
                                      rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr, nullptr,
                                      nullptr);
    windows_.push_back(hwnd);
    return hwnd;
  }
  // A shown popup window filled with one colour, above the earlier ones.
  HWND Window(const RECT& rect, COLORREF color) {
    const HWND hwnd = Popup(rect, WS_VISIBLE);
    Fill(hwnd, rect, color);
    return hwnd;
  }
  static void Fill(HWND hwnd, const RECT& rect, COLORREF color) {
    const HDC dc = GetDC(hwnd);
    // A window DC counts from the client's own corner, so the screen rectangle is moved to 0, 0.
    const RECT all{0, 0, rect.right - rect.left, rect.bottom - rect.top};
    const HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    ReleaseDC(hwnd, dc);
  }

  kp::ui::null_host::Scope host_;
  std::vector<HWND> windows_;
};

TEST_F(ScreenPixelsTest, ReadsTheShownWindowsInTheirStackingOrderOverBlack) {
  Window(RECT{100, 100, 200, 200}, RGB(255, 0, 0));
  Window(RECT{150, 150, 250, 250}, RGB(0, 0, 255));
  // Covers the whole red and blue area from the top, so it would show in every probe if hiding it
  // had no effect.
  const HWND hidden = Window(RECT{90, 90, 300, 300}, RGB(0, 255, 0));
  ShowWindow(hidden, SW_HIDE);
  const RECT area{90, 90, 260, 260};
  // The filler differs from every expected colour, so a pixel that was never written is noticed.
  std::vector<uint32_t> pixels(170 * 170, 0xDEADBEEF);
  ASSERT_TRUE(kp::ui::ReadScreenPixels(area, pixels.data()));
  // Turns a screen point into an index into rows of 170 pixels: (95, 95) becomes 5 * 170 + 5 =
  // 855.
  const auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y - 90) * 170 + (x - 90)]; };
  struct Case {
    int x, y;
    uint32_t rgb;
  };
  // Results hold red in the high byte, unlike a COLORREF, so RGB(255, 0, 0) reads as 0xFF0000. At
  // (160, 160) both windows overlap and the later, blue one wins. (249, 249) is its last pixel, as
  // right and bottom edges are exclusive.
  for (const Case& c : {Case{95, 95, 0x000000}, Case{120, 120, 0xFF0000}, Case{199, 149, 0xFF0000},
                        Case{160, 160, 0x0000FF}, Case{249, 249, 0x0000FF}, Case{255, 120, 0x000000}}) {
    EXPECT_EQ(at(c.x, c.y), c.rgb) << c.x << "," << c.y;
  }
}

TEST_F(ScreenPixelsTest, AHiddenWindowTakesPixelsOnlyForADcOrWhenShown) {
  Popup(RECT{0, 0, 1, 1}, 0);  // the first window's own costs
  // 300 x 200 pixels, 59 pages of cleared surface: a window made shown takes them at once, one
  // made hidden not (a sanitizer's shadow pages weigh on both alike).
  const RECT drawn_rect{300, 300, 600, 500};
  long before = ThreadMinorFaults();
  Popup(RECT{0, 600, 300, 800}, WS_VISIBLE);
  const long shown = ThreadMinorFaults() - before;
  before = ThreadMinorFaults();
  const HWND drawn = Popup(drawn_rect, 0);
  // The shown window must cost over 40 faults more than the hidden one, which leaves some room
  // below the 59 pages for noise.
  EXPECT_LT(ThreadMinorFaults() - before + 40, shown);
  const HDC dc = GetDC(drawn);
  EXPECT_NE(dc, nullptr) << "a DC of the hidden window";
  ReleaseDC(drawn, dc);
  ShowWindow(drawn, SW_SHOWNA);
  Fill(drawn, drawn_rect, RGB(0, 255, 0));
  std::vector<uint32_t> pixels(2, 0xDEADBEEF);
  // Reads two pixels of one row; the first, x = 599, is the window's last column.
  ASSERT_TRUE(kp::ui::ReadScreenPixels(RECT{599, 399, 601, 400}, pixels.data()));
  EXPECT_EQ(pixels[0], 0x00FF00u);
}

TEST_F(ScreenPixelsTest, PartsBeyondTheScreensAreBlackAndEmptyAreasRefused) {
  Window(RECT{0, 0, 40, 40}, RGB(255, 255, 255));
  std::vector<uint32_t> pixels(20 * 20, 0xDEADBEEF);
  ASSERT_TRUE(kp::ui::ReadScreenPixels(RECT{-10, -10, 10, 10}, pixels.data()));
  EXPECT_EQ(pixels[0], 0u);
  // Row 15, column 15 of an area starting at -10, -10 is the screen point (5, 5), inside the white
  // window.
  EXPECT_EQ(pixels[15 * 20 + 15], 0xFFFFFFu);
  // Left equals right, so the area has no width.
  EXPECT_FALSE(kp::ui::ReadScreenPixels(RECT{5, 5, 5, 9}, pixels.data()));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

}  // namespace
