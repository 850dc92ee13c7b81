// SPDX-License-Identifier: GPL-3.0-or-later
// The stitching view on the headless host over three frames nona renders from one scene: the
// run shows its stages and step counts as the status line, ends showing the result and moves
// the wizard's progress bar back to 0; a run whose panorama would be too large shows message
// 30981 and keeps the earlier result; a changed focal length frees the projected copies; and
// a zoomed-in result pans by dragging.
#include "klu/wizards/panorama_wizard/stitch_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "klu/wizards/panorama/stitch_pipeline.h"
#include "klu/wizards/panorama_wizard/tests/nona_frames_view_fixture.h"
#include "platform/ui/keys.h"

namespace {

using namespace panorama_view_test;

class RecordingStitch : public CPanorama {
 public:
  std::vector<std::wstring> lines;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_PAINT && displayFlags == kPanoramaShowStatus &&
        (lines.empty() || lines.back() != GetStatusText())) {
      lines.emplace_back(GetStatusText());
    }
    return CPanorama::WindowProc(message, wParam, lParam);
  }
};

using StitchViewTest = NonaFramesViewFixture<RecordingStitch>;

TEST_F(StitchViewTest, ShowsItsStagesAndEndsOnTheResult) {
  ASSERT_EQ(1, view_.Stitch(0));
  const std::wstring matching = LoadText(kStitchMatchingText);
  const std::vector<std::wstring> expected = {matching, matching + L" 1/2", matching + L" 2/2",
                                              LoadText(kStitchRefiningText), LoadText(kStitchRenderingText)};
  EXPECT_EQ(expected, view_.lines);
  EXPECT_EQ(kPanoramaShowResult, view_.displayFlags);
  EXPECT_NE(0, project_.hResult);
  EXPECT_GT(project_.focal35, 0);
}

TEST_F(StitchViewTest, ATooLargePanoramaShowsTheMessageAndKeepsTheResult) {
  ASSERT_EQ(1, view_.Stitch(0));
  const HIMAGE earlier = project_.hResult;
  project_.images[0].nextPointCount = project_.images[1].prevPointCount = 0;
  project_.images[1].stepX = 70000;
  std::wstring text;
  AnswerNextBox(&text);
  EXPECT_EQ(0, view_.Stitch(1));
  EXPECT_EQ(LoadText(kStitchTooLargeText), text);
  EXPECT_EQ(kPanoramaShowCells, view_.displayFlags);
  EXPECT_EQ(earlier, project_.hResult);
}

TEST_F(StitchViewTest, AChangedFocalLengthFreesTheProjectedCopies) {
  ASSERT_EQ(1, view_.Stitch(0));
  ASSERT_NE(0, project_.images[0].hProjected);
  view_.SetFocalAndOverlap(project_.focal35, 40);
  EXPECT_NE(0, project_.images[0].hProjected);
  EXPECT_EQ(40, project_.overlapPercentX);
  view_.SetFocalAndOverlap(project_.focal35 + 5, 40);
  EXPECT_EQ(0, project_.images[0].hProjected);
}

TEST_F(StitchViewTest, DraggingPansAZoomedResult) {
  ASSERT_EQ(1, view_.Stitch(0));
  project_.viewScale = 2.0f;
  view_.UpdateScrollBars();
  ASSERT_TRUE(view_.NeedsScrolling());
  SendMessageW(view_.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(200, 100));
  SendMessageW(view_.m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(150, 80));
  SendMessageW(view_.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(150, 80));
  EXPECT_EQ(50, view_.scrollX);
  EXPECT_EQ(20, view_.scrollY);
  EXPECT_EQ(0, view_.dragging);
}

}  // namespace
