// SPDX-License-Identifier: GPL-3.0-or-later
// The themed header, status bar and progress bar in schemes 0 and 3: the header's separators,
// bottom line and sort arrow; the status bar's background with and without a grip, its panes
// laid out from the right (a pane without a width at x = 5, a disabled pane without text) and
// its size grip; the progress bar's frame and filled length, also over a range that does not
// start at 0.
#include <gtest/gtest.h>

#include "klu/controls/theme/theme_manager.h"
#include "klu/controls/themed/tests/themed_paint.h"
#include "klu/controls/themed/theme_header_ctrl.h"
#include "klu/controls/themed/theme_progress_ctrl.h"
#include "klu/controls/themed/theme_status_bar.h"
#include "klu/utils/gdi_drawing.h"
#include "platform/ui/header.h"
#include "platform/ui/host_null.h"
#include "platform/ui/progress.h"
#include "platform/ui/standard_controls.h"

namespace {

namespace null_host = kp::ui::null_host;
using themed_test::Canvas;
using themed_test::Drawn;
using themed_test::PrintClient;
using themed_test::Shown;
using themed_test::ShownNear;

// The test parameter is the scheme number handed to the theme manager. host_ is declared before
// parent_, so it is destroyed after it and the window's destructor still has its host.
class ThemeBarsTest : public testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    theThemeManager.Initialize(GetParam(), 0, 100, 0);
    ASSERT_TRUE(parent_.CreateEx(0, nullptr, L"Parent", WS_POPUP | WS_VISIBLE, 0, 0, 500, 300, nullptr, nullptr));
  }
  void TearDown() override {
    // The windows go first, while the theme manager they paint with is still initialized.
    parent_.DestroyWindow();
    theThemeManager.Release();
  }
  const ColorScheme& Scheme() const { return *theThemeManager.GetColorScheme(TRUE); }

  null_host::Scope host_;
  CWnd parent_;
};

TEST_P(ThemeBarsTest, HeaderSeparatorsBottomLineAndSortArrow) {
  CThemeHeaderCtrl header;
  ASSERT_TRUE(header.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 300, 16}, &parent_, 3));
  wchar_t name[] = L"Name", date[] = L"Date";
  // One item structure serves both insertions. The second changes the text and drops the sort flag
  // but keeps the width of 100, so the items cover x = 0 to 99 and x = 100 to 199.
  HDITEMW item{HDI_TEXT | HDI_WIDTH | HDI_FORMAT, 100, name, nullptr, 0, HDF_STRING | HDF_SORTUP};
  header.InsertItem(0, &item);
  item.pszText = date;
  item.fmt = HDF_STRING;
  header.InsertItem(1, &item);
  const COLORREF shadow = Scheme().clrShadow;
  // x = 99 is the last column of the first item. Rows 0 to 14 are read; row 15 belongs to the
  // bottom line, checked next.
  const std::vector<COLORREF> separator = Shown(header.m_hWnd, RECT{99, 0, 100, 15});
  EXPECT_EQ(std::vector<COLORREF>(15, shadow), separator);
  // The line spans the control's full 300 pixels, also beyond x = 200, where the last item ends.
  EXPECT_EQ(std::vector<COLORREF>(300, shadow), Shown(header.m_hWnd, RECT{0, 15, 300, 16}));
  // A header lower than 18 pixels draws the up arrow 10 pixels high in the strip at its top.
  const RECT strip{30, 0, 70, 5};
  // The expected picture repeats the painting order: the gradient over the whole header height,
  // then the glyph on top. The strip lies around x = 50, the middle of the first item.
  EXPECT_EQ(Drawn(header.m_hWnd, strip,
                  [&](HDC dc) {
                    DrawGlossyGradient(dc, RECT{0, 0, 300, 16}, Scheme().clrFace);
                    DrawMarlettGlyph(dc, RECT{0, 0, 100, 5}, L't', 10, Scheme().clrButtonText, FALSE);
                  }),
            Shown(header.m_hWnd, strip));
  // The same strip moved 100 pixels to the right, around the middle of the second item, must show
  // the bare gradient.
  EXPECT_EQ(Drawn(header.m_hWnd, RECT{130, 0, 170, 5},
                  [&](HDC dc) {
                    DrawGlossyGradient(dc, RECT{0, 0, 300, 16}, Scheme().clrFace);
                  }),
            Shown(header.m_hWnd, RECT{130, 0, 170, 5}))
      << "no arrow on an unsorted item";
  header.DestroyWindow();
}

