// SPDX-License-Identifier: GPL-3.0-or-later
// The image pair's point views on the headless host, driven by mouse messages: a point clicked
// in one view is put at the same relative place of the other photo and selected in both; the
// twelfth pair is the last; deleting acts on both views; near a zoom of 1 the picture shows
// whole; exchanging the views exchanges their points; and the pairs go into the record.
#include "klu/wizards/image_pair/pair_set_points.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "klu/dialogs/preferences/tests/shell_dialog_test.h"
#include "klu/wizards/panorama_wizard/tests/panorama_view_fixture.h"
#include "platform/ui/message_log.h"

namespace {

using panorama_view_test::AnswerNextBox;
using panorama_view_test::Filled;

// An owner with two placeholders of 420 x 330 side by side; a 400 x 300 first photo and a
// 300 x 225 second one at zoom 1.
class PairSetPointsTest : public ShellDialogTest {
 protected:
  PairSetPointsTest() : ShellDialogTest("Software\\KelvoPairSetPointsTest") {}
  void SetUp() override {
    ShellDialogTest::SetUp();
    owner_ = CreateWindowExW(0, log_.ClassName().c_str(), nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 900, 400, nullptr,
                             nullptr, nullptr, nullptr);
    parent_.Attach(owner_);
    const HWND leftPlace =
        CreateWindowExW(0, L"Static", L"", WS_CHILD, 10, 10, 420, 330, owner_, nullptr, nullptr, nullptr);
    const HWND rightPlace =
        CreateWindowExW(0, L"Static", L"", WS_CHILD, 440, 10, 420, 330, owner_, nullptr, nullptr, nullptr);
    record_.Init();
    views_.pairData = &record_;
    log_.SetHandler([this](HWND, UINT message, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
      if (message == kSetPointsAdded) views_.OnPointAdded(static_cast<int>(wParam), static_cast<int>(lParam));
      if (message == kSetPointsSelected) views_.OnPointSelected(static_cast<int>(wParam));
      return std::nullopt;
    });
    ASSERT_TRUE(views_.Create(&parent_, leftPlace, rightPlace));
    first_ = Filled(400, 300, 90, 90, 90);
    second_ = Filled(300, 225, 60, 60, 60);
    record_.first.previewWidth = 400, record_.first.previewHeight = 300;
    record_.second.previewWidth = 300, record_.second.previewHeight = 225;
    views_.SetImages(first_, first_, second_, second_);
    for (CSetPointsImage* view : {&views_.left, &views_.right}) {
      view->zoom = 1.0f;
      view->fitMode = 0;
      view->UpdateScrollBars();
    }
  }
  void TearDown() override {
    views_.left.DestroyWindow();
    views_.right.DestroyWindow();
    parent_.Detach();
    DestroyWindow(owner_);
    KIMDeleteImage(first_);
    KIMDeleteImage(second_);
    ShellDialogTest::TearDown();
  }
  // A click on the preview pixel of the view.
  static void Click(CSetPointsImage& view, int x, int y) {
    const POINT origin = view.PictureFromWindow({0, 0});
    const LPARAM at = MAKELPARAM(x - origin.x, y - origin.y);
    ::SendMessageW(view.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::SendMessageW(view.m_hWnd, WM_LBUTTONUP, 0, at);
  }

  kp::ui::null_host::MessageLog log_{L"PairSetPointsOwner"};
  HWND owner_ = nullptr;
  CWnd parent_;
  PairData record_{};
  CRQDSetPoints views_;
  HIMAGE first_ = 0, second_ = 0;
};

TEST_F(PairSetPointsTest, APointIsPutAtTheSameRelativePlaceOfTheOtherPhoto) {
  Click(views_.left, 100, 50);
  ASSERT_EQ(views_.right.pointCount, 1);
  EXPECT_EQ(views_.right.points[0][0], 75);
  EXPECT_EQ(views_.right.points[0][1], 38) << "37.5 rounds up";
  EXPECT_EQ(views_.left.selected, 0);
  EXPECT_EQ(views_.right.selected, 0);
  Click(views_.right, 150, 100);
  ASSERT_EQ(views_.left.pointCount, 2);
  EXPECT_EQ(views_.left.points[1][0], 200);
  EXPECT_EQ(views_.left.points[1][1], 133);
  EXPECT_EQ(views_.left.selected, 1);
}

TEST_F(PairSetPointsTest, TheTwelfthPairIsTheLastAndDeletingActsOnBothViews) {
  for (int i = 0; i < 12; ++i) Click(views_.left, 30 + 25 * i, 150);
  ASSERT_EQ(views_.right.pointCount, 12);
  std::wstring text;
  AnswerNextBox(&text);
  Click(views_.right, 150, 30);
  EXPECT_EQ(text, LoadText(kSetPointsLimitText));
  EXPECT_EQ(views_.left.pointCount, 12);
  EXPECT_EQ(views_.right.pointCount, 12);

  views_.OnPointSelected(3);
  views_.DeleteSelected();
  EXPECT_EQ(views_.left.pointCount, 11);
  EXPECT_EQ(views_.right.pointCount, 11);
  EXPECT_EQ(views_.left.points[3][0], 30 + 25 * 4) << "the later points move down and keep their partners";
  EXPECT_EQ(views_.right.points[3][0], std::lround((30 + 25 * 4) * 0.75f));
}

TEST_F(PairSetPointsTest, NearAZoomOfOneThePictureShowsWhole) {
  views_.left.AddPoint(100, 100);
  views_.left.AddPoint(300, 100);
  // Two markers 200 preview pixels apart lie that far apart times the shown scale.
  const std::pair<float, int> cases[] = {{1.04f, 200}, {0.96f, 200}, {0.9f, 180}, {1.25f, 250}};
  for (const auto& [zoom, apart] : cases) {
    views_.left.zoom = zoom;
    views_.left.UpdateScrollBars();
    EXPECT_EQ(views_.left.PointOnWindow(1).x - views_.left.PointOnWindow(0).x, apart) << zoom;
  }
}

TEST_F(PairSetPointsTest, ExchangedViewsKeepTheirPairsAndTheRecordGetsThem) {
  EXPECT_FALSE(views_.StorePairPoints()) << "fewer than two pairs";
  Click(views_.left, 100, 50);
  Click(views_.left, 300, 200);
  views_.SwapImages();
  EXPECT_EQ(views_.left.imageWidth, 300);
  EXPECT_EQ(views_.left.preview, second_);
  EXPECT_EQ(views_.left.points[0][0], 75);
  EXPECT_EQ(views_.right.points[1][0], 300);
  ASSERT_TRUE(views_.StorePairPoints());
  EXPECT_EQ(record_.first.pointCount, 2);
  EXPECT_EQ(record_.first.points[1].x, 225);
  EXPECT_EQ(record_.first.points[1].y, 150);
  EXPECT_EQ(record_.second.points[1].x, 300);
}

}  // namespace
