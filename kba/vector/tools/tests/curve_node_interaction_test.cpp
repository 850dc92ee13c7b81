// SPDX-License-Identifier: GPL-3.0-or-later
// The curve node editor under the pointer, in a view of a real page document: clicks that do
// not move, node and segment drags with and without Shift, closing and joining open ends,
// bending a line, rubber bands; and its marks in exclusive-or on a DIB, which drawn once change
// the expected pixels and drawn twice leave the surface as it was.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "kba/orv_view.h"
#include "kba/vector/document/tests/document_fixture.h"
#include "kba/vector/document/view_server.h"
#include "kba/vector/geometry/point_geometry.h"
#include "tests/support/dib_canvas.h"
#include "kba/vector/tests/scaled_mapper.h"
#include "kba/vector/tools/curve_node_editor.h"
#include "kba/vector/tools/tests/creation_fixture.h"
#include "platform/ui/messages.h"
#include "platform/ui/user.h"

namespace kelvo::test {
namespace {

std::string Text(POINT p) { return "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")"; }

LRESULT PlainProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  return DefWindowProcW(window, message, wparam, lparam);
}

// A page's middle in document units.
constexpr POINT kOrigin{100000, 140000};

class CurveNodeInteraction : public DocumentTest {
 protected:
  // Each step needs the one before: the base class makes the document, the document gives the view
  // server, the server needs the window to create a view, and the view gives the mapper.
  void SetUp() override {
    DocumentTest::SetUp();
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = PlainProc;
    window_class.lpszClassName = L"CurveNodeInteraction";
    // The result is not checked because the class name stays registered in the process: for later
    // tests the call fails, and the window is created from the class that is already there.
    RegisterClassW(&window_class);
    window_ = CreateWindowExW(0, L"CurveNodeInteraction", L"", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr,
                              nullptr, nullptr, nullptr);
    ASSERT_EQ(document_->QueryInterface(IID_IOrvViewServer, reinterpret_cast<void**>(&server_)), S_OK);
    ASSERT_EQ(server_->CreateView(&view_, window_, 0), S_OK);
    ASSERT_EQ(view_->SetCurrentPage(1), S_OK);
    ASSERT_EQ(view_->GetDefaultMapper(&mapper_), S_OK);
    ASSERT_EQ(KvdConstructUIManager(0)->QueryInterface(IID_IOrvUIManager, reinterpret_cast<void**>(&ui_)), S_OK);
    ASSERT_EQ(ui_->RegisterGroup(&GUID_UIDocument, 140, nullptr, 1, &group_), S_OK);
    ContinueCurves(true);
  }
  // An assertion that fails in SetUp ends it early, but TearDown still runs, so any of these may
  // be null. The base class comes last because it owns the document that the view belongs to.
  void TearDown() override {
    if (ui_) ui_->Release();
    if (mapper_) mapper_->Release();
    if (view_) view_->Release();
    if (server_) server_->Release();
    if (window_) DestroyWindow(window_);
    DocumentTest::TearDown();
  }
  // Command 39 stays enabled either way; the option itself is the lowest bit of the state.
  void ContinueCurves(bool on) { ui_->SetState(group_, 39, on ? 1 | kUIStateEnabled : kUIStateEnabled, 0); }
  POINT Pixels(POINT document) const {
    POINT out{};
    mapper_->TransformPoints(&document, &out, 1, nullptr, nullptr, 0);
    return out;
  }
  // One gesture: a press on a document point, moves to the others, the release.
  int Gesture(CCurveNodeEditor& editor, POINT press, const std::vector<POINT>& moves, uint32_t modifiers = 0,
              bool bend = false) {
    // Press takes view pixels and Drag takes document points, so the press is converted and the
    // moves are not. An empty list of moves makes a plain click.
    editor.Press(view_, Pixels(press), modifiers, bend, ui_);
    // No document: the points are not snapped.
    for (POINT p : moves) editor.Drag(p, mapper_, nullptr, view_, modifiers, false, kNodeTypeCusp, ui_);
    return editor.Release(modifiers, ui_);
  }
  // The document units of one view pixel.
  int Pixel() const {
    // Converts a length, not a position, so the origin of the view does not enter into the result.
    int one = 1, units = 1;
    mapper_->ConvertCoords(&one, &units, 1, kMapToDocument | kMapLengths);
    return units;
  }
  // The point an offset from the origin in hundredths of a view pixel.
  POINT At(int dx, int dy) const {
    // Multiplies in 64 bits before dividing, so that a large offset cannot overflow an int.
    // At(20000, 0) is 200 pixels to the right of the origin, and At(400, 300) is 4 pixels right
    // and 3 down.
    return {kOrigin.x + static_cast<LONG>(int64_t{dx} * Pixel() / 100),
            kOrigin.y + static_cast<LONG>(int64_t{dy} * Pixel() / 100)};
  }
  // The document point the editor takes for a press on a document point: its pixel's.
  POINT Pressed(POINT document) const {
    // Going to whole pixels and back loses the fraction of a pixel, so the result may differ
    // slightly from the argument. Expected values for a dragged segment must start from this
    // point.
    POINT pixel = Pixels(document), out{};
    mapper_->TransformPoints(&pixel, &out, 1, nullptr, nullptr, kMapToDocument);
    return out;
  }
  // Three lines from the origin, open: right, down, left.
  CCurveNodeEditor Hook() const {
    // The nodes lie at pixel offsets (0, 0), (200, 0), (200, 200) and (0, 200). The sides are long
    // enough that a press on a side's middle is far from the nodes.
    CCurveNodeEditor editor;
    editor.NewPath();
    editor.AddLine(At(0, 0), At(20000, 0));
    editor.AddLine(At(20000, 0), At(20000, 20000));
    editor.AddLine(At(20000, 20000), At(0, 20000));
    editor.Normalise();
    return editor;
  }

