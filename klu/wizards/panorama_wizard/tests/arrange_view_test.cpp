// SPDX-License-Identifier: GPL-3.0-or-later
// The arrange page's picture on the headless host: which cell a point hits, with and without
// the gaps a drop may land in; a photo dragged onto another gap moves there and frees the
// results, onto its own place or just after it nothing moves; beyond the right edge the view
// scrolls a cell at each timer tick until the end; and the guess of the direction on three
// frames ImageMagick cuts from one wide and one tall picture, in either order.
#include "klu/wizards/panorama_wizard/arrange_view.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "klu/wizards/panorama_wizard/tests/panorama_view_fixture.h"
#include "platform/ui/cursor.h"
#include "platform/ui/keys.h"
#include "tests/support/picture_files.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace panorama_view_test;
using ArrangeViewTest = PanoramaViewFixture<CArrange>;

LPARAM At(int x, int y) { return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)); }

std::vector<std::wstring> Order(const CPanoramaData& project) {
  std::vector<std::wstring> names;
  for (int i = 0; i < project.imageCount; ++i) names.emplace_back(project.images[i].path);
  return names;
}

TEST_F(ArrangeViewTest, HitsCellsAndTheGapsADropMayLandIn) {
  AddPhotos(3, 100, 75);
  project_.cellWidth = 100, project_.cellHeight = 80;
  ASSERT_TRUE(view_.Create(&parent_, placeholder_, nullptr));
  view_.UpdateScrollBars();
  const POINT c0 = view_.GetCellOrigin(0), c2 = view_.GetCellOrigin(2);
  ASSERT_EQ(c0.x + 220, c2.x);
  struct Case {
    const char* name;
    int x, y;
    BOOL drop;
    int hit;
  } cases[] = {
      {"inside the first", c0.x + 50, c0.y + 40, FALSE, 0},
      {"inside the third", c2.x + 99, c2.y + 79, FALSE, 2},
      {"gap before the third", c2.x - 5, c0.y + 40, FALSE, -1},
      {"gap before the third, drop", c2.x - 5, c0.y + 40, TRUE, 2},
      {"below a cell, drop", c0.x + 50, c0.y + 85, TRUE, 0},
      {"after the last, drop", c2.x + 130, c0.y + 40, TRUE, 3},
      {"before the first, drop", c0.x - 15, c0.y + 40, TRUE, 0},
      {"far above, drop", c0.x + 50, c0.y - 15, TRUE, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(c.hit, view_.HitTest(c.x, c.y, c.drop)) << c.name;
}

TEST_F(ArrangeViewTest, DraggingAPhotoOntoAnotherGapMovesItThere) {
  AddPhotos(3, 100, 75);
  project_.cellWidth = 100, project_.cellHeight = 80;
  ASSERT_TRUE(view_.Create(&parent_, placeholder_, nullptr));
  view_.UpdateScrollBars();
  const std::vector<std::wstring> before = Order(project_);
  const POINT c0 = view_.GetCellOrigin(0), c1 = view_.GetCellOrigin(1), c2 = view_.GetCellOrigin(2);

  // Onto its own place, then just after it: nothing moves, the results stay.
  for (int x : {c0.x + 30, c1.x - 5}) {
    project_.SetResult(Filled(50, 20, 1, 2, 3));
    SendMessageW(view_.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, At(c0.x + 50, c0.y + 40));
    EXPECT_EQ(0, view_.dragIndex);
    SendMessageW(view_.m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, At(x, c0.y + 40));
    EXPECT_EQ(-1, view_.dropIndex) << x;
    SendMessageW(view_.m_hWnd, WM_LBUTTONUP, 0, At(x, c0.y + 40));
    EXPECT_EQ(before, Order(project_)) << x;
    EXPECT_NE(0, project_.hResult) << x;
  }
  EXPECT_EQ(-1, view_.dragIndex);

  // The first photo dropped in the gap before the third lands between the second and third.
  SendMessageW(view_.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, At(c0.x + 50, c0.y + 40));
  SendMessageW(view_.m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, At(c2.x - 5, c0.y + 40));
  EXPECT_EQ(2, view_.dropIndex);
  SendMessageW(view_.m_hWnd, WM_LBUTTONUP, 0, At(c2.x - 5, c0.y + 40));
  EXPECT_EQ((std::vector<std::wstring>{before[1], before[0], before[2]}), Order(project_));
  EXPECT_EQ(0, project_.hResult);

  // The last one dropped before the first.
  SendMessageW(view_.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, At(c2.x + 50, c2.y + 40));
  SendMessageW(view_.m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, At(c0.x - 15, c0.y + 40));
  SendMessageW(view_.m_hWnd, WM_LBUTTONUP, 0, At(c0.x - 15, c0.y + 40));
  EXPECT_EQ((std::vector<std::wstring>{before[2], before[1], before[0]}), Order(project_));
}

TEST_F(ArrangeViewTest, BeyondTheRightEdgeItScrollsACellPerTickUntilTheEnd) {
  AddPhotos(12, 100, 75);
  project_.cellWidth = 100, project_.cellHeight = 80;
  ASSERT_TRUE(view_.Create(&parent_, placeholder_, nullptr));
  view_.UpdateScrollBars();
  const int end = view_.GetContentWidth() - view_.pageWidth;
  ASSERT_GT(end, 500);
  RECT client{};
  GetClientRect(view_.m_hWnd, &client);
  const POINT c0 = view_.GetCellOrigin(0);
  SendMessageW(view_.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, At(c0.x + 50, c0.y + 40));
  SendMessageW(view_.m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, At(client.right + 20, c0.y + 40));
  EXPECT_EQ(110, view_.scrollX);
  EXPECT_EQ(1, view_.autoScrolling);
  POINT outside{client.right + 20, c0.y + 40};
  ClientToScreen(view_.m_hWnd, &outside);
  SetCursorPos(outside.x, outside.y);
  int ticks = 0;
  while (view_.autoScrolling && ticks < 100) {
    const int before = view_.scrollX;
    SendMessageW(view_.m_hWnd, WM_TIMER, 1, 0);
    if (view_.autoScrolling) EXPECT_EQ(std::min(before + 110, end), view_.scrollX);
    ++ticks;
  }
  EXPECT_EQ(end, view_.scrollX);
  EXPECT_EQ(0, view_.autoScrolling);
  EXPECT_GT(ticks, 4);
  SendMessageW(view_.m_hWnd, WM_LBUTTONUP, 0, At(client.right + 20, c0.y + 40));
}

// Three frames a third apart cut from one picture of fine detail, their previews 400 pixels
// wide (halved for the guess), side by side or stacked.
class ArrangementGuess : public ArrangeViewTest {
 protected:
  void AddFrames(bool tall, const std::vector<int>& order) {
    const fs::path dir = kelvo::test::MakeTempDir("arrangement_guess");
    // The tall picture is the wide one turned: the noise of a tall one repeats down its rows.
    imageops_test::RunTool({"convert", "-seed", "11", "-size", "1000x300", "plasma:fractal", "-seed", "5", "-attenuate",
                            "3", "+noise", "Gaussian", "-rotate", tall ? "90" : "0", (dir / "scene.ppm").string()});
    for (int frame : order) {
      const int offset = 280 * frame;
      const std::string crop = tall ? "300x400+0+" + std::to_string(offset) : "400x300+" + std::to_string(offset) + "+0";
      const fs::path out = dir / ("frame" + std::to_string(frame) + ".ppm");
      imageops_test::RunTool({"convert", (dir / "scene.ppm").string(), "-crop", crop, "+repage", "-depth", "8",
                              out.string()});
      project_.AddImage(out.wstring().c_str());
      sPanoramaImage& image = project_.images[project_.imageCount - 1];
      image.hPreview = imageops_test::ReadPicture(out);
      image.previewWidth = KIMWidth(image.hPreview), image.previewHeight = KIMHeight(image.hPreview);
    }
  }
};

TEST_F(ArrangementGuess, SideBySideInOrderIsLeftToRight) {
  AddFrames(false, {0, 1, 2});
  EXPECT_EQ(kArrangeLeftToRight, view_.GuessArrangement());
}

TEST_F(ArrangementGuess, SideBySideReversedIsRightToLeft) {
  AddFrames(false, {2, 1, 0});
  EXPECT_EQ(kArrangeRightToLeft, view_.GuessArrangement());
}

TEST_F(ArrangementGuess, StackedIsTopToBottomOrBottomToTop) {
  AddFrames(true, {0, 1, 2});
  EXPECT_EQ(kArrangeTopToBottom, view_.GuessArrangement());
  project_.Clear();
  AddFrames(true, {2, 1, 0});
  EXPECT_EQ(kArrangeBottomToTop, view_.GuessArrangement());
}

TEST_F(ArrangementGuess, OnePhotoGivesNoDecision) {
  AddFrames(false, {0});
  EXPECT_EQ(kArrangeUndecided, view_.GuessArrangement());
}

}  // namespace
