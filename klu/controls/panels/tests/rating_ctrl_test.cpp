// SPDX-License-Identifier: GPL-3.0-or-later
// The rating control: the icon each cell shows per state (chosen, not chosen, disabled) over
// the parent's background or its own colour, in schemes 0 and 3; picks told to the parent,
// refusals that keep the old rating, the multiple-choice mode, placeholders and exchange.
#include "klu/controls/panels/rating_ctrl.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "klu/controls/theme/theme_manager.h"
#include "klu/utils/gdi_drawing.h"
#include "klu/tests/control_pixels.h"
#include "klu/utils/image_drawing.h"
#include "platform/gdi/draw.h"
#include "platform/ui/host_null.h"
#include "platform/ui/message_log.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/user.h"

namespace {

namespace null_host = kp::ui::null_host;

// Each check renders the control twice: once as the control prints itself, and once as the test
// draws the expected icon from the theme's strips, then compares the pixels. The fixture opens a
// popup whose message handler plays the parent, storing each pick and answering with a value the
// test sets. Clicks go through screen coordinates, so hit testing is exercised as well as
// painting. The whole suite runs once per theme scheme.
constexpr UINT kId = 17;

// The test parameter is the colour scheme handed to the theme manager. The control lives in the
// fixture, so a test that builds it several times must destroy its window in between.
class RatingCtrlTest : public testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    // The theme must be set up before any control is made, because the expected pixels come from
    // its overlay strips. A zero strip stops the test here rather than failing later in pixel
    // comparisons.
    theThemeManager.Initialize(GetParam(), 0, 100, 0);
    ASSERT_NE(0, theThemeManager.GetOverlayImage(TRUE)) << "the overlay icons are missing";
    log_.SetHandler([this](HWND, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
      // Returning nullopt leaves the message unanswered by the test; only the pick message gets an
      // answer, 0 to accept or nonzero to refuse.
      if (message != WM_EXT_RATINGPICKED) return std::nullopt;
      picks_.push_back(wParam);
      return refuse_;
    });
    owner_ = CreateWindowExW(0, log_.ClassName().c_str(), nullptr, WS_POPUP | WS_VISIBLE, 100, 100, 300, 200, nullptr,
                             nullptr, nullptr, nullptr);
    parent_.Attach(owner_);
  }
  void TearDown() override {
    // The control goes before its parent window, and the parent is detached first so that the
    // wrapper no longer holds the handle when the window is destroyed.
    rating_.DestroyWindow();
    parent_.Detach();
    DestroyWindow(owner_);
    theThemeManager.Release();
  }
  void Make(int rating, BOOL transparent = TRUE) {
    // The rectangle gives a 100 x 20 window, the same size as the canvas the expected pixels are
    // drawn on.
    ASSERT_TRUE(rating_.Create(&parent_, RECT{10, 10, 110, 30}, rating, kId, TRUE, transparent));
  }
  POINT CellPoint(int cell) const {
    // The middle of the cell is found in client coordinates and then converted, since the clicks
    // are given in screen coordinates.
    const RECT r = rating_.CellRect(cell);
    POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ClientToScreen(rating_.m_hWnd, &p);
    return p;
  }
  std::vector<COLORREF> Shown(int cell) const {
    return control_pixels::PrintedPixels(rating_.m_hWnd, rating_.CellRect(cell));
  }
  // Builds the expected pixels of one cell: the background first, then the 14 x 14 icon at the
  // cell's top-left corner. Without a colour the background is taken from the parent, as for a
  // transparent control.
  std::vector<COLORREF> Drawn(int cell, HIMAGE strip, std::optional<COLORREF> back) const {
    const RECT r = rating_.CellRect(cell);
    return control_pixels::PixelsAfter(SIZE{100, 20}, r, [&](HDC dc) {
      if (back) {
        RECT all{0, 0, 100, 20};
        FillSolidRect(dc, all, *back);
      } else {
        PaintParentBackground(rating_.m_hWnd, dc);
      }
      DrawStripImageTransparent(dc, strip, CExtRatingCtrl::kFirstIcon + cell, r.left, r.top, 14, 14);
    });
  }

  null_host::Scope host_;
  null_host::MessageLog log_{L"RatingOwner"};
  HWND owner_ = nullptr;
  CWnd parent_;
  CExtRatingCtrl rating_;
  std::vector<WPARAM> picks_;
  LRESULT refuse_ = 0;
};