  HWND window_ = nullptr;
  IOrvViewServer* server_ = nullptr;
  IOrvView* view_ = nullptr;
  IOrvMapper* mapper_ = nullptr;
  IOrvUIManager* ui_ = nullptr;
  uint32_t group_ = 0;
};

// Puts the closed flag, kind and points of all segments into one string, so that a single
// comparison shows any change of geometry. Selection flags are left out on purpose: a click
// changes them and must not change this text.
std::string Outline(const CCurveNodeEditor& editor) {
  std::string text;
  for (int32_t p = 0; p < editor.PathCount(); ++p) {
    const CNodePath& path = editor.Path(p);
    text += path.closed ? "closed" : "open";
    for (const NodeSegment& s : path.segments) {
      text += s.IsBezier() ? " C" + Text(s.control1) + Text(s.control2) : " L";
      text += Text(s.start) + Text(s.end);
    }
    text += ";";
  }
  return text;
}

TEST_F(CurveNodeInteraction, AClickThatDoesNotMoveChangesNoPoint) {
  CCurveNodeEditor editor = Hook();
  const std::string before = Outline(editor);
  // The pointer moves 2 pixels each way, which the editor still takes for a click, although Drag
  // was called.
  EXPECT_EQ(Gesture(editor, At(20000, 0), {At(20000 + 200, -200)}), 1);
  EXPECT_EQ(Outline(editor), before);
  EXPECT_TRUE(editor.Path(0).segments[1].start_selected) << "the node is selected";

  // The press is on the middle of segment 1. Its start is the node selected before, so the
  // selection stays at one node.
  EXPECT_EQ(Gesture(editor, At(20000, 10000), {At(20000 + 200, 10000)}), 1);
  EXPECT_EQ(Outline(editor), before);
  EXPECT_EQ(editor.SelectedCount(), 1);
  EXPECT_TRUE(editor.Path(0).segments[1].start_selected) << "a segment click selects its start";
  EXPECT_FALSE(editor.Path(0).segments[2].start_selected);
}

TEST_F(CurveNodeInteraction, ShiftKeepsTheControlPointsOfADraggedNode) {
  for (uint32_t modifiers : {0u, kShiftBits}) {
    CCurveNodeEditor editor;
    editor.NewPath();
    editor.AddBezier(At(0, 0), At(5000, -5000), At(15000, -5000), At(20000, 0));
    editor.AddBezier(At(20000, 0), At(25000, 5000), At(35000, 5000), At(40000, 0));
    editor.Normalise();
    Gesture(editor, At(20000, 0), {});  // selects the node
    // Shift is not given to the press, just to the moves and the release, so it takes effect
    // during the drag.
    editor.Press(view_, Pixels(At(20000, 0)), 0, false, ui_);
    // The moves are absolute positions, not steps: the node must end at the last point, not at the
    // sum of the two offsets.
    for (POINT p : {At(21000, 0), At(22000, 3000)}) {
      editor.Drag(p, mapper_, nullptr, view_, modifiers, false, kNodeTypeCusp, ui_);
    }
    editor.Release(modifiers, ui_);
    const CNodePath& path = editor.Path(0);
    EXPECT_EQ(Text(path.segments[0].end), Text(At(22000, 3000)));
    EXPECT_EQ(Text(path.segments[1].start), Text(At(22000, 3000)));
    const POINT by{At(22000, 3000).x - At(20000, 0).x, At(22000, 3000).y - At(20000, 0).y};
    const POINT c2 = At(15000, -5000), c1 = At(25000, 5000);
    // The node moved by 20 pixels right and 30 down. Without Shift both neighbouring control
    // points move by the same amount, so the shape of the joint is kept; with Shift they stay
    // where they were.
    EXPECT_EQ(Text(path.segments[0].control2), Text(modifiers ? c2 : POINT{c2.x + by.x, c2.y + by.y})) << modifiers;
    EXPECT_EQ(Text(path.segments[1].control1), Text(modifiers ? c1 : POINT{c1.x + by.x, c1.y + by.y})) << modifiers;
  }
}

TEST_F(CurveNodeInteraction, AnOpenEndDraggedOntoTheOtherEndCloses) {
  struct Row {
    const char* what;
    bool option;
    bool star_arm;
    bool closes;
  };
  const Row rows[] = {
      {"with the option", true, false, true},
      {"without the option", false, false, false},
      {"editing a star arm", true, true, false},
  };
  for (const Row& row : rows) {
    ContinueCurves(row.option);
    CCurveNodeEditor editor = Hook();
    editor.SetStarArm(row.star_arm);
    // The click selects the last end first, so that the next gesture starts on a node that is
    // already selected.
    Gesture(editor, At(0, 20000), {});
    // The first move leads well away from both ends, and the second stops 4 and 3 pixels from the
    // first node. If the path closes, the end lands exactly on that node; if not, it stays where
    // the pointer left it.
    Gesture(editor, At(0, 20000), {At(-10000, 10000), At(400, 300)});
    EXPECT_EQ(editor.Path(0).closed != 0, row.closes) << row.what;
    EXPECT_EQ(Text(editor.Path(0).segments[2].end), Text(row.closes ? At(0, 0) : At(400, 300))) << row.what;
  }
}

TEST_F(CurveNodeInteraction, AnOpenEndDraggedOntoAnotherSubPathJoinsThem) {
  CCurveNodeEditor editor = Hook();
  editor.NewPath();
  editor.AddLine(At(50000, 0), At(70000, 0));
  editor.Normalise();
  Gesture(editor, At(0, 20000), {});
  // The drag stops 3 pixels left of and 2 below the far end of the second sub-path. That end
  // becomes the joint, so the added line has to be turned round to run from 70000 to 50000, and 3
  // + 1 segments remain.
  Gesture(editor, At(0, 20000), {At(30000, 10000), At(70000 - 300, 200)});
  ASSERT_EQ(editor.PathCount(), 1);
  const CNodePath& path = editor.Path(0);
  ASSERT_EQ(path.Count(), 4);
  EXPECT_EQ(Text(path.segments[2].end), Text(At(70000, 0))) << "the end met the other's last end";
  EXPECT_EQ(Text(path.segments[3].start), Text(At(70000, 0)));
  EXPECT_EQ(Text(path.segments[3].end), Text(At(50000, 0))) << "the other sub-path was reversed";
}

TEST_F(CurveNodeInteraction, ABentLinePassesThroughThePointer) {
  CCurveNodeEditor editor = Hook();
  // The pointer ends 60 pixels above the middle of the first side. The bend flag turns the line
  // into a Bezier and leaves its two ends in place.
  const POINT pointer = At(10000, -6000);
  Gesture(editor, At(10000, 0), {At(10000, -3000), pointer}, 0, true);
  const NodeSegment& s = editor.Path(0).segments[0];
  ASSERT_TRUE(s.IsBezier());
  // The control points are whole units, so the curve need not hit the pointer exactly; two pixels
  // are allowed.
  EXPECT_EQ(IsOnBezier(s.start, s.control1, s.control2, s.end, pointer, 2 * Pixel(), nullptr, nullptr), 1)
      << Text(s.control1) << Text(s.control2);
  EXPECT_EQ(Text(s.start), Text(At(0, 0)));
  EXPECT_EQ(Text(s.end), Text(At(20000, 0)));

  CCurveNodeEditor moved = Hook();
  Gesture(moved, At(20000, 10000), {At(25000, 10000)});
  // A segment has no node under the pointer, so its move is measured from the document point of
  // the pressed pixel. Taking At(20000, 10000) itself could be off by the fraction lost in
  // rounding.
  const POINT by{At(25000, 10000).x - Pressed(At(20000, 10000)).x, At(25000, 10000).y - Pressed(At(20000, 10000)).y};
  const POINT corner = At(20000, 0);
  EXPECT_EQ(Text(moved.Path(0).segments[1].start), Text({corner.x + by.x, corner.y + by.y}))
      << "without the flag a line moves whole";
  EXPECT_EQ(Text(moved.Path(0).segments[0].end), Text({corner.x + by.x, corner.y + by.y}));
  EXPECT_EQ(Text(moved.Path(0).segments[0].start), Text(At(0, 0)));
}

TEST_F(CurveNodeInteraction, RubberBands) {
  CCurveNodeEditor editor = Hook();
  // The press is 50 pixels from the nearest side, so it starts a band instead of a drag. The band
  // spans 150 to 250 across and -50 to 250 down, which takes in the nodes at (200, 0) and (200,
  // 200) and leaves out the two at 0.
  EXPECT_EQ(Gesture(editor, At(15000, -5000), {At(16000, -4000), At(25000, 25000)}), 1);
  EXPECT_EQ(editor.SelectedCount(), 2);
  EXPECT_TRUE(editor.Path(0).segments[1].start_selected);
  EXPECT_TRUE(editor.Path(0).segments[2].start_selected);

  Gesture(editor, At(-5000, -5000), {At(-4000, -4000), At(5000, 5000)}, kShiftBits);
  EXPECT_EQ(editor.SelectedCount(), 3) << "Shift adds";
  Gesture(editor, At(-5000, -5000), {At(-4000, -4000), At(5000, 5000)});
  EXPECT_EQ(editor.SelectedCount(), 1) << "without Shift the band replaces the selection";

  // Two nodes selected move together.
  editor.SelectAllNodes();
  // The press is on a selected node, so the whole selection moves by 30 pixels right and 10 down:
  // (0, 0) goes to (30, 10) and (0, 200) to (30, 210).
  Gesture(editor, At(20000, 0), {At(21000, 0), At(23000, 1000)});
  EXPECT_EQ(Text(editor.Path(0).segments[0].start), Text(At(3000, 1000)));
  EXPECT_EQ(Text(editor.Path(0).segments[2].end), Text(At(3000, 21000)));
}

// ---- Marks ----

constexpr int kSize = 120;

std::vector<uint32_t> Surface(const DibCanvas& canvas) {
  std::vector<uint32_t> pixels;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) pixels.push_back(canvas.At(x, y));
  return pixels;
}

