// SPDX-License-Identifier: GPL-3.0-or-later
// The manual point correction on the headless host, over two photos cut 60 pixels apart from
// one textured scene: a point clicked in one photo gets its counterpart by patch matching, the
// next one led by the mean offset of the pairs; a counterpart that cannot be matched is placed
// by that offset, 4 pixels inside the other photo; a 13th point is refused with message 30953;
// points are not added within half a marker plus 2 pixels of the edge nor dragged within 6; a
// dropped point snaps onto its counterpart's match only while the check box is on; deleting the
// selected pair renumbers the following ones and their colours; OK hands the points back and
// keeps the check box, Cancel leaves the records as they were.
#include "klu/wizards/panorama_wizard/manual_correct_dialog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "kba/registry.h"
#include "klu/tests/control_pixels.h"
#include "klu/wizards/panorama_wizard/tests/panorama_view_fixture.h"
#include "platform/ui/button.h"
#include "platform/ui/keys.h"
#include "platform/ui/user.h"

namespace {

using namespace panorama_view_test;
namespace host = kp::ui::null_host;

constexpr int kShift = 60;

BYTE SceneValue(int x, int y) {
  unsigned h = static_cast<unsigned>(x) * 73856093u ^ static_cast<unsigned>(y) * 19349663u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  return static_cast<BYTE>(h >> 24);
}

// Columns x0 .. x0 + w of the scene, grey.
HIMAGE SceneCut(int x0, int w, int h) {
  const HIMAGE image = KIMCreateImage(w, h, 24);
  for (int y = 0; y < h; ++y) {
    BYTE* row = KIMGetBits(image) + static_cast<size_t>(y) * KIMGetScanBytes(image);
    for (int x = 0; x < w; ++x) row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = SceneValue(x0 + x, y);
  }
  return image;
}

void SetPhoto(sPanoramaImage* record, HIMAGE preview) {
  InitPanoramaImage(record);
  record->hPreview = preview;
  record->previewWidth = KIMWidth(preview), record->previewHeight = KIMHeight(preview);
}

POINT ClientOf(const CCorrectImage& view, float x, float y) {
  return POINT{view.OriginX() + static_cast<int>(x * view.zoom), view.OriginY() + static_cast<int>(y * view.zoom)};
}

LPARAM At(POINT p) { return MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)); }

void ClickAt(const CCorrectImage& view, float x, float y) {
  const POINT p = ClientOf(view, x, y);
  ::SendMessageW(view.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, At(p));
  ::SendMessageW(view.m_hWnd, WM_LBUTTONUP, 0, At(p));
}

// Drags point i of the view by (dx, dy) photo pixels.
void Drag(const CCorrectImage& view, int i, float dx, float dy) {
  const POINT from = ClientOf(view, view.points[i][0], view.points[i][1]);
  const POINT to{from.x + static_cast<int>(dx * view.zoom), from.y + static_cast<int>(dy * view.zoom)};
  ::SendMessageW(view.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, At(from));
  ::SendMessageW(view.m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, At(to));
  ::SendMessageW(view.m_hWnd, WM_LBUTTONUP, 0, At(to));
}

class ManualCorrectTest : public ShellDialogTest {
 protected:
  ManualCorrectTest() : ShellDialogTest("Software\\KelvoManualCorrectTest") {}
  void SetUp() override {
    ShellDialogTest::SetUp();
    SetPhoto(&first_, SceneCut(0, 200, 100));
    SetPhoto(&second_, SceneCut(kShift, 200, 100));
  }
  void TearDown() override {
    KIMDeleteImage(first_.hPreview);
    KIMDeleteImage(second_.hPreview);
    ShellDialogTest::TearDown();
  }
  // Runs the dialog on the two records at zoom 1; the steps run once it shows, then `end`.
  int Run(const std::function<void(CManualCorrect&)>& steps, UINT end) {
    CManualCorrect dialog(CManualCorrect::kRowTemplate);
    host::WhenIdle([&] {
      dialog.firstView.ZoomTo(1.0f);
      dialog.secondView.ZoomTo(1.0f);
      dialog.firstView.ScrollTo(0, 0);
      steps(dialog);
      ::PostMessageW(dialog.m_hWnd, WM_COMMAND, end, 0);
    });
    return dialog.Run(nullptr, &first_, &second_, &project_);
  }
  void SetPairs(const std::vector<std::pair<float, float>>& firstPoints) {
    for (size_t i = 0; i < firstPoints.size(); ++i) {
      first_.nextPoints[i][0] = firstPoints[i].first, first_.nextPoints[i][1] = firstPoints[i].second;
      second_.prevPoints[i][0] = firstPoints[i].first - kShift, second_.prevPoints[i][1] = firstPoints[i].second;
    }
    first_.nextPointCount = second_.prevPointCount = static_cast<int>(firstPoints.size());
  }

