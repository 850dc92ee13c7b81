// SPDX-License-Identifier: GPL-3.0-or-later
// The overlaps view on the headless host over three frames nona renders from one scene, merged:
// the horizon starts level at the middle row plus the stored offset; dragging the right end up
// tilts it by the arctangent of the rise over half the zoomed width, dragging the line moves
// it, and each release stores the horizon and stitches again; an end grabs from 8 pixels but
// not 9, and only the right one has a cursor of its own; each neighbour pair's overlap is
// outlined in red inside both photos while the overlaps are shown; a click in an overlap opens
// the manual correction, whose Cancel leaves the pair and the panorama as they were.
#include "klu/wizards/panorama_wizard/overlaps_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "klu/tests/control_pixels.h"
#include "klu/utils/language_cursor.h"
#include "klu/wizards/panorama_wizard/manual_correct_dialog.h"
#include "klu/wizards/panorama_wizard/tests/nona_frames_view_fixture.h"
#include "platform/ui/cursor.h"
#include "platform/ui/keys.h"

namespace {

using namespace panorama_view_test;

LPARAM At(POINT p) { return MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)); }

class OverlapsViewTest : public NonaFramesViewFixture<COverlaps> {
 protected:
  void SetUp() override {
    NonaFramesViewFixture::SetUp();
    if (IsSkipped()) return;
    ASSERT_EQ(1, view_.Stitch(0));
    project_.viewScale = 0.25f;
    view_.displayFlags = kPanoramaShowResult;
    view_.UpdateScrollBars();
    view_.LoadHorizon();
  }
  void Press(POINT p) { SendMessageW(view_.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, At(p)); }
  void MoveTo(POINT p) { SendMessageW(view_.m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, At(p)); }
  void Release(POINT p) { SendMessageW(view_.m_hWnd, WM_LBUTTONUP, 0, At(p)); }
  int MiddleRowY() const {
    return view_.GetCenterOffsetY() + view_.margin - view_.scrollY +
           static_cast<int>((project_.resultHeight * 0.5 + view_.horizonOffset) * project_.viewScale);
  }
};

TEST_F(OverlapsViewTest, DraggingTheRightEndTiltsTheHorizonAndStitchesAgain) {
  POINT left{}, right{};
  view_.GetHorizonEnds(&left, &right);
  EXPECT_EQ(MiddleRowY(), left.y);
  EXPECT_EQ(MiddleRowY(), right.y);
  const int heightBefore = project_.resultHeight;
  Press(right);
  MoveTo(POINT{right.x, right.y - 50});
  const int half = static_cast<int>(project_.resultWidth * project_.viewScale * 0.5);
  const double expected = std::atan(-50.0 / half) * 180 / std::numbers::pi;
  EXPECT_NEAR(expected, view_.horizonAngle, 1e-9);
  EXPECT_EQ(1, view_.draggedEnd);
  Release(POINT{right.x, right.y - 50});
  EXPECT_EQ(-1, view_.draggedEnd);
  EXPECT_NEAR(expected, project_.centerRoll, 1e-9);
  EXPECT_NE(heightBefore, project_.resultHeight);  // stitched again with the photos rolled
}

TEST_F(OverlapsViewTest, DraggingTheLineMovesTheHorizon) {
  POINT left{}, right{};
  view_.GetHorizonEnds(&left, &right);
  const POINT middle{(left.x + right.x) / 2, left.y};
  // The stitch may leave the horizon shifted already: the drag moves it from there.
  const double before = view_.horizonOffset;
  Press(middle);
  EXPECT_EQ(1, view_.draggingLine);
  MoveTo(POINT{middle.x, middle.y + 10});
  EXPECT_NEAR(before + 10 / project_.viewScale, view_.horizonOffset, 1 / project_.viewScale);
  Release(POINT{middle.x, middle.y + 10});
  EXPECT_EQ(0, view_.draggingLine);
  EXPECT_EQ(project_.centerShift, view_.horizonOffset);
}