// Counts the pixels that are not 0, which works as a measure of what was drawn because the tests
// expect a surface without marks to hold zeros.
size_t Lit(const DibCanvas& canvas) {
  size_t lit = 0;
  for (uint32_t p : Surface(canvas)) lit += p != 0;
  return lit;
}

void ExclusiveOr(const DibCanvas& canvas) {
  // This mode writes NOT (pen XOR pixel). Doing it twice with the same pen gives back the pixel,
  // whatever the pen's colour, and a black pen inverts it. The null brush keeps shapes hollow.
  SetROP2(canvas.dc(), R2_NOTXORPEN);
  SelectObject(canvas.dc(), GetStockObject(BLACK_PEN));
  SelectObject(canvas.dc(), GetStockObject(NULL_BRUSH));
}

// A line and a Bezier in document units a hundred to the pixel.
CCurveNodeEditor Drawn() {
  CCurveNodeEditor editor;
  editor.NewPath();
  // At this scale the nodes fall on pixels (20, 30), (60, 30) and (100, 90), far enough inside the
  // 120 by 120 surface that no mark is cut off and missing from the count.
  editor.AddLine({2000, 3000}, {6000, 3000});
  editor.AddBezier({6000, 3000}, {8000, 3000}, {10000, 6000}, {10000, 9000});
  editor.Normalise();
  return editor;
}