  CPanoramaData project_;
  sPanoramaImage first_{}, second_{};
};

TEST_F(ManualCorrectTest, ANewPointGetsItsMatchedCounterpartAndOkHandsThePointsBack) {
  int selectedFirst = -2, selectedSecond = -2;
  float counterpart[2] = {}, secondCounterpart[2] = {};
  EXPECT_EQ(1, Run(
                   [&](CManualCorrect& d) {
                     ClickAt(d.firstView, 150, 50);
                     ASSERT_EQ(1, d.secondView.pointCount);
                     counterpart[0] = d.secondView.points[0][0], counterpart[1] = d.secondView.points[0][1];
                     selectedFirst = d.firstView.selected, selectedSecond = d.secondView.selected;
                     ClickAt(d.secondView, 40, 30);
                     ASSERT_EQ(2, d.firstView.pointCount);
                     secondCounterpart[0] = d.firstView.points[1][0], secondCounterpart[1] = d.firstView.points[1][1];
                   },
                   IDOK));
  EXPECT_NEAR(150 - kShift, counterpart[0], 1.0);
  EXPECT_NEAR(50, counterpart[1], 1.0);
  EXPECT_EQ(0, selectedFirst);
  EXPECT_EQ(0, selectedSecond);
  EXPECT_NEAR(40 + kShift, secondCounterpart[0], 1.0);
  EXPECT_NEAR(30, secondCounterpart[1], 1.0);
  ASSERT_EQ(2, first_.nextPointCount);
  ASSERT_EQ(2, second_.prevPointCount);
  EXPECT_NEAR(150, first_.nextPoints[0][0], 1.0);
  EXPECT_NEAR(40, second_.prevPoints[1][0], 1.0);
}

TEST_F(ManualCorrectTest, ACounterpartThatCannotBeMatchedIsPlacedByTheMeanOffsetInsideTheOtherPhoto) {
  KIMDeleteImage(second_.hPreview);
  SetPhoto(&second_, Filled(24, 100, 90, 90, 90));
  struct Case {
    std::vector<std::pair<float, float>> pairs;
    float x, y, expectedX, expectedY;
  } cases[] = {
      {{}, 150, 50, 20, 50},            // no pairs: the same place, held 4 pixels inside
      {{}, 120, 10, 20, 10},            //
      {{{100, 50}}, 70, 50, 10, 50},    // one pair 60 apart: 70 - 60
      {{{100, 50}}, 30, 90, 4, 90},     // 30 - 60 held at 4
  };
  for (const Case& c : cases) {
    SetPairs(c.pairs);
    float placed[2] = {};
    Run(
        [&](CManualCorrect& d) {
          ClickAt(d.firstView, c.x, c.y);
          placed[0] = d.secondView.points[d.secondView.pointCount - 1][0];
          placed[1] = d.secondView.points[d.secondView.pointCount - 1][1];
        },
        IDCANCEL);
    EXPECT_FLOAT_EQ(c.expectedX, placed[0]) << c.x;
    EXPECT_FLOAT_EQ(c.expectedY, placed[1]) << c.x;
  }
}

TEST_F(ManualCorrectTest, AThirteenthPointIsRefusedAndCancelKeepsTheRecords) {
  std::vector<std::pair<float, float>> twelve;
  for (int i = 0; i < 12; ++i) twelve.emplace_back(70.0f + 10 * i, 20.0f + 5 * i);
  SetPairs(twelve);
  std::wstring text;
  int counts[2] = {};
  EXPECT_EQ(0, Run(
                   [&](CManualCorrect& d) {
                     AnswerNextBox(&text);
                     ClickAt(d.firstView, 20, 20);
                     counts[0] = d.firstView.pointCount, counts[1] = d.secondView.pointCount;
                     d.firstView.points[0][0] = 12;  // a change Cancel must not keep
                   },
                   IDCANCEL));
  EXPECT_EQ(LoadText(kCorrectTooManyPointsText), text);
  EXPECT_EQ(12, counts[0]);
  EXPECT_EQ(12, counts[1]);
  EXPECT_EQ(12, first_.nextPointCount);
  EXPECT_FLOAT_EQ(70, first_.nextPoints[0][0]);
}

