// SPDX-License-Identifier: GPL-3.0-or-later
// The colour-shift list: the colour conversions, the two halves of each swatch and the
// amounts as the list shows them, pale swatches in a disabled list, the tip over a swatch,
// wheel forwarding, and a header whose dividers do not move.
#include "klu/controls/lists/color_shift_list.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "klu/controls/theme/theme_manager.h"
#include "klu/utils/gdi_drawing.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/ui/header.h"
#include "platform/ui/host_null.h"
#include "platform/ui/list_view.h"
#include "platform/ui/message_log.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/user.h"

namespace {

namespace null_host = kp::ui::null_host;

// Hue is a turn in degrees, while saturation and value are factors, so 0, 1, 1 leaves the colour
// unchanged.
ColorShiftEntry Entry(int r, int g, int b, float hue, float saturation, float value) {
  return ColorShiftEntry{r, g, b, {0, 0, 0}, hue, saturation, value};
}

TEST(ColorShiftConversions, HueInSixthsBothWays) {
  struct Case {
    float r, g, b, h, s, v;
  };
  // Hue runs from 0 to 6, one unit per sixth of the circle. In the last case the spread is 0.8 -
  // 0.2 = 0.6, so hue is (0.4 - 0.2) / 0.6 = 1/3 and saturation 0.6 / 0.8 = 0.75. Grey has no hue
  // and is expected to give 0.
  const Case cases[] = {{1, 0, 0, 0, 1, 1},     {0, 1, 0, 2, 1, 1},     {0, 0, 1, 4, 1, 1},
                        {1, 0, 1, 5, 1, 1},     {1, 1, 0, 1, 1, 1},     {0.5f, 0.5f, 0.5f, 0, 0, 0.5f},
                        {0.8f, 0.4f, 0.2f, 1.0f / 3, 0.75f, 0.8f}};
  for (const Case& c : cases) {
    // No expected result is negative, so an output that is never written fails the comparison.
    float h = -1, s = -1, v = -1;
    RGBToHSV(c.r, c.g, c.b, &h, &s, &v);
    EXPECT_NEAR(c.h, h, 1e-5);
    EXPECT_NEAR(c.s, s, 1e-5);
    EXPECT_NEAR(c.v, v, 1e-5);
    float r = -1, g = -1, b = -1;
    for (const float turn : {0.0f, 6.0f, -6.0f}) {  // once round the circle either way
      // The way back starts from the computed values, not from the table, so this checks the full
      // round trip.
      HSVToRGB(h + turn, s, v, &r, &g, &b);
      EXPECT_NEAR(c.r, r, 1e-5) << turn;
      EXPECT_NEAR(c.g, g, 1e-5) << turn;
      EXPECT_NEAR(c.b, b, 1e-5) << turn;
    }
  }
}

TEST(ColorShiftConversions, SwatchesAmountsAndTips) {
  COLORREF source = 0, shifted = 0;
  ColorShiftSwatch(Entry(120, 60, 200, 0, 1, 1), &source, &shifted);
  EXPECT_EQ(source, shifted);
  // Back from linear light, truncated: at most one below the entry's colour.
  EXPECT_NEAR(120, GetRValue(source), 1);
  EXPECT_NEAR(60, GetGValue(source), 1);
  EXPECT_NEAR(200, GetBValue(source), 1);
  // A full turn of 360 degrees has to end on exactly the same bytes as no turn.
  ColorShiftSwatch(Entry(120, 60, 200, 360, 1, 1), &source, &shifted);
  EXPECT_EQ(source, shifted);
  // Half saturated in linear light: tripled saturation is full, not more.
  const int half = static_cast<int>(std::lround(std::pow(0.5, 1 / 2.2) * 255));
  // half is 186, about 0.5 in linear light, so the saturation of 0.5 would become 1.5 and is held
  // at 1.
  ColorShiftSwatch(Entry(255, half, half, 0, 3, 1), &source, &shifted);
  EXPECT_EQ(RGB(255, 0, 0), shifted);
  // Red turned by 120 degrees is pure green; halving the value in linear light gives 186 on the
  // byte scale, not 127.
  ColorShiftSwatch(Entry(255, 0, 0, 120, 1, 0.5f), &source, &shifted);
  EXPECT_EQ(0, GetRValue(shifted));
  EXPECT_EQ(0, GetBValue(shifted));
  EXPECT_EQ(static_cast<int>(std::pow(0.5, 1 / 2.2) * 255), GetGValue(shifted));
  // The second argument picks the amount: 1 hue, 2 saturation, 3 value. Factors are shown as the
  // percentage away from 1: 0.875 is -12.5, shown as -13, and 0.5 is -50.
  const ColorShiftEntry amounts = Entry(0, 0, 0, 5, 0.875f, 0.5f);
  EXPECT_STREQ(L"+05", ColorShiftAmountText(amounts, 1).GetString());
  EXPECT_STREQ(L"-13", ColorShiftAmountText(amounts, 2).GetString());
  EXPECT_STREQ(L"-50", ColorShiftAmountText(amounts, 3).GetString());
  EXPECT_STREQ(L"+00", ColorShiftAmountText(Entry(0, 0, 0, 0, 1, 1), 2).GetString());
  // The tip describes the source colour, so the shifts of 90 and 2 do not appear. V is measured in
  // linear light: (128 / 255) to the power 2.2 is about 0.22.
  EXPECT_STREQ(L"R:128 G:128 B:128\nH:  0 S:  0 V: 22", ColorShiftTipText(Entry(128, 128, 128, 90, 2, 1)).GetString());
  EXPECT_STREQ(L"R:255 G:  0 B:  0\nH:  0 S:100 V:100", ColorShiftTipText(Entry(255, 0, 0, 0, 1, 1)).GetString());
}

// Runs a real list inside a popup owner on the headless host. The parameter is the first argument
// of the theme manager's Initialize, so each test repeats under every listed value.
class ColorShiftListTest : public testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    theThemeManager.Initialize(GetParam(), 0, 100, 0);
    log_.SetHandler([this](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
      // Wheel messages that reach the owner are counted here; the forwarding test reads the count.
      if (message == WM_MOUSEWHEEL) ++wheels_;
      return std::nullopt;
    });
    owner_ = CreateWindowExW(0, log_.ClassName().c_str(), nullptr, WS_POPUP | WS_VISIBLE, 100, 100, 400, 300, nullptr,
                             nullptr, nullptr, nullptr);
    parent_.SubclassWindow(owner_);  // reflects the rows' drawing to the list
    list_.useScheme = TRUE;
    ASSERT_TRUE(list_.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDRAWFIXED | LVS_SHOWSELALWAYS,
                             RECT{10, 10, 330, 210}, &parent_, 40));
    int column = 0;
    for (const wchar_t* title : {L"Colour", L"Hue", L"Sat.", L"Value", L""}) {
      list_.InsertColumn(column++, title, LVCFMT_LEFT, 50);
    }
    list_.SetColumnWidth(4, 20);
    // The columns were added after the window got its size, so a size message is sent by hand. The
    // first column is then expected to fill what the others leave: the client width less 3 * 50 +
    // 20 = 170.
    SendMessageW(list_.m_hWnd, WM_SIZE, 0, 0);
    // Row 0 changes only in hue, row 1 only in value, and row 2 not at all, so its two halves
    // match.
    entries_ = {Entry(200, 40, 40, 120, 1, 1), Entry(30, 160, 90, 0, 1, 0.5f), Entry(128, 128, 128, 0, 1, 1)};
    // The loop runs by reference because AddColorItem gets the address of the element in entries_,
    // not of a passing copy.
    for (ColorShiftEntry& e : entries_) {
      CString text;
      text.Format(L"#%02x%02x%02x", e.red, e.green, e.blue);
      AddColorItem(list_, text.GetString(), &e);
    }
    SetupTipsAndHeader(list_);
  }
  void TearDown() override {
    // The list goes before its parent, and the parent is unsubclassed while its window still
    // exists. The theme is released once no window is left to draw with it.
    list_.DestroyWindow();
    parent_.UnsubclassWindow();
    DestroyWindow(owner_);
    theThemeManager.Release();
  }
  COLORREF Pixel(int x, int y) {
    // The whole list is repainted at once before reading, so a change of selection or enabled
    // state shows without pumping messages.
    RedrawWindow(list_.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    const HDC dc = GetDC(list_.m_hWnd);
    const COLORREF colour = GetPixel(dc, x, y);
    ReleaseDC(list_.m_hWnd, dc);
    return colour;
  }
  // A pixel a quarter and three quarters across the swatch of a row.
  std::pair<COLORREF, COLORREF> Halves(int row) {
    // The quarter points stay clear of the swatch's edges and of the line where its two colours
    // meet.
    const RECT s = list_.SwatchRect(row);
    const int y = (s.top + s.bottom) / 2, w = s.right - s.left;
    return {Pixel(s.left + w / 4, y), Pixel(s.right - w / 4, y)};
  }
  // The mouse functions of the host take screen coordinates, while the swatch rectangles are in
  // client coordinates.
  POINT Screen(int x, int y) const {
    POINT p{x, y};
    ClientToScreen(list_.m_hWnd, &p);
    return p;
  }

  // Declared first, so the host is set up before the log, the windows and the list, and outlives
  // them all.
  null_host::Scope host_;
  null_host::MessageLog log_{L"ShiftPage"};
  HWND owner_ = nullptr;
  CWnd parent_;
  CColorShiftListCtrl list_;
  std::vector<ColorShiftEntry> entries_;
  int wheels_ = 0;
};

