// SPDX-License-Identifier: GPL-3.0-or-later
// Paths made and edited by scripted mouse sequences on a window of the headless host at 1000
// document units a pixel: segments added press by press with a rubber band that leaves the
// window as it was, Ctrl keeping 15-degree directions and the first node closing the path;
// nodes dragged (not before the mouse leaves 3 pixels), an end dropped on the other end or on
// another path's end, and a control point shared by two curves mirrored unless Shift is held.
#include <gtest/gtest.h>

#include <vector>

#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/ui/cursor.h"
#include "platform/ui/user.h"
#include "vexport/model/document.h"
#include "vexport/model/layer.h"
#include "vexport/model/node_helpers.h"
#include "vexport/model/page.h"
#include "vexport/objects/pline.h"
#include "vexport/objects/tests/track_window.h"

namespace {

using namespace vexport;

// The two codes describe the path on either side of a node: `in` the piece arriving, `out` the
// piece leaving, with 0 at an open end. A straight segment is 1. A curve takes 2 to its first
// control point, 3 on to the second and 4 to its end node, so control points are nodes of the list
// too.
struct Node {
  POINT at;
  int32_t in, out;
  bool operator==(const Node& o) const { return at.x == o.at.x && at.y == o.at.y && in == o.in && out == o.out; }
};

// Copies the nodes out, so that a list taken before an edit can be compared with one taken after
// it.
std::vector<Node> NodesOf(CPLine& line) {
  std::vector<Node> nodes;
  for (CNode* node = srvGetFirst(line.GetNodeServer()); node != nullptr; node = nodeGetNext(node)) {
    const CPLineNode* n = PLineNodeOf(node);
    nodes.push_back({n->Point(), n->in, n->out});
  }
  return nodes;
}

// Turns window pixels into document units. The mouse calls take the same units as the nodes, so
// one helper serves both.
POINT Px(int x, int y) { return {x * 1000, y * 1000}; }

struct PathTest : test::TrackWindow {
  HDC dc = nullptr;
  // The window has to exist before its device context can be fetched; TearDown gives the context
  // back before the window goes.
  void SetUp() override {
    TrackWindow::SetUp();
    dc = GetDC(window);
    Whiten();
  }
  void TearDown() override {
    ReleaseDC(window, dc);
    TrackWindow::TearDown();
  }
  void Whiten() {
    const RECT all{0, 0, 100, 80};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  }
  bool White() {
    for (int y = 0; y < 80; ++y)
      for (int x = 0; x < 100; ++x)
        if (GetPixel(dc, x, y) != RGB(255, 255, 255)) return false;
    return true;
  }
  // One segment: press, moves, release, the feedback gone after.
  void Segment(CPLine& line, POINT from, std::vector<POINT> moves, UINT keys = 0) {
    // `moves` must hold at least one point, as the button is released at the last of them. The
    // window has to be white on entry, because both checks below look at all its pixels.
    line.CreateMouseDown(keys, from, window, &mapper, nullptr, nullptr);
    for (POINT p : moves) {
      line.CreateMouseMove(keys | MK_LBUTTON, p, window, &mapper, nullptr, nullptr);
      EXPECT_FALSE(White()) << "the rubber band shows";
    }
    line.CreateMouseUp(keys, moves.back(), window, &mapper, nullptr, nullptr);
    EXPECT_TRUE(White()) << "the rubber band drawn twice is gone";
  }
  // One drag of node editing.
  void Drag(CPLine& line, POINT from, std::vector<POINT> moves, UINT keys = 0, CKWDoc* document = nullptr,
            CNode* page = nullptr) {
    // A failed ASSERT here leaves this helper but not the test that called it, which goes on with
    // its own checks.
    ASSERT_EQ(line.EditMouseDown(keys, from, window, &mapper, document, page), 1);
    for (POINT p : moves) line.EditMouseMove(keys | MK_LBUTTON, p, window, &mapper, document, page);
    line.EditMouseUp(keys, moves.back(), window, &mapper, document, page);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_TRUE(White()) << "the drag's feedback drawn twice is gone";
  }
};

TEST_F(PathTest, SegmentsAreAddedPressByPressAndTheFirstNodeClosesThePath) {
  CPLine line;
  line.BeginTrack(window, &mapper);
  Segment(line, Px(10, 20), {Px(30, 20), Px(60, 20)});
  // The stop at (30, 20) leaves no node: a segment is made from the press and the release alone.
  // The first segment adds two nodes, a later one a single node.
  EXPECT_EQ(NodesOf(line), (std::vector<Node>{{Px(10, 20), 0, 1}, {Px(60, 20), 1, 0}}));
  EXPECT_TRUE(line.IsTrackFinished());
  // From (60, 20) to (90, 48) is 30 across and 28 down, about 43 degrees. The nearest multiple of
  // 15 is 45, so both distances come out equal but for a unit of rounding.
  Segment(line, Px(60, 20), {Px(70, 40), Px(90, 48)}, MK_CONTROL);
  const Node turned = NodesOf(line).back();
  EXPECT_NEAR(turned.at.x - 60000, turned.at.y - 20000, 1) << "Ctrl keeps 45 degrees, not 43";
  EXPECT_FALSE(line.IsClosed());
  // The release at (13, 22) is 3 pixels across and 2 down from the first node, which is near
  // enough. The new last node takes the first one's exact place, (10000, 20000), so a closed path
  // holds that point twice.
  Segment(line, turned.at, {Px(40, 40), Px(13, 22)});
  EXPECT_TRUE(line.IsClosed()) << "3 pixels from the first node";
  EXPECT_TRUE(line.IsClosedPath());
  EXPECT_EQ(NodesOf(line).back().at.x, 10000);
  EXPECT_EQ(NodesOf(line).back().at.y, 20000);
  EXPECT_EQ(NodesOf(line)[2].out, 1) << "the former last node leads on";
  line.EndTrack();
  EXPECT_TRUE(line.IsValid());
}

TEST_F(PathTest, ANodeMovesOnlyOnceTheMouseLeavesThreePixels) {
  CPLine line;
  line.AppendNode(Px(10, 10), 0, 1);
  line.AppendNode(Px(50, 10), 1, 1);
  line.AppendNode(Px(50, 50), 1, 0);
  const std::vector<Node> before = NodesOf(line);
  // No button is down here, so the move just picks the cursor: (51, 12) is 1 pixel across and 2
  // down from the node at (50, 10).
  line.EditMouseMove(0, Px(51, 12), window, &mapper, nullptr, nullptr);
  EXPECT_EQ(line.GetEditCursor(), LoadCursorW(nullptr, IDC_CROSS)) << "over a node";
  line.EditMouseMove(0, Px(30, 30), window, &mapper, nullptr, nullptr);
  EXPECT_EQ(line.GetEditCursor(), nullptr) << "away from the nodes";
  // The press at (50, 51) takes hold of the node at (50, 50). The farthest move is 2 pixels across
  // and 1 down from the press, inside the limit, so nothing is changed.
  Drag(line, Px(50, 51), {Px(51, 52), Px(52, 52)});
  EXPECT_EQ(NodesOf(line), before) << "2 pixels: nothing";
  EXPECT_EQ(line.GetChangedRect(nullptr), 0) << "and no change to redraw";
  EXPECT_EQ(line.EditMouseDown(0, Px(30, 30), window, &mapper, nullptr, nullptr), 0) << "no node there";
  Drag(line, Px(50, 10), {Px(55, 12), Px(70, 15)});
  EXPECT_EQ(NodesOf(line)[1].at.x, 70000);
  EXPECT_EQ(NodesOf(line)[1].at.y, 15000);
  tagBOUNDRECT changed{};
  EXPECT_EQ(line.GetChangedRect(&changed), 1);
  EXPECT_GE(changed.right, 70000) << "the new place";
}

TEST_F(PathTest, TheLastNodeDroppedOnTheFirstClosesThePath) {
  CPLine line;
  line.AppendNode(Px(10, 10), 0, 1);
  line.AppendNode(Px(50, 10), 1, 1);
  line.AppendNode(Px(50, 50), 1, 0);
  // The drop at (13, 14) is 3 pixels across and 4 down from the first node and still closes the
  // path, with the end moved onto (10, 10) exactly.
  Drag(line, Px(50, 50), {Px(30, 30), Px(13, 14)});
  EXPECT_TRUE(line.IsClosed());
  EXPECT_TRUE(line.IsClosedPath());
  EXPECT_EQ(NodesOf(line).back().at.x, 10000);
  EXPECT_EQ(NodesOf(line).back().at.y, 10000);
}

TEST_F(PathTest, AControlPointSharedByTwoCurvesMirrorsTheOtherUnlessShiftIsHeld) {
  for (const UINT keys : {0u, static_cast<UINT>(MK_SHIFT)}) {
    SCOPED_TRACE(keys);
    // The second round starts on a clean window again, with a new path, so that Shift is tested on
    // the same shape.
    Whiten();
    CPLine line;
    line.AppendNode(Px(10, 40), 0, 2);
    line.AppendNode(Px(20, 20), 2, 3);
    line.AppendNode(Px(30, 20), 3, 4);
    line.AppendNode(Px(40, 40), 4, 2);  // ends the first curve, starts the second
    line.AppendNode(Px(50, 60), 2, 3);
    line.AppendNode(Px(60, 60), 3, 4);
    line.AppendNode(Px(70, 40), 4, 0);
    const std::vector<Node> before = NodesOf(line);
    Drag(line, Px(50, 60), {Px(52, 66), Px(55, 70)}, keys);
    const std::vector<Node> after = NodesOf(line);
    EXPECT_EQ(after[4].at.x, 55000);
    EXPECT_EQ(after[4].at.y, 70000);
    if (keys == 0) {
      // The shared node is at (40, 40), so the partner of a control point at (55, 70) lies at 2 *
      // 40 - 55 = 25 and 2 * 40 - 70 = 10.
      EXPECT_EQ(after[2].at.x, 25000) << "mirrored through the shared node";
      EXPECT_EQ(after[2].at.y, 10000);
    } else {
      EXPECT_TRUE(after[2] == before[2]) << "Shift keeps it";
    }
    EXPECT_TRUE(after[3] == before[3]) << "the shared node stays";
  }
}

TEST_F(PathTest, AnEndDroppedOnAnotherPathsEndTakesThatPathIn) {
  CKWDoc* document = new CKWDoc;
  document->AddPage(nullptr, 0);
  document->AddLayer("A", 1, 0, 1, 0, 1);
  CNode* page = document->AddPage(nullptr, 0);
  CNode* layer = nullptr;
  document->FindLayer(page, "A", &layer);
  auto* dragged = new CPLine;
  dragged->AppendNode(Px(10, 10), 0, 1);
  dragged->AppendNode(Px(30, 10), 1, 1);
  dragged->AppendNode(Px(30, 30), 1, 0);
  auto* other = new CPLine;
  other->AppendNode(Px(60, 40), 0, 1);
  other->AppendNode(Px(80, 40), 1, 0);
  document->AddObject(page, layer, dragged, nullptr, 0);
  document->AddObject(page, layer, other, nullptr, 0);
  // The document and page are passed here, unlike in the other drags, because the other path has
  // to be found through them. The drop at (58, 41) is 2 pixels across and 1 down from its first
  // node at (60, 40).
  Drag(*dragged, Px(30, 30), {Px(45, 35), Px(58, 41)}, 0, document, page);
  const std::vector<Node> joined = NodesOf(*dragged);
  // Three nodes and two make four, since the point where the paths meet is kept once. `other` is
  // not used after the drag, as its path has been taken in.
  ASSERT_EQ(joined.size(), 4u);
  EXPECT_EQ(joined[2].at.x, 60000) << "the end lies on the other path's end";
  EXPECT_EQ(joined[3].at.x, 80000);
  EXPECT_EQ(joined[3].out, 0);
  EXPECT_EQ(srvGetCount(LayerOf(layer)->GetObjectList()), 1u) << "the other path is gone";
  document->Release();
}

TEST_F(PathTest, TheNodeMarksOfAnOpenPathAreDrawnTwiceToNothing) {
  CPLine line;
  line.AppendNode(Px(10, 10), 0, 2);
  line.AppendNode(Px(20, 0), 2, 3);
  line.AppendNode(Px(40, 0), 3, 4);
  line.AppendNode(Px(50, 10), 4, 0);
  line.DrawHandles(dc, &mapper, 0);
  // The mark's edge lies 3 pixels left of the node at (50, 10), and being hollow it is tested
  // there and not at its centre.
  EXPECT_EQ(GetPixel(dc, 47, 10), RGB(255, 0, 0)) << "a red hollow square at the last node";
  EXPECT_NE(GetPixel(dc, 20, 2), RGB(255, 255, 255)) << "a control point's square";
  // The same call with the same arguments serves to draw and to erase, so the marks have to be
  // drawn in a mode where the second pass undoes the first.
  line.DrawHandles(dc, &mapper, 0);
  EXPECT_TRUE(White());
}

}  // namespace