TEST(CurveNodeMarks, DrawnOnceTheyChangeTheirPixelsAndTwiceNone) {
  ScaledMapper mapper(0.01);
  CCurveNodeEditor editor = Drawn();
  DibCanvas canvas(kSize, kSize);
  ExclusiveOr(canvas);
  editor.DrawEditorMarks(nullptr, mapper.get(), canvas.dc());
  // The outline of a 7 by 7 square has 4 * 7 - 4 = 24 pixels. The shared node must be drawn once:
  // drawn for both of its segments it would cancel itself out.
  EXPECT_EQ(Lit(canvas), 3u * 24) << "three hollow 7 by 7 node squares, the first one orange";
  editor.DrawEditorMarks(nullptr, mapper.get(), canvas.dc());
  EXPECT_EQ(Lit(canvas), 0u);

  // Selecting changes what the marks are, so it must happen while the surface is empty. Between
  // two calls that are to cancel, the editor has to stay as it is.
  editor.Path(0).SelectStart(1, true);
  editor.Normalise();
  editor.DrawEditorMarks(nullptr, mapper.get(), canvas.dc());
  EXPECT_GT(Lit(canvas), 3u * 24) << "a filled node, its control lines and the highlighted segment";
  editor.DrawEditorMarks(nullptr, mapper.get(), canvas.dc());
  EXPECT_EQ(Lit(canvas), 0u);

  editor.DrawCreationMarks(mapper.get(), canvas.dc(), false);
  // Checked before the second drawing, because a call that draws nothing would also leave the
  // surface empty.
  EXPECT_GT(Lit(canvas), 0u);
  editor.DrawCreationMarks(mapper.get(), canvas.dc(), false);
  EXPECT_EQ(Lit(canvas), 0u);
  editor.DrawCreationMarks(mapper.get(), canvas.dc(), true);
  editor.DrawCreationMarks(mapper.get(), canvas.dc(), true);
  EXPECT_EQ(Lit(canvas), 0u);
}