TEST_P(ColorShiftListTest, RowsShowSourceAndShiftedColours) {
  RECT client{};
  GetClientRect(list_.m_hWnd, &client);
  EXPECT_EQ(client.right - 170, list_.GetColumnWidth(0));
  for (int row = 0; row < 3; ++row) {
    COLORREF source = 0, shifted = 0;
    ColorShiftSwatch(entries_[static_cast<size_t>(row)], &source, &shifted);
    const auto [left, right] = Halves(row);
    EXPECT_EQ(source, left) << row;
    EXPECT_EQ(shifted, right) << row;
  }
  // Row 0 is turned by 120 degrees, so equal halves would mean the comparisons above could not
  // tell source from shifted.
  EXPECT_NE(Halves(0).first, Halves(0).second);
  // Beside the swatch: the window colour of an unselected row, the selection colour otherwise.
  const RECT swatch = list_.SwatchRect(1);
  const int y = (swatch.top + swatch.bottom) / 2;
  // Three pixels into the hue column, where the row's background is expected rather than a swatch.
  const int amounts = list_.GetColumnWidth(0) + 3;
  const ColorScheme* scheme = theThemeManager.GetColorScheme(TRUE);
  EXPECT_EQ(scheme->clrWindow, Pixel(amounts, y));
  SelectItem(list_, 1);
  EXPECT_EQ(scheme->clrSelection, Pixel(amounts, y));
  // A disabled list: 30 per cent colour over the window colour.
  EnableWindow(list_.m_hWnd, FALSE);
  COLORREF source = 0, shifted = 0;
  ColorShiftSwatch(entries_[0], &source, &shifted);
  // Halves repaints the list, so these colours are read after the window was disabled.
  const auto [left, right] = Halves(0);
  EXPECT_EQ(MixColors(source, scheme->clrWindow, 0.3), left);
  EXPECT_EQ(MixColors(shifted, scheme->clrWindow, 0.3), right);
}

