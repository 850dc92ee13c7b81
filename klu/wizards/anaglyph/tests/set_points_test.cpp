// SPDX-License-Identifier: GPL-3.0-or-later
// The point views of the anaglyph wizard on the headless host, driven by mouse and scroll
// messages: where a click adds a point, the limit of points, markers pressed, captured and
// dragged within the picture, deleting and the marker colours, zoom limits, the notifications
// to the owner; and the pair of views, which finds the partner of a point set by hand in the
// other photo (or puts it at (6, 6)), finds pairs automatically and stores them in the record.
#include "klu/wizards/anaglyph/set_points.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "klu/dialogs/preferences/tests/shell_dialog_test.h"
#include "klu/tests/control_pixels.h"
#include "klu/wizards/panorama/tests/fine_detail.h"
#include "klu/wizards/panorama_wizard/tests/panorama_view_fixture.h"
#include "platform/ui/message_log.h"
#include "platform/ui/scroll.h"

namespace {

using panorama_view_test::AnswerNextBox;
using panorama_view_test::Filled;

// A preview of fine detail whose pixel (x, y) shows the scene's (x - shiftX, y - shiftY): a
// detail of the unshifted picture at (X, Y) lies at (X + shiftX, Y + shiftY) here.
HIMAGE Detail(int w, int h, int shiftX = 0, int shiftY = 0) {
  const HIMAGE image = KIMCreateImage(w, h, 24);
  for (int y = 0; y < h; ++y) {
    BYTE* row = KIMGetBits(image) + static_cast<size_t>(h - 1 - y) * KIMGetScanBytes(image);
    for (int x = 0; x < w; ++x) {
      const BYTE v = static_cast<BYTE>(FineDetail(x - shiftX, y - shiftY));
      row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = v;
    }
  }
  return image;
}

// An owner with two placeholders of 420 x 330 side by side: a view there shows a 400 x 300
// preview at zoom 1 without scroll bars.
class SetPointsTest : public ShellDialogTest {
 protected:
  SetPointsTest() : ShellDialogTest("Software\\KelvoSetPointsTest") {}
  void SetUp() override {
    ShellDialogTest::SetUp();
    owner_ = CreateWindowExW(0, log_.ClassName().c_str(), nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 900, 400, nullptr,
                             nullptr, nullptr, nullptr);
    parent_.Attach(owner_);
    leftPlace_ = CreateWindowExW(0, L"Static", L"", WS_CHILD, 10, 10, 420, 330, owner_, nullptr, nullptr, nullptr);
    rightPlace_ = CreateWindowExW(0, L"Static", L"", WS_CHILD, 440, 10, 420, 330, owner_, nullptr, nullptr, nullptr);
    record_.Init();
    pair_.data = &record_;
    log_.SetHandler([this](HWND, UINT message, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
      if (!forward_) return std::nullopt;
      if (message == kSetPointsAdded) pair_.OnPointAdded(static_cast<int>(wParam), static_cast<int>(lParam));
      if (message == kSetPointsSelected) pair_.OnPointSelected(static_cast<int>(wParam));
      return std::nullopt;
    });
    ASSERT_TRUE(pair_.Create(&parent_, leftPlace_, rightPlace_));
  }
  void TearDown() override {
    pair_.left.DestroyWindow();
    pair_.right.DestroyWindow();
    parent_.Detach();
    DestroyWindow(owner_);
    for (HIMAGE image : images_) KIMDeleteImage(image);
    ShellDialogTest::TearDown();
  }
  HIMAGE Keep(HIMAGE image) {
    images_.push_back(image);
    return image;
  }
  // Both views over the pictures at zoom 1, previews and working copies alike.
  void Show(HIMAGE left, HIMAGE right) {
    pair_.SetImages(left, left, right, right);
    pair_.left.zoom = pair_.right.zoom = 1.0f;
    pair_.left.fitMode = pair_.right.fitMode = 0;
    pair_.left.UpdateScrollBars();
    pair_.right.UpdateScrollBars();
  }
  void ShowPlain() {
    const HIMAGE picture = Keep(Filled(400, 300, 90, 90, 90));
    Show(picture, picture);
  }
  // The client position of a preview pixel.
  static POINT At(const CSetPointsImage& view, float x, float y) {
    const POINT origin = view.PictureFromWindow({0, 0});
    return {static_cast<int>(std::lround(x * view.zoom)) - origin.x, static_cast<int>(std::lround(y * view.zoom)) - origin.y};
  }
  static void Press(CSetPointsImage& view, POINT p) {
    ::SendMessageW(view.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
  }
  static void Click(CSetPointsImage& view, float x, float y) {
    const POINT p = At(view, x, y);
    Press(view, p);
    ::SendMessageW(view.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
  }
  std::vector<kp::ui::null_host::LoggedMessage> Sent(UINT message) const {
    std::vector<kp::ui::null_host::LoggedMessage> out;
    for (const auto& entry : log_.Entries())
      if (entry.message == message) out.push_back(entry);
    return out;
  }

  kp::ui::null_host::MessageLog log_{L"SetPointsOwner"};
  HWND owner_ = nullptr, leftPlace_ = nullptr, rightPlace_ = nullptr;
  CWnd parent_;
  AnaglyphData record_{};
  CSetPoints pair_;
  bool forward_ = false;
  std::vector<HIMAGE> images_;
};

// At zoom 1 the marker's inner square spans +-4: a point needs 6 pixels to the edges, and one
// more at the left.
TEST_F(SetPointsTest, AClickAddsAPointOnlyWhereItsMarkerFitsInside) {
  ShowPlain();
  CSetPointsImage& view = pair_.left;
  ASSERT_EQ(view.MarkerHalf(), 4);
  const struct {
    int x, y;
    bool adds;
  } cases[] = {{7, 150, true},  {6, 150, false},   {200, 6, true},  {200, 5, false},
               {394, 150, true}, {395, 150, false}, {200, 294, true}, {200, 295, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    view.ClearPoints();
    log_.Clear();
    Click(view, static_cast<float>(c.x), static_cast<float>(c.y));
    ASSERT_EQ(view.pointCount, c.adds ? 1 : 0);
    const auto added = Sent(kSetPointsAdded);
    ASSERT_EQ(added.size(), c.adds ? 1u : 0u);
    if (!c.adds) continue;
    EXPECT_EQ(view.points[0][0], c.x);
    EXPECT_EQ(view.points[0][1], c.y);
    EXPECT_EQ(added[0].wParam, static_cast<WPARAM>(c.x));
    EXPECT_EQ(added[0].lParam, c.y);
  }
}

TEST_F(SetPointsTest, AClickBeyondTheLimitShowsTheMessageAndAddsNothing) {
  ShowPlain();
  CSetPointsImage& view = pair_.left;
  for (int i = 0; i < 12; ++i) Click(view, 20.0f + 25 * i, 100);
  ASSERT_EQ(view.pointCount, 12);
  std::wstring text;
  AnswerNextBox(&text);
  Click(view, 50, 200);
  EXPECT_EQ(view.pointCount, 12);
  EXPECT_EQ(text, LoadText(kSetPointsLimitText));
  view.maxPoints = 100;
  Click(view, 50, 200);
  EXPECT_EQ(view.pointCount, 13);
}

// A press on a marker tells the owner, captures the mouse and drags the point, which stays 6
// pixels inside the picture; the owner hears nothing of the moves.
TEST_F(SetPointsTest, AMarkerIsPressedCapturedAndDraggedWithinThePicture) {
  ShowPlain();
  CSetPointsImage& view = pair_.left;
  const float kept[2][2] = {{100, 100}, {200, 150}};
  view.SetPoints(kept, 2);
  log_.Clear();
  const POINT pressed = At(view, 202, 148);  // within the second marker, off its centre
  Press(view, pressed);
  const auto selected = Sent(kSetPointsSelected);
  ASSERT_EQ(selected.size(), 1u);
  EXPECT_EQ(selected[0].wParam, 1u);
  EXPECT_EQ(::GetCapture(), view.m_hWnd);
  EXPECT_EQ(view.dragIndex, 1);
  EXPECT_EQ(view.dragOffsetX, 2);
  EXPECT_EQ(view.dragOffsetY, -2);

  ::SendMessageW(view.m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(pressed.x + 30, pressed.y - 10));
  EXPECT_EQ(view.points[1][0], 230);
  EXPECT_EQ(view.points[1][1], 140);
  const POINT corner = At(view, -50, 500);
  ::SendMessageW(view.m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(corner.x, corner.y));
  EXPECT_EQ(view.points[1][0], 6);
  EXPECT_EQ(view.points[1][1], 294);
  ::SendMessageW(view.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(corner.x, corner.y));
  EXPECT_EQ(::GetCapture(), nullptr);
  EXPECT_EQ(view.dragIndex, -1);
  EXPECT_EQ(view.pointCount, 2);
  EXPECT_TRUE(Sent(kSetPointsAdded).empty());
  EXPECT_EQ(Sent(kSetPointsSelected).size(), 1u);
  EXPECT_EQ(view.HitTest(At(view, 100 + 5, 100)), 0);  // the frame, one pixel outside the square
  EXPECT_EQ(view.HitTest(At(view, 100 + 6, 100)), -1);
}

TEST_F(SetPointsTest, DeletingTheSelectedPointRenumbersTheRest) {
  ShowPlain();
  CSetPointsImage& view = pair_.left;
  const float kept[5][2] = {{10, 10}, {20, 20}, {30, 30}, {40, 40}, {50, 50}};
  view.SetPoints(kept, 5);
  view.DeleteSelected();  // nothing selected
  EXPECT_EQ(view.pointCount, 5);
  view.SelectPoint(3);
  view.DeleteSelected();
  ASSERT_EQ(view.pointCount, 4);
  EXPECT_EQ(view.selected, -1);
  const float expected[4] = {10, 20, 30, 50};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(view.points[i][0], expected[i]) << i;
}

// Each marker is an inner square in its index's colour, twelve colours round, inside a frame in
// the colour's frame colour, red for the selected point.
TEST_F(SetPointsTest, MarkersTakeTheColourOfTheirIndexAndTheSelectedOneARedFrame) {
  ShowPlain();
  CSetPointsImage& view = pair_.left;
  float kept[13][2];
  for (int i = 0; i < 13; ++i) kept[i][0] = 20.0f + 25 * i, kept[i][1] = 100;
  view.SetPoints(kept, 13);
  view.SelectPoint(12);
  const RECT all{0, 0, view.viewWidth, view.viewHeight};
  const std::vector<COLORREF> pixels = control_pixels::PrintedPixels(view.m_hWnd, all);
  const auto at = [&](int index, int dx) {
    const POINT p = view.PointOnWindow(index);
    return pixels[static_cast<size_t>(p.y) * view.viewWidth + p.x + dx];
  };
  const struct {
    int index;
    COLORREF inner, frame;
  } cases[] = {{0, RGB(128, 0, 0), RGB(192, 192, 192)},
               {2, RGB(128, 128, 0), RGB(0, 0, 0)},
               {11, RGB(0, 255, 255), RGB(0, 0, 0)},
               {12, RGB(128, 0, 0), RGB(255, 0, 0)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(at(c.index, -4), c.inner);
    EXPECT_EQ(at(c.index, 4), c.inner);
    EXPECT_EQ(at(c.index, -5), c.frame);
    EXPECT_EQ(at(c.index, 5), c.frame);
    EXPECT_EQ(at(c.index, 0), RGB(90, 90, 90));
  }
}

TEST_F(SetPointsTest, ZoomStepsStopAtTheirLimitsAndTheMarkersGrow) {
  ShowPlain();
  CSetPointsImage& view = pair_.left;
  view.zoom = 0.25f;
  view.ZoomOut();
  EXPECT_EQ(view.zoom, 0.25f);
  view.zoom = 0.3f;
  view.ZoomOut();
  EXPECT_FLOAT_EQ(view.zoom, 0.24f);
  view.zoom = 10.0f;
  view.ZoomIn();
  EXPECT_EQ(view.zoom, 10.0f);
  view.zoom = 1.0f;
  view.ZoomIn();
  EXPECT_EQ(view.zoom, 1.25f);
  EXPECT_EQ(view.fitMode, 0);
  EXPECT_EQ(view.MarkerHalf(), 5);
  view.FitToWindow();
  EXPECT_EQ(view.fitMode, 1);
  EXPECT_FLOAT_EQ(view.zoom, std::min((view.windowWidth - 16) / 400.0f, (view.windowHeight - 16) / 300.0f));
}

// Scrolling tells the owner the new position and the view: WM_USER + 5 down, + 6 across.
TEST_F(SetPointsTest, ScrollingTellsTheOwner) {
  ShowPlain();
  CSetPointsImage& view = pair_.right;
  view.zoom = 2.0f;
  view.UpdateScrollBars();
  log_.Clear();
  ::SendMessageW(view.m_hWnd, WM_VSCROLL, SB_LINEDOWN, 0);
  ::SendMessageW(view.m_hWnd, WM_HSCROLL, SB_PAGEDOWN, 0);
  const auto down = Sent(kSetPointsScrolledY), across = Sent(kSetPointsScrolledX);
  ASSERT_EQ(down.size(), 1u);
  ASSERT_EQ(across.size(), 1u);
  EXPECT_EQ(down[0].wParam, static_cast<WPARAM>(view.viewHeight / 10));
  EXPECT_EQ(across[0].wParam, static_cast<WPARAM>(view.viewWidth));
  EXPECT_EQ(down[0].lParam, reinterpret_cast<LPARAM>(&view));
  EXPECT_EQ(view.scrollY, view.viewHeight / 10);
  EXPECT_EQ(::GetScrollPos(view.m_hWnd, SB_HORZ), view.viewWidth);
}

// The right preview shows the left one's details 7 pixels to the right and 3 up: a point set in
// either view gets its partner where the detail lies in the other, both selected.
TEST_F(SetPointsTest, APointSetByHandGetsItsPartnerInTheOtherView) {
  Show(Keep(Detail(300, 200)), Keep(Detail(300, 200, 7, -3)));
  forward_ = true;
  Click(pair_.left, 100, 80);
  ASSERT_EQ(pair_.right.pointCount, 1);
  EXPECT_EQ(pair_.right.points[0][0], 107);
  EXPECT_EQ(pair_.right.points[0][1], 77);
  Click(pair_.right, 207, 117);
  ASSERT_EQ(pair_.left.pointCount, 2);
  EXPECT_EQ(pair_.left.points[1][0], 200);
  EXPECT_EQ(pair_.left.points[1][1], 120);
  EXPECT_EQ(pair_.left.selected, 1);
  EXPECT_EQ(pair_.right.selected, 1);

  // A marker pressed in one view selects its point in both.
  Press(pair_.right, pair_.right.PointOnWindow(0));
  ::SendMessageW(pair_.right.m_hWnd, WM_LBUTTONUP, 0, 0);
  EXPECT_EQ(pair_.left.selected, 0);
  EXPECT_EQ(pair_.right.selected, 0);
  pair_.DeleteSelected();
  EXPECT_EQ(pair_.left.pointCount, 1);
  EXPECT_EQ(pair_.right.pointCount, 1);
  EXPECT_EQ(pair_.right.points[0][0], 207);
}

// Previews too small for the patch search: the partner goes near the top-left corner.
TEST_F(SetPointsTest, APartnerThatCannotBeFoundIsPutAtSixSix) {
  Show(Keep(Detail(30, 28)), Keep(Detail(30, 28, 2, 0)));
  forward_ = true;
  Click(pair_.left, 15, 14);
  ASSERT_EQ(pair_.left.pointCount, 1);
  ASSERT_EQ(pair_.right.pointCount, 1);
  EXPECT_EQ(pair_.right.points[0][0], 6.0f);
  EXPECT_EQ(pair_.right.points[0][1], 6.0f);
  EXPECT_EQ(pair_.right.selected, 0);
}

// A shift of 120 pixels across is found only by the wide search; the pairs found carry it and
// go into the record, both views with the left one's count.
TEST_F(SetPointsTest, PairsAreFoundAutomaticallyAndStored) {
  const HIMAGE left = Keep(Detail(400, 300)), right = Keep(Detail(400, 300, -120, 4));
  pair_.SetImages(left, left, right, right);
  const float kept[1][2] = {{50, 50}};
  pair_.left.SetPoints(kept, 1);
  pair_.right.SetPoints(kept, 1);
  EXPECT_FALSE(pair_.StorePoints());
  EXPECT_EQ(record_.left.pointCount, 1);

  const HIMAGE flat = Keep(Filled(400, 300, 90, 90, 90));
  pair_.SetImages(flat, flat, flat, flat);
  EXPECT_FALSE(pair_.DetectPoints(TRUE));
  EXPECT_EQ(pair_.left.pointCount, 1);

  pair_.SetImages(left, left, right, right);
  if (pair_.DetectPoints(FALSE)) {
    for (int i = 0; i < pair_.left.pointCount; ++i)
      EXPECT_FALSE(std::abs(pair_.right.points[i][0] - pair_.left.points[i][0] + 120) < 1) << i;
  }
  ASSERT_TRUE(pair_.DetectPoints(TRUE));
  const int count = pair_.left.pointCount;
  ASSERT_GE(count, 2);
  EXPECT_LE(count, 12);
  EXPECT_EQ(pair_.right.pointCount, count);
  for (int i = 0; i < count; ++i) {
    EXPECT_NEAR(pair_.right.points[i][0] - pair_.left.points[i][0], -120, 0.5) << i;
    EXPECT_NEAR(pair_.right.points[i][1] - pair_.left.points[i][1], 4, 0.5) << i;
  }
  EXPECT_TRUE(pair_.StorePoints());
  float stored[kAnaglyphPointCount][2];
  ASSERT_EQ(record_.right.GetPoints(stored), count);
  EXPECT_EQ(stored[0][0], pair_.right.points[0][0]);
  EXPECT_EQ(record_.left.pointCount, count);
}

}  // namespace