// After a change the next update of the command states fires command 46 plus the selected
// node's type once: 46 for none, 47 symmetric, 48 smooth, 49 cusp.
TEST_F(CurveNodeInteraction, TheNodeTypeIsFiredOnceAfterAChange) {
  IOrvToolHost* host = nullptr;
  ASSERT_EQ(document_->QueryInterface(IID_IOrvToolHost, reinterpret_cast<void**>(&host)), S_OK);
  StyleSource recorder;
  ASSERT_EQ(host->AddTool(&recorder, nullptr, nullptr, nullptr, 0, nullptr), S_OK);
  host->Start();
  // Makes the host the manager's context, so that commands fired by the editor reach the recorder
  // added to it as a tool.
  ui_->SetContext(nullptr, nullptr, host);
  const struct {
    int type;  // the node type to give the selected node, or -1 for no node selected
    uint32_t fired;
  } rows[] = {{-1, 46}, {kNodeTypeCusp, 49}, {kNodeTypeSmooth, 48}, {kNodeTypeSymmetric, 47}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.fired);
    // Two curved segments meeting in a cusp.
    CCurveNodeEditor editor;
    editor.NewPath();
    editor.AddBezier({-30000, 0}, {-20000, 0}, {-10000, -10000}, {0, 0});
    editor.AddBezier({0, 0}, {30000, 0}, {40000, 10000}, {50000, 0});
    // In the row with -1 this passes false, so no node is selected and the type is left alone.
    editor.Path(0).SelectStart(1, row.type >= 0);
    editor.Normalise();
    if (row.type >= 0) editor.SetNodeType(row.type);
    editor.Normalise();
    // Enabled, whatever the states of the last update left.
    for (uint32_t item = 46; item <= 49; ++item) ui_->SetStateBits(group_, item, kUIStateEnabled, 0);
    // Cleared after the states are set, so that the list holds just what the two updates below
    // fire.
    recorder.fired.clear();
    editor.UpdateCommandStates(ui_);
    // The second update follows no change and must add nothing; the comparison with a list of one
    // entry would fail otherwise.
    editor.UpdateCommandStates(ui_);
    EXPECT_EQ(recorder.fired, std::vector<uint32_t>{row.fired}) << "once, for the change";
  }
  // The recorder is a local object, so the manager must let go of the host, and the host of the
  // recorder, before the function ends.
  ui_->SetContext(nullptr, nullptr, nullptr);
  host->RemoveTool(&recorder);
  host->Release();
}