TEST_P(ThemeBarsTest, StatusBarPanesLayOutFromTheRight) {
  CThemeStatusBar bar;
  ASSERT_TRUE(bar.Create(&parent_));
  bar.MoveWindow(0, 200, 500, 22);
  const UINT panes[] = {0, 0, 0};
  ASSERT_TRUE(bar.SetIndicators(panes, 3));
  // Widths are taken off the right end of the 500 pixels: pane 2 starts near 500 - 100 = 400 and
  // pane 1 near 400 - 120 = 280. Pane 0 has width 0 and gets what is left from x = 5. The
  // rectangles read below keep two pixels clear of these edges.
  bar.SetPaneInfo(0, 0, 0, 0);
  bar.SetPaneInfo(1, 0, SBPS_DISABLED, 120);
  bar.SetPaneInfo(2, 0, 0, 100);
  bar.SetPaneText(0, L"<b>24 photos</b>");
  bar.SetPaneText(1, L"hidden pane");
  bar.SetPaneText(2, L"1920 x 1080");
  const COLORREF text = Scheme().clrButtonText;
  // Half the usual tolerance makes the match stricter, which matters for the checks that expect no
  // text pixels at all.
  const int tolerance = themed_test::kTextTolerance / 2;
  EXPECT_EQ(0, ShownNear(bar.m_hWnd, RECT{0, 3, 5, 19}, text, tolerance)) << "the free pane starts at x = 5";
  EXPECT_GT(ShownNear(bar.m_hWnd, RECT{5, 3, 60, 19}, text, tolerance), 0);
  EXPECT_EQ(0, ShownNear(bar.m_hWnd, RECT{282, 3, 398, 19}, text, tolerance)) << "a disabled pane shows no text";
  EXPECT_GT(ShownNear(bar.m_hWnd, RECT{402, 3, 498, 19}, text, tolerance), 0);

  const RECT top{10, 0, 490, 1};
  // Row 0 between x = 10 and 489 leaves out the corners. The frame is drawn after the gradient, so
  // its edge is what this row ends up showing.
  EXPECT_EQ(Shown(bar.m_hWnd, top), Drawn(bar.m_hWnd, top, [&](HDC dc) {
              GradientFillVFromColor(dc, RECT{0, 0, 500, 22}, Scheme().clrFace, Scheme().nBarGradient);
              Draw3DFrame(dc, RECT{0, 0, 500, 22}, Scheme().clrHighlight, Scheme().clrShadow);
            }));
  // With the grip on, the bar has a shadow line at the top and the plain face colour below it, in
  // place of the gradient and the 3D frame.
  bar.gripStyle = 1;
  EXPECT_EQ(std::vector<COLORREF>(480, Scheme().clrShadow), Shown(bar.m_hWnd, top));
  EXPECT_EQ(std::vector<COLORREF>(480, Scheme().clrFace), Shown(bar.m_hWnd, RECT{10, 2, 490, 3}));
  const RECT corner{484, 6, 500, 22};
  Canvas grip(500, 22);
  FillSolidRect(grip.dc(), RECT{0, 0, 501, 23}, Scheme().clrFace);
  theThemeManager.DrawSizeGrip(POINT{499, 21}, grip.dc(), TRUE);
  const std::vector<COLORREF> shown = Shown(bar.m_hWnd, corner), expected = grip.Pixels(corner);
  int same = 0;
  // Matching pixels count only where the expected picture differs from the face colour; otherwise
  // an empty corner would pass on its background alone.
  for (size_t i = 0; i < shown.size(); ++i) same += shown[i] == expected[i] && expected[i] != Scheme().clrFace;
  EXPECT_GT(same, 10) << "the size grip in the corner";
  bar.DestroyWindow();
}

TEST_P(ThemeBarsTest, ProgressBarFillsTheShareOfItsRange) {
  CThemeProgressCtrl progress;
  ASSERT_TRUE(progress.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 202, 12}, &parent_, 4));
  struct Case {
    int lower, upper, position, right;
  };
  // The control is 202 wide, and one frame column on either side leaves 200 to fill. For the range
  // 100 to 300 at position 200 the share is (200 - 100) / (300 - 100), one half, so the right edge
  // is 100. The empty range 0 to 0 must give 0 and not divide by zero.
  for (const Case c : {Case{0, 100, 0, 0}, Case{0, 100, 100, 200}, Case{0, 100, 50, 100}, Case{100, 300, 200, 100},
                       Case{0, 0, 0, 0}}) {
    progress.SetRange32(c.lower, c.upper);
    progress.SetPos(c.position);
    EXPECT_EQ(c.right, progress.FilledRight()) << c.lower << ".." << c.upper << " at " << c.position;
    // A single row at mid-height, without the two frame columns; row[0] is x = 1.
    const std::vector<COLORREF> row = Shown(progress.m_hWnd, RECT{1, 6, 201, 7});
    int filled = 0;
    while (filled < 200 && row[filled] != Scheme().clrFace) ++filled;
    // A right edge of 100 means x = 1 to 99 are filled, which is 99 pixels. At position 0 the
    // subtraction would give -1, hence the lower bound of 0.
    EXPECT_EQ(std::max(c.right - 1, 0), filled) << "the bar runs from x = 1 to its right edge";
  }
  // The frame's left column is in the shadow colour and its right column in the highlight, which
  // makes the bar look sunken.
  EXPECT_EQ(Scheme().clrShadow, Shown(progress.m_hWnd, RECT{0, 6, 1, 7})[0]);
  EXPECT_EQ(Scheme().clrHighlight, Shown(progress.m_hWnd, RECT{201, 6, 202, 7})[0]);
  progress.DestroyWindow();
}

INSTANTIATE_TEST_SUITE_P(Schemes, ThemeBarsTest, testing::Values(0, 3));

}  // namespace
