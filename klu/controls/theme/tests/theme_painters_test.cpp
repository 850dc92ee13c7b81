// SPDX-License-Identifier: GPL-3.0-or-later
// The part painters of the look object, drawn into memory canvases on the headless host.
#include <gtest/gtest.h>

#include "klu/controls/theme/theme_manager.h"
#include "klu/utils/gdi_drawing.h"
#include "klu/utils/tests/canvas.h"
#include "platform/ui/frame_control.h"
#include "platform/ui/host_null.h"
#include "platform/ui/user.h"

namespace {

using klu_test::Canvas;

class Painters : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(theThemeManager.Initialize(3, 0, 100, 0)) << "the icon archive beside the test program";
  }
  void TearDown() override {
    theThemeManager.SetScheme(3);
    theThemeManager.SetToolBarBackground(0);
    theThemeManager.Release();
  }
  static const ColorScheme& Scheme(int n) { return *theThemeManager.GetColorSchemeByIndex(n); }
  // A canvas painted black, so that a blended face shows its premultiplied colour.
  static void Blacken(Canvas& canvas, int w, int h) { FillSolidRect(canvas.dc(), RECT{0, 0, w + 1, h + 1}, 0); }
  static bool Same(const Canvas& a, const Canvas& b, int w, int h) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (a.At(x, y) != b.At(x, y)) return false;
    return true;
  }
  static bool Untouched(const Canvas& c, int w, int h) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (c.At(x, y) != RGB(255, 255, 255)) return false;
    return true;
  }

  kp::ui::null_host::Scope host_;
};

TEST_F(Painters, FacesDrawNothingForEmptyRectanglesAndIdleListStates) {
  struct Case {
    RECT rect;
    int shape, state;
  };
  const Case cases[] = {{{4, 4, 4, 20}, 0, 2}, {{4, 4, 20, 4}, 3, 1}, {{0, 0, 20, 20}, 4, 1}, {{0, 0, 20, 20}, 4, 4}};
  for (const Case& c : cases) {
    Canvas canvas(24, 24);
    theThemeManager.DrawSchemeButtonFace(canvas.dc(), c.rect, c.shape, c.state, TRUE);
    EXPECT_TRUE(Untouched(canvas, 24, 24)) << "shape " << c.shape << " state " << c.state;
  }
}

TEST_F(Painters, ListFacesOfHotAndSelectedStatesDifferByThirtyLevels) {
  // On black the face's middle row shows the selection colour times the opacity level.
  const COLORREF selection = Scheme(3).clrSelection;
  for (const int state : {3, 6}) {
    Canvas canvas(20, 21);
    Blacken(canvas, 20, 21);
    theThemeManager.DrawSchemeButtonFace(canvas.dc(), RECT{0, 0, 20, 21}, 4, state, TRUE);
    const int level = Scheme(3).nListSelectAlpha + (state == 6 ? 30 : 0);
    EXPECT_EQ(canvas.At(10, 10), RGB(GetRValue(selection) * level / 255, GetGValue(selection) * level / 255,
                                     GetBValue(selection) * level / 255))
        << "state " << state;
  }
}

TEST_F(Painters, SplitButtonHalvesShareOneBorderWithSquareInnerCorners) {
  Canvas canvas(40, 21);
  Blacken(canvas, 40, 21);
  theThemeManager.DrawSchemeButtonFace(canvas.dc(), RECT{0, 0, 20, 21}, 1, 2, TRUE);
  theThemeManager.DrawSchemeButtonFace(canvas.dc(), RECT{20, 0, 40, 21}, 2, 2, TRUE);
  const COLORREF edge = canvas.At(10, 0), inside = canvas.At(10, 10);
  EXPECT_NE(edge, inside);
  EXPECT_EQ(canvas.At(19, 10), edge) << "the left half's right edge is the shared border";
  EXPECT_EQ(canvas.At(20, 10), inside) << "the right half draws no left edge";
  EXPECT_EQ(canvas.At(19, 0), edge) << "inner corners stay square";
  EXPECT_EQ(canvas.At(20, 0), edge);
  EXPECT_NE(canvas.At(0, 0), edge) << "outer corners are rounded";
  EXPECT_NE(canvas.At(39, 20), edge);
}

TEST_F(Painters, ToolButtonsShowOnlyHotPressedAndCheckedFaces) {
  const RECT rect{2, 2, 22, 22};
  Canvas idle(24, 24), checked(24, 24), pressed(24, 24);
  theThemeManager.DrawToolButton(idle.dc(), nullptr, rect, 1, FALSE, TRUE);
  EXPECT_TRUE(Untouched(idle, 24, 24));
  theThemeManager.DrawToolButton(checked.dc(), nullptr, rect, 1, TRUE, TRUE);
  theThemeManager.DrawSchemeButtonFace(pressed.dc(), rect, 0, 3, TRUE);
  EXPECT_FALSE(Untouched(checked, 24, 24));
  EXPECT_TRUE(Same(checked, pressed, 24, 24));
}