TEST_F(CurveNodeInteraction, RedrawingTheChangesGivesTheNewMarks) {
  CCurveNodeEditor editor;
  editor.NewPath();
  editor.AddLine(At(0, 0), At(4000, 0));
  editor.AddBezier(At(4000, 0), At(6000, 0), At(8000, 3000), At(8000, 6000));
  editor.Normalise();
  const POINT corner = Pixels(At(0, 0));
  // The surface is a window onto the view's pixels near the path.
  const auto draw = [&](DibCanvas& canvas, auto&& how) {
    // Shifts the drawing so that the view pixel of the first node falls on (20, 20). The path is
    // 80 by 60 pixels in size and so ends at (100, 80), inside the surface.
    SetViewportOrgEx(canvas.dc(), 20 - corner.x, 20 - corner.y, nullptr);
    how(canvas.dc());
  };
  DibCanvas changed(kSize, kSize), fresh(kSize, kSize);
  ExclusiveOr(changed);
  ExclusiveOr(fresh);
  draw(changed, [&](HDC dc) { editor.DrawEditorMarks(view_, mapper_, dc); });
  // The press alone selects the node. The first surface still shows the marks from before it, and
  // RedrawSelectionChanges must turn them into the new ones, while the second surface gets the new
  // marks drawn from nothing.
  editor.Press(view_, Pixels(editor.Path(0).segments[1].start), 0, false, ui_);
  draw(changed, [&](HDC dc) { editor.RedrawSelectionChanges(view_, mapper_, dc); });
  draw(fresh, [&](HDC dc) { editor.DrawEditorMarks(view_, mapper_, dc); });
  EXPECT_GT(Lit(fresh), 0u);
  EXPECT_EQ(Surface(changed), Surface(fresh));

  // The drag feedback drawn twice leaves nothing; the drag's own control lines come off once.
  editor.Drag(editor.Path(0).segments[1].start, mapper_, document_, view_, 0, false, kNodeTypeCusp, ui_);
  const POINT moved{editor.Path(0).segments[1].start.x + 10 * Pixel(), editor.Path(0).segments[1].start.y + 8 * Pixel()};
  editor.Drag(moved, mapper_, document_, view_, 0, false, kNodeTypeCusp, ui_);
  DibCanvas feedback(kSize, kSize);
  ExclusiveOr(feedback);
  draw(feedback, [&](HDC dc) { editor.DrawEditorMarks(view_, mapper_, dc); });
  const std::vector<uint32_t> marks = Surface(feedback);
  draw(feedback, [&](HDC dc) { editor.DrawDragFeedback(view_, dc, mapper_); });
  // Shows that the feedback draws something; the final check for an empty surface would also pass
  // if it drew nothing.
  EXPECT_NE(Surface(feedback), marks);
  draw(feedback, [&](HDC dc) { editor.DrawDragFeedback(view_, dc, mapper_); });
  // The first feedback call also takes off the drag's control lines, so by now the surface holds
  // the marks without those lines. Drawing the marks once more, without them, must clear it.
  draw(feedback, [&](HDC dc) { editor.DrawEditorMarks(view_, mapper_, dc); });
  EXPECT_EQ(Lit(feedback), 0u) << "the static marks less the lines the feedback took off, and the feedback twice";
}

