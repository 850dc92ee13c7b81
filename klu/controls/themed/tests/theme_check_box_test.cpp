// SPDX-License-Identifier: GPL-3.0-or-later
// The themed check box: part states from the check state, the mouse and enabling; the box the
// look object draws for that state and the caption colours in schemes 0 and 3; clicks that
// toggle (mixed becomes unchecked) and notify.
#include "klu/controls/themed/theme_check_box.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <vector>

#include "klu/controls/theme/theme_manager.h"
#include "klu/controls/themed/tests/themed_paint.h"
#include "klu/utils/gdi_drawing.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/ui/host_null.h"
#include "platform/ui/message_log.h"
#include "platform/ui/user.h"

namespace {

namespace null_host = kp::ui::null_host;

constexpr UINT kId = 12;

// The control is 120 by 20, the same size as the bitmap in InBitmap, so client coordinates and
// bitmap coordinates agree.
class ThemeCheckBoxTest : public testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    theThemeManager.Initialize(GetParam(), 0, 100, 0);
    ASSERT_TRUE(box_.Create(&owner_.wnd, L"Show all", RECT{10, 10, 130, 30}, kId));
    box_.useScheme = 1;
    box_.ShowWindow(SW_SHOW);
  }
  void TearDown() override {
    box_.DestroyWindow();
    theThemeManager.Release();
  }
  POINT Screen(int x, int y) const { return themed_test::ScreenPoint(box_.m_hWnd, x, y); }
  // Paints the control (or the look object's box for a state) into a bitmap and reads it.
  template <typename Draw, typename Read>
  static auto InBitmap(Draw draw, Read read) {
    // Drawing and reading are passed in separately, so the control and the reference picture go
    // through the same bitmap setup and can be compared pixel by pixel.
    const HDC screen = GetDC(nullptr);
    const HDC dc = CreateCompatibleDC(screen);
    const HBITMAP bitmap = CreateCompatibleBitmap(screen, 120, 20);
    const HGDIOBJ old = SelectObject(dc, bitmap);
    draw(dc);
    // Reading has to happen before the bitmap is deselected and deleted; what it returns is a
    // copy.
    const auto result = read(dc);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return result;
  }
  int BoxSize() const { return theThemeManager.GetDialogFontHeight(); }
  // The box's pixels as shown, compared with the look object's box for the part state.
  bool BoxAsDrawnFor(int part) {
    // Centres the box in the height of 20, with halves rounded up: a size of 13 gives 3.5 + 0.5,
    // so top is 4, and a size of 14 gives 3.5, cut to 3.
    const int d = BoxSize(), top = static_cast<int>((20 - d) * 0.5 + 0.5);
    const auto pixels = [&](HDC dc) {
      std::vector<COLORREF> out;
      for (int y = top; y < top + d; ++y)
        for (int x = 0; x < d; ++x) out.push_back(GetPixel(dc, x, y));
      return out;
    };
    const auto shown = InBitmap([&](HDC dc) { SendMessageW(box_.m_hWnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), 0); }, pixels);
    const auto drawn = InBitmap(
        [&](HDC dc) {
          // The parent's background goes first, so that pixels the box drawing leaves alone match
          // those of the control.
          PaintParentBackground(box_.m_hWnd, dc);
          theThemeManager.DrawListCheckBox(dc, box_.m_hWnd, RECT{0, top, d, top + d}, part, TRUE);
        },
        pixels);
    return shown == drawn;
  }
  int CaptionPixels(COLORREF colour) {
    return InBitmap([&](HDC dc) { SendMessageW(box_.m_hWnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), 0); },
                    [&](HDC dc) {
                      int count = 0;
                      // Counting starts three pixels to the right of the box, which keeps the
                      // check mark and the box's frame out of the caption's count.
                      for (int y = 2; y < 18; ++y)
                        for (int x = BoxSize() + 3; x < 110; ++x)
                          count += themed_test::Near(GetPixel(dc, x, y), colour) ? 1 : 0;
                      return count;
                    });
  }

  null_host::Scope host_;
  themed_test::CommandOwner owner_{L"CheckOwner"};
  CThemeCheckBox box_;
};

TEST_P(ThemeCheckBoxTest, PartStatesFollowCheckMouseAndEnabling) {
  const ColorScheme* scheme = theThemeManager.GetColorScheme(TRUE);
  // The expected part is 4 * check plus 1 for normal, 2 for hot, 3 for pressed or 4 for disabled.
  // A mixed box (2) being pressed gives 4 * 2 + 3 = 11, and a checked, disabled one 4 + 4 = 8. The
  // check value 3 is outside the range and gives 0.
  struct Case {
    int check;
    bool hover, press, disabled;
    int part;
  };
  const Case cases[] = {
      {0, false, false, false, 1}, {0, true, false, false, 2},  {0, true, true, false, 3},  {0, false, false, true, 4},
      {1, false, false, false, 5}, {1, true, false, false, 6},  {1, false, false, true, 8}, {2, false, false, false, 9},
      {2, true, true, false, 11},  {2, false, false, true, 12}, {3, false, false, false, 0},
  };
  for (const Case& c : cases) {
    box_.SetCheck(c.check);
    // Check, enabling and pointer are set afresh for each case, so no case depends on the one
    // before.
    EnableWindow(box_.m_hWnd, c.disabled ? FALSE : TRUE);
    null_host::MoveMouse(c.hover ? Screen(60, 10) : Screen(250, 150));
    // The pointer is already over the control here, as the pressed case also has hover set.
    if (c.press) null_host::MouseDown(Screen(60, 10));
    EXPECT_EQ(c.part, box_.GetPartState()) << c.check << c.hover << c.press << c.disabled;
    EXPECT_TRUE(BoxAsDrawnFor(c.part)) << "box for part state " << c.part;
    // Disabled is tested before hover, so grey would win if both were set. Under the pointer the
    // caption is white in a dark scheme and unchanged in a light one.
    const COLORREF caption = c.disabled ? scheme->clrGrayText
                             : c.hover  ? (scheme->bDark ? RGB(255, 255, 255) : scheme->clrButtonText)
                                        : scheme->clrButtonText;
    EXPECT_GT(CaptionPixels(caption), 0) << "caption of part state " << c.part;
    if (c.press) {  // dragged off and released elsewhere: no click
      // Ending the press here also keeps it from leaking into the next case.
      null_host::MoveMouse(Screen(250, 150));
      null_host::MouseUp(Screen(250, 150));
    }
  }
  // Neither SetCheck nor a press that is dragged off may notify the owner.
  EXPECT_TRUE(owner_.commands.empty());
}

TEST_P(ThemeCheckBoxTest, ClicksToggleAndAMixedBoxBecomesUnchecked) {
  // Three clicks take the box from 2 to 0, then 1, then 0, and each sends one command with the
  // notification code 0.
  box_.SetCheck(2);
  null_host::Click(Screen(60, 10));
  EXPECT_EQ(0, box_.GetCheck());
  null_host::Click(Screen(60, 10));
  EXPECT_EQ(1, box_.GetCheck());
  null_host::Click(Screen(60, 10));
  EXPECT_EQ(0, box_.GetCheck());
  EXPECT_EQ(std::vector<WPARAM>(3, MAKEWPARAM(kId, 0)), owner_.commands);
}

INSTANTIATE_TEST_SUITE_P(Schemes, ThemeCheckBoxTest, testing::Values(0, 3));

}  // namespace
