// SPDX-License-Identifier: GPL-3.0-or-later
// Creation and handle editing of the placed objects, scripted with the mouse on a window of the
// headless host: the corners a drag gives with Shift and Ctrl, the second point kept on 15-degree
// rays with Ctrl, the cursors over the handles, a handle drag that leaves its changed rectangle
// once, the NOT-XOR feedback gone from the window when the mouse is released, and the snapping
// of the document to its guide lines and grid.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/ui/cursor.h"
#include "platform/ui/host_null.h"
#include "platform/ui/keys.h"
#include "platform/ui/user.h"
#include "vexport/model/document.h"
#include "vexport/model/page.h"
#include "vexport/objects/kw_object_2p.h"
#include "vexport/objects/kw_object_4p.h"
#include "vexport/objects/tests/track_window.h"
#include "vexport/view/mapper.h"

namespace {

using namespace vexport;

// The window with its device context whitened.
struct EditTest : test::TrackWindow {
  HDC dc = nullptr;
  void SetUp() override {
    TrackWindow::SetUp();
    dc = GetDC(window);
    // The same 100 x 80 pixels that Marked scans.
    const RECT all{0, 0, 100, 80};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  }
  void TearDown() override {
    // The device context is given back before the base class takes its window down.
    ReleaseDC(window, dc);
    TrackWindow::TearDown();
  }
  // Counts pixels that are no longer white. It relies on the whitening in SetUp, so 0 means that
  // whatever was drawn since has been taken away again.
  int Marked() {
    int marked = 0;
    for (int y = 0; y < 80; ++y)
      for (int x = 0; x < 100; ++x) marked += GetPixel(dc, x, y) != RGB(255, 255, 255) ? 1 : 0;
    return marked;
  }
};

struct Step {
  POINT point;
  UINT keys;
};

TEST_F(EditTest, FourCornersFollowTheDragWithShiftFromTheCentreAndCtrlAsASquare) {
  struct Case {
    const char* name;
    std::vector<Step> moves;  // pressed at the first, released at the last
    POINT corners[4];
  };
  // With Ctrl the longer side sets both and the directions stay: (-30, 10) becomes (-30, 30). With
  // Shift the centre is that of the box dragged so far, not the point pressed: (0, 0) to (100,
  // 100) has its centre at (50, 50), so (80, 70) is mirrored to (20, 30). That is why these cases
  // make a move without keys first. With both, the offset (30, 10) from the centre becomes (30,
  // 30), giving 20 to 80 both ways.
  const Case cases[] = {
      {"plain", {{{10000, 10000}, 0}, {{50000, 30000}, 0}, {{60000, 40000}, 0}},
       {{10000, 10000}, {60000, 10000}, {60000, 40000}, {10000, 40000}}},
      {"ctrl", {{{0, 0}, 0}, {{-30, 10}, MK_CONTROL}, {{-30, 10}, MK_CONTROL}}, {{0, 0}, {-30, 0}, {-30, 30}, {0, 30}}},
      {"shift", {{{0, 0}, 0}, {{100, 100}, 0}, {{80, 70}, MK_SHIFT}, {{80, 70}, MK_SHIFT}},
       {{20, 30}, {80, 30}, {80, 70}, {20, 70}}},
      {"shift and ctrl", {{{0, 0}, 0}, {{100, 100}, 0}, {{80, 60}, MK_SHIFT | MK_CONTROL}, {{80, 60}, MK_SHIFT | MK_CONTROL}},
       {{20, 20}, {80, 20}, {80, 80}, {20, 80}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CKWObject4P box;
    box.BeginTrack(window, &mapper);
    // The creation state is reset after tracking begins and before the button goes down.
    box.ResetCreate();
    // Null for the document and the page, so nothing snaps and the corners can be compared
    // exactly.
    box.CreateMouseDown(c.moves.front().keys, c.moves.front().point, window, &mapper, nullptr, nullptr);
    EXPECT_EQ(GetCapture(), window);
    // Stops one short of the end, as the last step is the release and goes to CreateMouseUp.
    for (size_t i = 1; i + 1 < c.moves.size(); ++i)
      box.CreateMouseMove(c.moves[i].keys, c.moves[i].point, window, &mapper, nullptr, nullptr);
    POINT first{}, second{};
    int32_t flag = 0;
    box.GetTrackLine(&first, &second, &flag);
    EXPECT_EQ(flag, 1) << "while the button is down";
    // The other cases span at most 100 units, a tenth of a pixel at 1000 units a pixel, so this is
    // the one case with feedback large enough to look for.
    if (std::string(c.name) == "plain") {
      EXPECT_GT(Marked(), 0) << "the feedback shows";
    }
    box.CreateMouseUp(c.moves.back().keys, c.moves.back().point, window, &mapper, nullptr, nullptr);
    EXPECT_TRUE(box.IsTrackFinished());
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(Marked(), 0) << "the feedback drawn twice is gone";
    box.GetTrackLine(&first, &second, &flag);
    EXPECT_EQ(flag, 0);
    box.EndTrack();
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(box.Corners()[i].x, c.corners[i].x) << i;
      EXPECT_EQ(box.Corners()[i].y, c.corners[i].y) << i;
    }
  }
}

TEST_F(EditTest, TheSecondPointKeepsToFifteenDegreeRaysWithCtrl) {
  // Both values are given as UINT because a braced list needs a single type.
  for (UINT keys : {0u, static_cast<UINT>(MK_CONTROL)}) {
    SCOPED_TRACE(keys);
    CKWObject2P star;
    star.BeginTrack(window, &mapper);
    star.ResetCreate();
    // The point pressed becomes the anchor and the point released the second point.
    star.CreateMouseDown(0, {10000, 40000}, window, &mapper, nullptr, nullptr);
    star.CreateMouseMove(keys, {40000, 24000}, window, &mapper, nullptr, nullptr);
    star.CreateMouseUp(keys, {50000, 19000}, window, &mapper, nullptr, nullptr);
    star.EndTrack();
    EXPECT_EQ(star.Anchor().x, 10000);
    EXPECT_EQ(star.Anchor().y, 40000);
    // y grows downwards, so it is negated to measure the angle upwards: 21000 over 40000 gives
    // 27.7 degrees, and 30 is the nearest multiple of 15.
    const double degrees = std::atan2(-(star.Second().y - 40000.0), star.Second().x - 10000.0) * 180 / M_PI;
    if (keys == 0) {
      EXPECT_EQ(star.Second().x, 50000);
      EXPECT_EQ(star.Second().y, 19000);
    } else {
      // The points are whole units; one unit at this distance turns the ray by about 0.001
      // degrees, well within 0.01.
      EXPECT_NEAR(degrees, 30.0, 0.01) << "27.7 degrees turn to 30";
    }
  }
}

TEST_F(EditTest, FourCornerHandlesShowTheirCursorsAndADragLeavesItsChangeOnce) {
  CKWObject4P box;
  const POINT corners[4] = {{10000, 10000}, {60000, 10000}, {60000, 50000}, {10000, 50000}};
  box.SetCorners(corners, nullptr);
  struct Hover {
    POINT point;
    LPCWSTR cursor;  // null: none
  };
  // The first point is the centre, the next is 2 pixels off the top left corner both ways, and the
  // third is 1 pixel below the middle of the top side. The fourth lies inside the box but away
  // from its handles, and the last is on the outline 4 pixels from a corner, just too far.
  const Hover hovers[] = {{{35000, 30000}, IDC_SIZEALL}, {{12000, 8000}, IDC_CROSS}, {{35000, 11000}, IDC_CROSS},
                          {{30000, 20000}, nullptr}, {{14000, 10000}, nullptr}};
  for (const Hover& h : hovers) {
    box.EditMouseMove(0, h.point, window, &mapper, nullptr, nullptr);
    // Loading a system cursor again gives the same shared handle, so handles can be compared.
    EXPECT_EQ(box.GetEditCursor(), h.cursor != nullptr ? LoadCursorW(nullptr, h.cursor) : nullptr)
        << h.point.x << "," << h.point.y;
  }
  // A press away from the handles is refused with 0 and starts no drag. The next press is on the
  // bottom right corner and has to be taken, as the rest of the test depends on it.
  EXPECT_EQ(box.EditMouseDown(0, {30000, 20000}, window, &mapper, nullptr, nullptr), 0);
  ASSERT_EQ(box.EditMouseDown(0, {60000, 50000}, window, &mapper, nullptr, nullptr), 1);
  EXPECT_EQ(GetCapture(), window);
  box.EditMouseMove(0, {70000, 60000}, window, &mapper, nullptr, nullptr);
  box.EditMouseUp(0, {80000, 70000}, window, &mapper, nullptr, nullptr);
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(Marked(), 0) << "the handles drawn twice are gone";
  // The corner follows the point of release, not the last move to (70000, 60000).
  EXPECT_EQ(box.Corners()[2].x, 80000);
  EXPECT_EQ(box.Corners()[2].y, 70000);
  EXPECT_EQ(box.Corners()[0].x, 10000) << "the opposite corner stays";
  tagBOUNDRECT changed;
  // The rectangle takes in the new box, whose right side is at 80000. The first call hands it over
  // and the second returns 0, so a caller has to use it at once.
  ASSERT_EQ(box.GetChangedRect(&changed), 1);
  EXPECT_EQ(changed.left, 10000);
  EXPECT_EQ(changed.right, 80000 + box.GetPenStyle()->GetParamA());
  EXPECT_EQ(box.GetChangedRect(&changed), 0) << "told once";
}

TEST_F(EditTest, DraggingTheAnchorMovesTheObjectAndTheSecondPointAlone) {
  CKWObject2P star;
  // The second point comes first and the anchor last, so the anchor is at (20000, 30000).
  star.SetPoints({40000, 30000}, {20000, 30000}, nullptr);
  star.EditMouseMove(0, {20000, 31000}, window, &mapper, nullptr, nullptr);
  EXPECT_EQ(star.GetEditCursor(), LoadCursorW(nullptr, IDC_SIZEALL));
  star.EditMouseMove(0, {40000, 30000}, window, &mapper, nullptr, nullptr);
  EXPECT_EQ(star.GetEditCursor(), LoadCursorW(nullptr, IDC_CROSS));
  ASSERT_EQ(star.EditMouseDown(0, {20000, 30000}, window, &mapper, nullptr, nullptr), 1);
  // The anchor moves by (5000, 10000) and takes the second point along, from (40000, 30000) to
  // (45000, 40000).
  star.EditMouseUp(0, {25000, 40000}, window, &mapper, nullptr, nullptr);
  EXPECT_EQ(star.Anchor().x, 25000);
  EXPECT_EQ(star.Second().x, 45000);
  EXPECT_EQ(star.Second().y, 40000);
  // Pressed where the second point has moved to; its old place no longer has a handle.
  ASSERT_EQ(star.EditMouseDown(0, {45000, 40000}, window, &mapper, nullptr, nullptr), 1);
  star.EditMouseUp(0, {50000, 45000}, window, &mapper, nullptr, nullptr);
  EXPECT_EQ(star.Anchor().x, 25000) << "the second point moves alone";
  EXPECT_EQ(star.Second().x, 50000);
  EXPECT_EQ(Marked(), 0);
}

TEST_F(EditTest, TheDocumentSnapsToGuidesThenToTheGrid) {
  auto* document = new CKWDoc;
  // The page added first serves as the master: its guide at 100000 also acts on the other page
  // while master_guides is on.
  CNode* master = document->AddPage(nullptr, 0);
  CNode* page = document->AddPage(nullptr, 0);
  PageOf(master)->AddHorizontalGuide(100000, 0, 1000000, 0, 0);
  PageOf(page)->AddHorizontalGuide(200000, 0, 1000000, 0, 0);
  // A reference, so the changes made further down reach the document that Snap reads them from.
  tagDOCSETTINGS& settings = document->Settings();
  settings.master_guides = 1;
  settings.snap_distance = 30;  // pixels: 30000 units
  settings.grid_visible = 1;
  settings.grid_step_x = settings.grid_step_y = 10000;
  struct Case {
    POINT point;
    POINT snapped;
  };
  // The grid rounds to the nearest 10000 with halves going away from zero: 14999 to 10000, 15000
  // to 20000, -15000 to -20000. A guide within 30000 wins over the grid in its own direction: y =
  // 120000 is already on a grid line but goes to the guide at 100000, and 175000 goes to 200000
  // where the grid would give 180000. In those cases x still follows the grid.
  const Case cases[] = {
      {{14999, 4999}, {10000, 0}},       {{15000, -15000}, {20000, -20000}}, {{-15000, 15000}, {-20000, 20000}},
      {{14999, 190000}, {10000, 200000}}, {{3, 120000}, {0, 100000}},        {{3, 175000}, {0, 200000}},
  };
  for (const Case& c : cases) {
    POINT snapped{};
    EXPECT_EQ(document->Snap(&mapper, page, c.point, &snapped, 0), 1);
    EXPECT_EQ(snapped.x, c.snapped.x) << c.point.x << "," << c.point.y;
    EXPECT_EQ(snapped.y, c.snapped.y) << c.point.x << "," << c.point.y;
  }
  settings.grid_visible = 0;
  settings.master_guides = 0;
  POINT snapped{};
  // The page's own guide at 200000 is 80000 away, beyond the distance of 30000. With nothing to
  // snap to, Snap returns 0 and still fills in the point unchanged.
  EXPECT_EQ(document->Snap(&mapper, page, {3, 120000}, &snapped, 0), 0) << "the master's guides are off";
  EXPECT_EQ(snapped.y, 120000);

  CKWObject4P box;
  box.BeginTrack(window, &mapper);
  box.ResetCreate();
  settings.grid_visible = 1;
  // With a document and a page given, press and release are both snapped: (14999, 15000) to
  // (10000, 20000) and (44000, 46000) to (40000, 50000).
  box.CreateMouseDown(0, {14999, 15000}, window, &mapper, document, page);
  box.CreateMouseUp(0, {44000, 46000}, window, &mapper, document, page);
  box.EndTrack();
  EXPECT_EQ(box.Corners()[0].x, 10000);
  EXPECT_EQ(box.Corners()[0].y, 20000);
  EXPECT_EQ(box.Corners()[2].x, 40000);
  EXPECT_EQ(box.Corners()[2].y, 50000);
  document->Release();
}

}  // namespace