TEST_F(ManualCorrectTest, PointsKeepClearOfTheEdges) {
  SetPairs({{120, 50}});
  int countAfterEdgeClick = -1, countAfterInsideClick = -1;
  float dragged[2] = {};
  Run(
      [&](CManualCorrect& d) {
        ClickAt(d.firstView, 5, 50);  // within half a marker (4) plus 2
        countAfterEdgeClick = d.firstView.pointCount;
        ClickAt(d.firstView, 6, 50);
        countAfterInsideClick = d.firstView.pointCount;
        ::CheckDlgButton(d.m_hWnd, CManualCorrect::kSnapCheck, BST_UNCHECKED);
        Drag(d.firstView, 0, -300, -300);
        dragged[0] = d.firstView.points[0][0], dragged[1] = d.firstView.points[0][1];
      },
      IDCANCEL);
  EXPECT_EQ(1, countAfterEdgeClick);
  EXPECT_EQ(2, countAfterInsideClick);
  EXPECT_FLOAT_EQ(6, dragged[0]);
  EXPECT_FLOAT_EQ(6, dragged[1]);
}

TEST_F(ManualCorrectTest, ADroppedPointSnapsOntoItsCounterpartOnlyWhileTheBoxIsTicked) {
  struct Case {
    bool snap;
    float expectedX, expectedY;
  } cases[] = {{true, 120, 50}, {false, 123, 47}};
  for (const Case& c : cases) {
    SetPairs({{120, 50}});
    float dropped[2] = {};
    Run(
        [&](CManualCorrect& d) {
          ::CheckDlgButton(d.m_hWnd, CManualCorrect::kSnapCheck, c.snap ? BST_CHECKED : BST_UNCHECKED);
          Drag(d.firstView, 0, 3, -3);
          dropped[0] = d.firstView.points[0][0], dropped[1] = d.firstView.points[0][1];
        },
        IDOK);
    EXPECT_NEAR(c.expectedX, dropped[0], c.snap ? 0.6 : 0.0) << c.snap;
    EXPECT_NEAR(c.expectedY, dropped[1], c.snap ? 0.6 : 0.0) << c.snap;
    EXPECT_EQ(c.snap ? 1 : 0, KbaLoadRegIntW(L"Dialogs\\PanoramaManualCorrect", L"CorrectPointPosition", -1, -1, 1, 0));
  }
}

TEST_F(ManualCorrectTest, DeletingTheSelectedPairRenumbersTheFollowingOnes) {
  SetPairs({{100, 30}, {120, 50}, {140, 70}});
  int counts[2] = {}, selected = -2, allCounts[2] = {-1, -1};
  float moved[2] = {};
  COLORREF inner = 0;
  Run(
      [&](CManualCorrect& d) {
        ::CheckDlgButton(d.m_hWnd, CManualCorrect::kSnapCheck, BST_UNCHECKED);
        ClickAt(d.firstView, 120, 50);  // on the marker: selects pair 1
        ::SendMessageW(d.m_hWnd, WM_COMMAND, CManualCorrect::kDeletePoint, 0);
        counts[0] = d.firstView.pointCount, counts[1] = d.secondView.pointCount;
        selected = d.firstView.selected;
        moved[0] = d.firstView.points[1][0], moved[1] = d.secondView.points[1][0];
        const POINT p = ClientOf(d.firstView, 140, 70);
        const RECT at{p.x - d.firstView.MarkerHalf(), p.y, p.x - d.firstView.MarkerHalf() + 1, p.y + 1};
        inner = control_pixels::PrintedPixels(d.firstView.m_hWnd, at)[0];
        ::SendMessageW(d.m_hWnd, WM_COMMAND, CManualCorrect::kDeleteAll, 0);
        allCounts[0] = d.firstView.pointCount, allCounts[1] = d.secondView.pointCount;
      },
      IDCANCEL);
  EXPECT_EQ(2, counts[0]);
  EXPECT_EQ(2, counts[1]);
  EXPECT_EQ(-1, selected);
  EXPECT_FLOAT_EQ(140, moved[0]);
  EXPECT_FLOAT_EQ(140 - kShift, moved[1]);
  EXPECT_EQ(CorrectMarkerInner(1), inner);
  EXPECT_EQ(0, allCounts[0]);
  EXPECT_EQ(0, allCounts[1]);
}

}  // namespace