// Writes down the last point each status and ruler command was handed.
class PointLog final : public COrvUnknown<IOrvUICtrlObject, IID_IOrvUICtrlObject> {
 public:
  HRESULT StateChanged(uint32_t, uint32_t, uint32_t) override { return S_OK; }
  HRESULT Invoke(uint32_t, uint32_t item, intptr_t value) override {
    // The value is the address of a point, which is copied here because the pointer is not kept
    // beyond the call. This object may therefore be set just for commands that pass a point.
    points[item] = *reinterpret_cast<const POINT*>(value);
    return S_OK;
  }
  HRESULT Query(uint32_t, uint32_t, intptr_t) override { return S_FALSE; }
  std::map<uint32_t, POINT> points;
};

// Two selected nodes dragged together: the status shows the pointer and the move from the
// pressed node, the rulers the pressed node and the pointer; the feedback drawn twice is gone.
TEST_F(CurveNodeInteraction, SeveralNodesDraggedReportTheMoveAndTheirFeedbackBalances) {
  // Created with new and counted by reference, since the managers are handed it as a control. The
  // test holds its own reference, so that it can read the points until the last Release.
  auto* log = new PointLog;
  log->AddRef();
  IOrvUIManager* view_manager = nullptr;
  ASSERT_EQ(view_->GetViewUIManager(&view_manager, 1), S_OK);
  uint32_t view_group = 0;
  ASSERT_EQ(view_manager->RegisterGroup(&GUID_UIView, 64, nullptr, 1, &view_group), S_OK);
  // One log serves two managers. Its map is keyed by the item number alone, which works because 31
  // and 32 differ from 109 and 110.
  for (uint32_t item : {31u, 32u}) view_manager->SetControl(view_group, item, log);
  for (uint32_t item : {109u, 110u}) ui_->SetControl(group_, item, log);

  CCurveNodeEditor editor;
  editor.NewPath();
  editor.AddLine(At(0, 0), At(4000, 0));
  editor.AddLine(At(4000, 0), At(4000, 4000));
  editor.AddLine(At(4000, 4000), At(0, 4000));
  editor.Path(0).SelectStart(1, true);
  editor.Path(0).SelectStart(2, true);
  editor.Normalise();
  const POINT node = editor.Path(0).segments[1].start;
  editor.Press(view_, Pixels(node), 0, false, ui_);
  const POINT pointer{node.x + 10 * Pixel(), node.y + 8 * Pixel()};
  // No document: the pointer is not snapped.
  editor.Drag(pointer, mapper_, nullptr, view_, 0, false, kNodeTypeCusp, ui_);
  // Looks the item up before reading it: indexing a missing key would insert a point (0, 0), and a
  // command that was not invoked would look like a real report.
  const auto text = [&](uint32_t item) { return log->points.count(item) ? Text(log->points[item]) : "none"; };
  EXPECT_EQ(text(109), Text(pointer));
  EXPECT_EQ(text(110), Text(POINT{10 * Pixel(), 8 * Pixel()}));
  EXPECT_EQ(text(31), Text(node));
  EXPECT_EQ(text(32), Text(pointer));

  const POINT corner = Pixels(At(0, 0));
  DibCanvas feedback(kSize, kSize);
  ExclusiveOr(feedback);
  SetViewportOrgEx(feedback.dc(), 20 - corner.x, 20 - corner.y, nullptr);
  // No static marks are drawn here, so all lit pixels come from the feedback, and the second call
  // must remove every one of them.
  editor.DrawDragFeedback(view_, feedback.dc(), mapper_);
  EXPECT_GT(Lit(feedback), 0u) << "the moved segments and the marks at the moved nodes";
  editor.DrawDragFeedback(view_, feedback.dc(), mapper_);
  EXPECT_EQ(Lit(feedback), 0u);
  EXPECT_EQ(editor.Release(0, ui_), 1);
  const POINT other = At(4000, 4000);
  // The press was on the node at (4000, 0), so the other selected node shows that the whole
  // selection took the move of 10 and 8 pixels.
  EXPECT_EQ(Text(editor.Path(0).segments[2].start), Text(POINT{other.x + 10 * Pixel(), other.y + 8 * Pixel()}))
      << "both nodes moved";

  // The managers must give up the log before the test drops its own reference; ui_ itself lives on
  // until TearDown.
  for (uint32_t item : {109u, 110u}) ui_->SetControl(group_, item, nullptr);
  view_manager->UnregisterGroup(view_group);
  view_manager->Release();
  log->Release();
}

}  // namespace
}  // namespace kelvo::test