TEST_F(Painters, CheckBoxStatesMapToTheFrameControlLooks) {
  struct Case {
    int state;
    UINT flags;
  };
  const Case cases[] = {{1, DFCS_BUTTONCHECK},
                        {4, DFCS_BUTTONCHECK | DFCS_INACTIVE},
                        {6, DFCS_BUTTONCHECK | DFCS_CHECKED},
                        {7, DFCS_BUTTONCHECK | DFCS_CHECKED},
                        {10, DFCS_BUTTON3STATE | DFCS_CHECKED},
                        {11, DFCS_BUTTON3STATE | DFCS_CHECKED},
                        {12, DFCS_BUTTON3STATE | DFCS_CHECKED | DFCS_INACTIVE}};
  for (const Case& c : cases) {
    Canvas painted(16, 16), expected(16, 16);
    theThemeManager.DrawCheckBox(painted.dc(), nullptr, RECT{1, 1, 14, 14}, c.state);
    RECT box{1, 1, 14, 14};
    DrawFrameControl(expected.dc(), &box, DFC_BUTTON, c.flags);
    EXPECT_TRUE(Same(painted, expected, 16, 16)) << "state " << c.state;
  }
  Canvas checked(16, 16), mixed(16, 16);
  theThemeManager.DrawCheckBox(checked.dc(), nullptr, RECT{1, 1, 14, 14}, 6);
  theThemeManager.DrawCheckBox(mixed.dc(), nullptr, RECT{1, 1, 14, 14}, 10);
  EXPECT_FALSE(Same(checked, mixed, 16, 16));
}

TEST_F(Painters, PanelCheckBoxesTakeTheDarkVariant) {
  struct Case {
    int scheme, state;
    COLORREF fill, bottomRight;
  };
  const ColorScheme& dark = Scheme(3);
  const ColorScheme& light = Scheme(1);
  const Case cases[] = {{3, 1, dark.clrWindow, dark.clrLight},
                        {3, 4, dark.clrFace, dark.clrLight},
                        {1, 1, light.clrFace, light.clrHighlight}};
  for (const Case& c : cases) {
    theThemeManager.SetScheme(c.scheme);
    Canvas canvas(20, 20);
    theThemeManager.DrawPanelCheckBox(canvas.dc(), nullptr, RECT{0, 0, 16, 16}, c.state, TRUE);
    EXPECT_EQ(canvas.At(3, 3), c.fill) << "scheme " << c.scheme << " state " << c.state;
    EXPECT_EQ(canvas.At(15, 8), c.bottomRight) << "scheme " << c.scheme << " state " << c.state;
  }
  // The mark of an enabled box in the dark scheme is the window text darkened by 30.
  theThemeManager.SetScheme(3);
  Canvas canvas(20, 20);
  theThemeManager.DrawPanelCheckBox(canvas.dc(), nullptr, RECT{0, 0, 16, 16}, 5, TRUE);
  EXPECT_NE(canvas.BoxOf(OffsetColor(dark.clrWindowText, -30)).right, -1);
  EXPECT_EQ(canvas.BoxOf(dark.clrWindowText).right, -1);
}

TEST_F(Painters, ScrollThumbsShowAGripFromTwentyFivePixels) {
  const RECT kGrip{3, 20 + 7, 14, 20 + 7 + 11};
  for (const int length : {24, 25}) {
    const RECT thumb{0, 20, 17, 20 + length};
    RECT grip{};
    const BOOL has = theThemeManager.GetScrollThumbGripRect(nullptr, nullptr, TRUE, thumb, &grip, TRUE);
    EXPECT_EQ(has, length >= 25);
    if (has) {
      EXPECT_TRUE(EqualRect(&grip, &kGrip)) << "11 x 11 centred, halves rounded up";
    }
    Canvas canvas(17, 100);
    ScrollBarPaintInfo info{};
    info.dc = canvas.dc();
    info.vertical = TRUE;
    info.firstArrow = {0, 0, 17, 17};
    info.secondArrow = {0, 83, 17, 100};
    info.thumb = thumb;
    info.active = TRUE;
    theThemeManager.DrawScrollBar(info, TRUE);
    // The grip's first line: a frame whose top is in the highlight colour.
    const COLORREF centre = canvas.At(8, kGrip.top);
    EXPECT_EQ(centre == Scheme(3).clrHighlight, length >= 25)
        << length;
  }
}

TEST_F(Painters, AnInactiveScrollBarShowsOnlyItsBackground) {
  Canvas active(17, 100), inactive(17, 100);
  ScrollBarPaintInfo info{};
  info.vertical = TRUE;
  info.firstArrow = {0, 0, 17, 17};
  info.secondArrow = {0, 83, 17, 100};
  info.thumb = {0, 30, 17, 60};
  for (Canvas* canvas : {&active, &inactive}) {
    info.dc = canvas->dc();
    info.active = canvas == &active;
    theThemeManager.DrawScrollBar(info, TRUE);
  }
  // Across the bar the background runs from the window colour less 5 to plus 5; along it, it is
  // the same on every row.
  for (const int y : {2, 8, 45, 90}) EXPECT_EQ(inactive.At(8, y), inactive.At(8, 70)) << y;
  EXPECT_NE(active.At(8, 8), inactive.At(8, 8)) << "an active bar draws its arrows";
}