TEST_F(OverlapsViewTest, AnEndGrabsFromEightPixelsButNotNineAndOnlyTheRightHasItsCursor) {
  POINT ends[2];
  view_.GetHorizonEnds(&ends[0], &ends[1]);
  for (int end = 0; end < 2; ++end) {
    EXPECT_EQ(end, view_.HitEnd(POINT{ends[end].x + 8, ends[end].y - 8})) << end;
    EXPECT_EQ(-1, view_.HitEnd(POINT{ends[end].x + 9, ends[end].y})) << end;
    EXPECT_EQ(-1, view_.HitEnd(POINT{ends[end].x, ends[end].y + 9})) << end;
  }
  const auto cursorAt = [&](POINT client) {
    POINT screen = client;
    ClientToScreen(view_.m_hWnd, &screen);
    SetCursorPos(screen.x, screen.y);
    SetCursor(nullptr);
    SendMessageW(view_.m_hWnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(view_.m_hWnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    return GetCursor();
  };
  EXPECT_EQ(LoadLanguageCursor(kHorizonEndCursor, IDC_SIZEALL), cursorAt(ends[1]));
  EXPECT_EQ(view_.sizingCursor, cursorAt(ends[0]));  // the line's cursor, not the end's
}

TEST_F(OverlapsViewTest, EachPairsOverlapIsOutlinedInRedWhileShown) {
  const auto edgePixel = [&](const RECT& rect) {
    const int y = (rect.top + rect.bottom) / 2;
    return control_pixels::PrintedPixels(view_.m_hWnd, RECT{rect.left, y, rect.left + 1, y + 1})[0];
  };
  std::vector<RECT> rects;
  for (int i = 1; i < 3; ++i) {
    SCOPED_TRACE(i);
    RECT rect{};
    ASSERT_TRUE(view_.GetOverlapRect(i, &rect));
    const sPanoramaImage& a = project_.images[i - 1];
    const sPanoramaImage& b = project_.images[i];
    const double z = project_.viewScale;
    const int ox = view_.GetCenterOffsetX() + view_.margin - view_.scrollX;
    // Inside the part both photos cover, and about a sixth of a photo wide.
    EXPECT_GE(rect.left, ox + static_cast<int>(b.left * z) - 1);
    EXPECT_LE(rect.right, ox + static_cast<int>((a.left + a.projWidth) * z) + 1);
    EXPECT_NEAR(b.projWidth * z / 6, rect.right - rect.left, 2);
    EXPECT_EQ(RGB(255, 0, 0), edgePixel(rect));
    rects.push_back(rect);
  }
  view_.ShowOverlaps(0, TRUE);
  for (const RECT& rect : rects) EXPECT_NE(RGB(255, 0, 0), edgePixel(rect));
}

TEST_F(OverlapsViewTest, CancellingTheCorrectionOfAnOverlapKeepsThePairAndThePanorama) {
  RECT rect{};
  ASSERT_TRUE(view_.GetOverlapRect(1, &rect));
  const HIMAGE before = project_.hResult;
  const int points = project_.images[0].nextPointCount;
  const float firstX = project_.images[0].nextPoints[0][0];
  bool opened = false;
  kp::ui::null_host::WhenIdle([&] {
    const HWND dialog = GetActiveWindow();
    opened = GetDlgItem(dialog, CManualCorrect::kSnapCheck) != nullptr;
    PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  const POINT inside{(rect.left + rect.right) / 2, rect.top + 4};  // clear of the horizon line
  ASSERT_FALSE(view_.HitLine(inside));
  Press(inside);
  Release(inside);
  EXPECT_TRUE(opened);
  EXPECT_EQ(before, project_.hResult);
  EXPECT_EQ(points, project_.images[0].nextPointCount);
  EXPECT_EQ(firstX, project_.images[0].nextPoints[0][0]);
}

}  // namespace