TEST_P(RatingCtrlTest, EachCellShowsTheIconOfItsState) {
  const HIMAGE colour = theThemeManager.GetOverlayImage(TRUE), grey = theThemeManager.GetOverlayImage(FALSE);
  // This strip is made by the test and deleted at its end; the two strips from the theme manager
  // are not.
  const HIMAGE faded = CreateDimmedImage(colour, -100);
  struct Case {
    BOOL transparent, enabled;
    int rating;
  };
  for (const Case& c : {Case{TRUE, TRUE, 3}, Case{FALSE, TRUE, 0}, Case{TRUE, FALSE, 5}}) {
    Make(c.rating, c.transparent);
    if (!c.transparent) rating_.SetBkColor(RGB(10, 120, 200));
    EnableWindow(rating_.m_hWnd, c.enabled);
    const std::optional<COLORREF> back =
        c.transparent ? std::nullopt : std::optional<COLORREF>(RGB(10, 120, 200));
    for (int cell = 0; cell < CExtRatingCtrl::kCells; ++cell) {
      // Unchosen cells are grey even when the control is disabled; only the chosen one fades. In
      // the last case, rating 5 and disabled, cells 0 to 4 expect grey and cell 5 the faded icon.
      const HIMAGE strip = cell != c.rating ? grey : c.enabled ? colour : faded;
      EXPECT_EQ(Drawn(cell, strip, back), Shown(cell)) << "cell " << cell << " rating " << c.rating;
    }
    // Shows that the chosen icon really differs from the grey one, without which the comparisons
    // above could pass for a control that ignores its state.
    EXPECT_NE(Drawn(c.rating, grey, back), Shown(c.rating));
    rating_.DestroyWindow();
  }
  KIMDeleteImage(faded);
}

TEST_P(RatingCtrlTest, PicksAreToldAndARefusalKeepsTheOldRating) {
  Make(2);
  null_host::Click(CellPoint(4));
  EXPECT_EQ(4, rating_.GetRating());
  null_host::Click(CellPoint(4));  // the chosen cell again: told again
  // The low word carries the control id and the high word the picked cell, so a click on cell 4
  // arrives as 17 and 4.
  EXPECT_EQ((std::vector<WPARAM>{MAKEWPARAM(kId, 4), MAKEWPARAM(kId, 4)}), picks_);
  refuse_ = 1;
  null_host::Click(CellPoint(1));
  EXPECT_EQ(4, rating_.GetRating());
  // The refused pick was still told, which makes three, but the rating stays at 4.
  EXPECT_EQ(3u, picks_.size());
  const HIMAGE colour = theThemeManager.GetOverlayImage(TRUE);
  EXPECT_EQ(Drawn(4, colour, std::nullopt), Shown(4));
  // Outside every cell, or disabled: nothing.
  refuse_ = 0;
  // This point is inside the 100-pixel client area but to the right of the last cell. The answer
  // is back to accepting, so an unwanted pick would change the rating.
  POINT beyond{95, 10};
  ClientToScreen(rating_.m_hWnd, &beyond);
  null_host::Click(beyond);
  EnableWindow(rating_.m_hWnd, FALSE);
  null_host::Click(CellPoint(0));
  EXPECT_EQ(3u, picks_.size());
  EXPECT_EQ(4, rating_.GetRating());
}

TEST_P(RatingCtrlTest, MultipleChoiceTogglesCellsWhateverTheAnswer) {
  Make(0);
  rating_.bMultiSelect = TRUE;
  refuse_ = 1;
  null_host::Click(CellPoint(2));
  null_host::Click(CellPoint(5));
  null_host::Click(CellPoint(2));
  // Cell 2 is clicked twice and ends off, cell 5 once and ends on. The parent's refusal does not
  // undo a toggle here, unlike in single-choice mode.
  EXPECT_EQ((std::vector<int>{0, 0, 0, 0, 0, 1}), std::vector<int>(rating_.abSelected, rating_.abSelected + 6));
  EXPECT_EQ(Drawn(5, theThemeManager.GetOverlayImage(TRUE), std::nullopt), Shown(5));
  EXPECT_EQ(3u, picks_.size());
}

TEST_P(RatingCtrlTest, PlaceholdersAndExchange) {
  CExtRatingCtrl before;
  int value = 3;
  CDataExchange load(&parent_, FALSE);
  // Loading into a control that has no window yet leaves its rating at 0 instead of taking the 3.
  DDX_ExtRatingCtrl(&load, before, value);
  EXPECT_EQ(0, before.GetRating());
  // No child with id 55 exists at this point, so creation must fail; the static made next supplies
  // it.
  EXPECT_FALSE(before.CreateFromPlaceholder(&parent_, 55, 1, TRUE, TRUE));
  const HWND placeholder = CreateWindowExW(0, L"Static", L"", WS_CHILD | WS_VISIBLE, 20, 40, 84, 14, owner_,
                                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(55)), nullptr, nullptr);
  ASSERT_TRUE(before.CreateFromPlaceholder(&parent_, 55, 1, TRUE, TRUE));
  // The placeholder is replaced, not covered: its window is gone, and the control has taken over
  // its id and its 84 x 14 size.
  EXPECT_FALSE(IsWindow(placeholder));
  EXPECT_EQ(before.m_hWnd, GetDlgItem(owner_, 55));
  RECT r{};
  GetWindowRect(before.m_hWnd, &r);
  EXPECT_EQ(84, r.right - r.left);
  EXPECT_EQ(14, r.bottom - r.top);
  DDX_ExtRatingCtrl(&load, before, value);
  EXPECT_EQ(3, before.GetRating());
  before.SetRating(5);
  // TRUE reverses the direction, from the control to the variable.
  CDataExchange save(&parent_, TRUE);
  DDX_ExtRatingCtrl(&save, before, value);
  EXPECT_EQ(5, value);
}

INSTANTIATE_TEST_SUITE_P(Schemes, RatingCtrlTest, testing::Values(0, 3));

}  // namespace