TEST_P(ColorShiftListTest, TheTipShowsOverASwatchOnly) {
  const HWND tip = list_.Tip().m_hWnd;
  ASSERT_NE(nullptr, tip);
  const RECT swatch = list_.SwatchRect(2);
  null_host::MoveMouse(Screen(swatch.left + 5, swatch.top + 3));
  EXPECT_TRUE(IsWindowVisible(tip));
  wchar_t text[80] = {};
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.hwnd = list_.m_hWnd;
  // The text is asked for under the list's window and tool number 1; both must match the tool the
  // list registered.
  tool.uId = 1;
  tool.lpszText = text;
  SendMessageW(tip, TTM_GETTEXTW, 80, reinterpret_cast<LPARAM>(&tool));
  EXPECT_STREQ(ColorShiftTipText(entries_[2]).GetString(), text);
  // Still in the same row but over the hue column: the tip depends on the swatch, not on the row.
  null_host::MoveMouse(Screen(list_.GetColumnWidth(0) + 20, swatch.top + 3));
  EXPECT_FALSE(IsWindowVisible(tip));
  null_host::MoveMouse(Screen(swatch.left + 5, swatch.top + 3));
  EXPECT_TRUE(IsWindowVisible(tip));
  null_host::MoveMouse(Screen(-40, -40));  // out of the window: the timer hides it
  null_host::AdvanceClock(1000);
  EXPECT_FALSE(IsWindowVisible(tip));
}

TEST_P(ColorShiftListTest, TheWheelGoesToTheParentWhenAsked) {
  // The first message is sent with forwardWheel at its default and must not reach the owner; the
  // second differs only in that flag.
  SendMessageW(list_.m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
  EXPECT_EQ(0, wheels_);
  list_.forwardWheel = TRUE;
  EXPECT_TRUE(SendMessageW(list_.m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0));
  EXPECT_EQ(1, wheels_);
}

TEST_P(ColorShiftListTest, TheHeaderIsDrawnByItselfAndItsDividersStay) {
  const HWND header = list_.GetHeaderWindow();
  ASSERT_EQ(header, list_.Header().m_hWnd);
  HDITEMW item{};
  item.mask = HDI_FORMAT;
  SendMessageW(header, HDM_GETITEMW, 1, reinterpret_cast<LPARAM>(&item));
  EXPECT_NE(0, item.fmt & HDF_OWNERDRAW);
  const int width = list_.GetColumnWidth(1);
  RECT first{};
  SendMessageW(header, HDM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&first));
  // The last pixel inside item 1 lies on its right divider. Dragging it by 30 would widen the
  // column from 50 to 80 if the header allowed it.
  POINT divider{first.right - 1, (first.top + first.bottom) / 2};
  ClientToScreen(header, &divider);
  null_host::MouseDown(divider);
  null_host::MoveMouse(POINT{divider.x + 30, divider.y});
  null_host::MouseUp(POINT{divider.x + 30, divider.y});
  EXPECT_EQ(width, list_.GetColumnWidth(1));
}

// Every TEST_P above runs twice, with 0 and with 3; the plain conversion tests run once.
INSTANTIATE_TEST_SUITE_P(Schemes, ColorShiftListTest, testing::Values(0, 3));

}  // namespace