TEST_F(Painters, RebarGrippersDrawDotsUnlessTheClassicSchemeWithPlainBackground) {
  struct Case {
    int scheme, background;
    bool dots;
  };
  const Case cases[] = {{0, 1, true}, {3, 0, true}, {0, 0, false}};
  for (const Case& c : cases) {
    const ColorScheme& s = Scheme(c.scheme);
    Canvas canvas(10, 30);
    theThemeManager.DrawRebarGripperImpl(canvas.dc(), nullptr, RECT{0, 0, 10, 29}, c.scheme, c.background);
    if (c.dots) {
      for (const int y : {3, 7, 19}) {
        EXPECT_EQ(canvas.At(1, y), s.clrHighlight) << y;
        EXPECT_EQ(canvas.At(2, y + 1), s.clrShadow) << y;
        EXPECT_EQ(canvas.At(5, y + 1), s.clrShadow) << y;
        EXPECT_EQ(canvas.At(3, y), RGB(255, 255, 255)) << "squares of 2 x 2";
      }
      EXPECT_EQ(canvas.At(1, 23), s.clrHighlight);
      EXPECT_EQ(canvas.At(1, 27), RGB(255, 255, 255)) << "rows start above the bottom less 2";
    } else {
      EXPECT_EQ(canvas.At(1, 2), s.clrHighlight);
      EXPECT_EQ(canvas.At(3, 10), s.clrShadow);
      EXPECT_EQ(canvas.At(2, 27), s.clrShadow) << "the bar's bottom line lies on its bottom coordinate";
    }
  }
  theThemeManager.SetToolBarBackground(1);
  Canvas canvas(10, 30);
  theThemeManager.DrawRebarGripper(canvas.dc(), nullptr, RECT{0, 0, 10, 30}, FALSE);
  EXPECT_EQ(canvas.At(1, 3), Scheme(0).clrHighlight) << "background mode 1 gives dots under scheme 0 too";
  EXPECT_EQ(theThemeManager.GetRebarGripperWidth(nullptr, nullptr, TRUE), 6);
}

TEST_F(Painters, ToolSeparatorsAreEtchedLinePairsInTheMiddle) {
  const ColorScheme& s = Scheme(3);
  Canvas horizontal(9, 20), vertical(20, 9);
  theThemeManager.DrawToolSeparator(horizontal.dc(), nullptr, RECT{0, 0, 9, 20}, TRUE, TRUE);
  EXPECT_EQ(horizontal.At(4, 2), s.clrShadow);
  EXPECT_EQ(horizontal.At(5, 17), s.clrHighlight);
  EXPECT_EQ(horizontal.At(5, 1), RGB(255, 255, 255));
  theThemeManager.DrawToolSeparator(vertical.dc(), nullptr, RECT{0, 0, 20, 9}, FALSE, TRUE);
  EXPECT_EQ(vertical.At(2, 3), s.clrShadow);
  EXPECT_EQ(vertical.At(17, 4), s.clrHighlight);
  EXPECT_EQ(vertical.At(1, 4), RGB(255, 255, 255));
}

TEST_F(Painters, DropDownButtonsDrawTheirFaceTextAndArrow) {
  Canvas empty(60, 24);
  theThemeManager.DrawDropDownButton(empty.dc(), RECT{10, 5, 10, 20}, L"Sort", 2, TRUE);
  EXPECT_TRUE(Untouched(empty, 60, 24));
  Canvas idle(60, 24), hot(60, 24);
  theThemeManager.DrawDropDownButton(idle.dc(), RECT{0, 0, 60, 24}, L"Sort", 1, TRUE);
  theThemeManager.DrawDropDownButton(hot.dc(), RECT{0, 0, 60, 24}, L"Sort", 2, TRUE);
  const COLORREF text = Scheme(3).clrMenuText;
  const RECT arrow = idle.BoxOf(text);
  EXPECT_GE(arrow.right, 60 - 24) << "the arrow sits in the square at the right end";
  EXPECT_GE(arrow.left, theThemeManager.GetMenuMetric(6)) << "the text starts after the left margin";
  EXPECT_EQ(idle.At(2, 2), RGB(255, 255, 255)) << "state 1 has no face";
  EXPECT_NE(hot.At(2, 12), RGB(255, 255, 255)) << "state 2 has the hot face";
  const RECT content = CThemeManager::GetToolbarButtonContentRect(nullptr, nullptr, RECT{0, 0, 20, 20}, 1);
  const RECT inner{1, 1, 19, 19};
  EXPECT_TRUE(EqualRect(&content, &inner));
}

}  // namespace
