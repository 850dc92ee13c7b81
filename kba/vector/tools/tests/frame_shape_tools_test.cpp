// SPDX-License-Identifier: GPL-3.0-or-later
// The frame-editing tools on a real page document and view: bitmaps, rectangles and ellipses
// placed from their records, their tools made by the class ids the objects name, and scripted
// drags of the frame's handles, the rotation handle, the corner-rounding handles and the arc
// handles that end in the object's record in one undo step, or, dropped, leave it as it was;
// the exclusive-or marks seen in the view's window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "kba/vector/objects/bitmap_object.h"
#include "kba/vector/tools/ellipse_shape_tool.h"
#include "kba/vector/tools/frame_shape_tool.h"
#include "kba/vector/tools/rect_shape_tool.h"
#include "kba/vector/tools/star_shape_tool.h"
#include "kba/vector/tools/tests/shape_edit_fixture.h"
#include "kba/vector/tools/tool_geometry.h"

namespace kelvo::test {
namespace {

// The frame of every test in view pixels: 100 by 60 pixels, P1 at the top left, clockwise.
constexpr PixelFrame kFrame{{{100, 80}, {200, 80}, {200, 140}, {100, 140}}};
constexpr POINT kCentre = ViewPoint(150, 110);
constexpr POINT kRotationHandle = ViewPoint(175, 110);

POINT FrameUnits(int i) { return DocPoint(kFrame.p[i].x, kFrame.p[i].y); }

std::vector<uint8_t> BitmapRecord() {
  const POINT frame[4] = {FrameUnits(0), FrameUnits(1), FrameUnits(2), FrameUnits(3)};
  return ObjectRecordBytes(55, 8000, 4000, frame).Put<uint32_t>(0).Finish();
}
std::vector<uint8_t> RectRecord(uint32_t style, float ratio) {
  const POINT frame[4] = {FrameUnits(0), FrameUnits(1), FrameUnits(2), FrameUnits(3)};
  return ObjectRecordBytes(50, 25400, 15240, frame).Put<uint32_t>(style).Put<float>(ratio).Finish();
}
std::vector<uint8_t> EllipseRecord(const POINT (&frame)[4], float start, float end, int32_t kind) {
  return ObjectRecordBytes(51, 25400, 15240, frame).Put<float>(start).Put<float>(end).Put<int32_t>(kind).Finish();
}
std::vector<uint8_t> EllipseRecord(float start, float end, int32_t kind) {
  const POINT frame[4] = {FrameUnits(0), FrameUnits(1), FrameUnits(2), FrameUnits(3)};
  return EllipseRecord(frame, start, end, kind);
}
std::vector<uint8_t> StarRecord() {
  const POINT frame[4] = {FrameUnits(0), FrameUnits(1), FrameUnits(2), FrameUnits(3)};
  return StarRecordBytes(25400, 15240, frame, 5, 0.5f, {});
}

// The press, a step past the drag threshold and the release.
std::vector<POINT> Gesture(POINT from, POINT to) { return {from, POINT{from.x + 4, from.y + 4}, to}; }

class FrameShapeToolTest : public ShapeEditTest {
 protected:
  std::string LastSize() const {
    std::string last;
    for (const std::string& line : commands_->passed) {
      if (line.rfind("110 ", 0) == 0) last = line;
    }
    return last;
  }
  void KeepShape(bool on) {
    if (on) {
      manager_->SetStateBits(group_, 91, 1, 0);
    } else {
      manager_->ClearStateBits(group_, 91, 1, 0);
    }
  }
};

POINT Minus(POINT a, POINT b) { return POINT{a.x - b.x, a.y - b.y}; }
POINT Plus(POINT a, POINT b) { return POINT{a.x + b.x, a.y + b.y}; }
// The direction from a to b in radians, counterclockwise on the screen.
double Direction(POINT a, POINT b) { return std::atan2(double(a.y - b.y), double(b.x - a.x)); }

// The frames the handle rules give for the pointer `s` where the document snaps it.
using FrameRule = std::vector<POINT> (*)(POINT s);
std::vector<POINT> CornerFree(POINT s) { return {FrameUnits(0), FrameUnits(1), s, FrameUnits(3)}; }
std::vector<POINT> CornerKept(POINT s) {
  return {FrameUnits(0), {s.x, FrameUnits(1).y}, s, {FrameUnits(0).x, s.y}};
}
std::vector<POINT> FirstCornerFree(POINT s) { return {s, FrameUnits(1), FrameUnits(2), FrameUnits(3)}; }
std::vector<POINT> SideFree(POINT s) {
  const POINT p2 = FrameUnits(1), p3 = FrameUnits(2);
  const POINT d = Minus(POINT{p2.x / 2 + p3.x / 2, p2.y / 2 + p3.y / 2}, s);
  return {FrameUnits(0), Minus(p2, d), Minus(p3, d), FrameUnits(3)};
}
std::vector<POINT> SideKept(POINT s) {
  return {FrameUnits(0), {s.x, FrameUnits(1).y}, {s.x, FrameUnits(2).y}, FrameUnits(3)};
}
std::vector<POINT> Centre(POINT s) {
  const POINT d = Minus(s, DocPoint(kCentre.x, kCentre.y));
  return {Plus(FrameUnits(0), d), Plus(FrameUnits(1), d), Plus(FrameUnits(2), d), Plus(FrameUnits(3), d)};
}

struct ResizeCase {
  const char* name;
  int handle;
  bool keep_shape;
  POINT to;
  FrameRule expect;
};

TEST_F(FrameShapeToolTest, AHandleDragResizesTheFrameInOneUndoStep) {
  const ResizeCase cases[] = {
      {"corner, free", 5, false, {230, 170}, CornerFree},
      {"corner, keeping the shape", 5, true, {230, 170}, CornerKept},
      {"first corner, free", 1, false, {90, 60}, FirstCornerFree},
      {"side, free", 4, false, {240, 120}, SideFree},
      {"side, keeping the shape", 4, true, {240, 120}, SideKept},
      {"centre", 9, false, {160, 100}, Centre},
  };
  for (const ResizeCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto* tool = Edit<CBmpShapeTool>(CLSID_BitmapObj, BitmapRecord());
    ASSERT_NE(tool, nullptr);
    const std::vector<uint8_t> before = Made();
    KeepShape(c.keep_shape);
    const POINT handle = FrameHandlePoint(kFrame.p, c.handle);
    // Pressed two pixels off the handle's point, within its reach.
    EXPECT_EQ(Drag(Gesture(POINT{handle.x + 2, handle.y - 2}, c.to)), S_OK);
    EXPECT_EQ(CornersOf(Made()), c.expect(SnapOf(c.to)));
    // The status shows the offset from the grabbed handle, not from the pointer at the press.
    const POINT offset = Minus(SnapOf(c.to), DocPoint(handle.x, handle.y));
    EXPECT_EQ(LastSize(), "110 " + std::to_string(offset.x) + "," + std::to_string(offset.y));
    EXPECT_EQ(UndoName(), "Edit Bitmap");
    ASSERT_EQ(Undo(), S_OK);
    EXPECT_EQ(Made(), before) << "the one step gives the record back";
    EXPECT_EQ(UndoName(), "none");
    host_->RemoveTool(tool_);
    tool_->Release();
    tool_ = nullptr;
  }
}

TEST_F(FrameShapeToolTest, ShiftSwitchesKeepingTheShapeWhileTheHandleIsHeld) {
  const POINT to = ViewPoint(230, 170);
  const POINT right = ToPixel(SnapOf(to));
  for (bool held_to_release : {true, false}) {
    SCOPED_TRACE(held_to_release ? "held" : "let go");
    ASSERT_NE(Edit<CBmpShapeTool>(CLSID_BitmapObj, BitmapRecord()), nullptr);
    Mouse(kToolLeftDown, ViewPoint(200, 140));
    Mouse(kToolMouseMove, ViewPoint(210, 150));
    Mouse(kToolMouseMove, to);
    // Free, the right side runs from P2 diagonally to the pointer; keeping the shape, straight down.
    EXPECT_EQ(ColourNear(Photograph("free", false), ViewPoint(right.x, 100)), 0);
    Key(kToolModifierDown, kModifierShift);
    EXPECT_GT(ColourNear(Photograph("kept", false), ViewPoint(right.x, 100)), 0) << "no move is needed";
    if (!held_to_release) Key(kToolModifierUp, kModifierShift);
    EXPECT_EQ(Mouse(kToolLeftUp, to), S_OK);
    if (held_to_release) Key(kToolModifierUp, kModifierShift);
    EXPECT_EQ(CornersOf(Made()), held_to_release ? CornerKept(SnapOf(to)) : CornerFree(SnapOf(to)));
    host_->RemoveTool(tool_);
    tool_->Release();
    tool_ = nullptr;
  }
}

TEST_F(FrameShapeToolTest, TheRotationHandleTurnsTheFrameAboutItsCentre) {
  struct Case {
    const char* name;
    bool ctrl;
  };
  // The pointer lies about 31 degrees above the centre's right; Ctrl snaps to 30.
  const POINT to = ViewPoint(180, 92);
  const POINT centre = DocPoint(kCentre.x, kCentre.y);
  for (const Case& c : {Case{"free", false}, Case{"snapped", true}}) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(Edit<CBmpShapeTool>(CLSID_BitmapObj, BitmapRecord()), nullptr);
    Mouse(kToolLeftDown, kRotationHandle);
    Mouse(kToolMouseMove, ViewPoint(178, 100));
    if (c.ctrl) Key(kToolModifierDown, kModifierLeftCtrl);
    Mouse(kToolMouseMove, to);
    EXPECT_EQ(Mouse(kToolLeftUp, to), S_OK);
    if (c.ctrl) Key(kToolModifierUp, kModifierLeftCtrl);
    const double angle = c.ctrl ? std::numbers::pi / 6 : Direction(centre, SnapOf(to));
    const std::vector<POINT> corners = CornersOf(Made());
    const std::vector<POINT> expect = Turned(Units(kFrame), centre, angle);
    ASSERT_EQ(corners.size(), 4u);
    for (size_t i = 0; i < 4; ++i) EXPECT_TRUE(Near(corners[i], expect[i], 3)) << "corner " << i + 1 << " " << corners[i] << " " << expect[i];
    // The rotation handle stays on the line from the centre to the middle of P2-P3.
    const POINT handle = static_cast<CBmpShapeTool*>(tool_)->RotationHandle();
    const POINT side{(corners[1].x + corners[2].x) / 2, (corners[1].y + corners[2].y) / 2};
    const double cross = double(handle.x - centre.x) * (side.y - centre.y) - double(handle.y - centre.y) * (side.x - centre.x);
    EXPECT_LT(std::abs(cross) / std::hypot(side.x - centre.x, side.y - centre.y), 3.0);
    EXPECT_EQ(UndoName(), "Edit Bitmap");
    host_->RemoveTool(tool_);
    tool_->Release();
    tool_ = nullptr;
  }
}

TEST_F(FrameShapeToolTest, AHandleMovedNoFurtherThanTheThresholdIsAClick) {
  ASSERT_NE(Edit<CBmpShapeTool>(CLSID_BitmapObj, BitmapRecord()), nullptr);
  const std::vector<uint8_t> before = Made();
  styles_.sent.clear();
  Drag({ViewPoint(200, 140), ViewPoint(202, 142)});
  EXPECT_EQ(Made(), before);
  EXPECT_EQ(UndoName(), "none");
  EXPECT_EQ(std::count(styles_.sent.begin(), styles_.sent.end(), kToolClickPassedOn), 1);
}

TEST_F(FrameShapeToolTest, TheMarksAreExclusiveOrAndEscapeDropsTheDrag) {
  ASSERT_NE(Edit<CBmpShapeTool>(CLSID_BitmapObj, BitmapRecord()), nullptr);
  const std::vector<uint8_t> before = Made();
  const std::string still = Photograph("still");
  // The handles at rest: a 7-pixel square about each corner, none on the sides between them.
  EXPECT_NE(PixelOf(still, ViewPoint(203, 140)), PixelOf(still, ViewPoint(203, 125)));
  Mouse(kToolLeftDown, ViewPoint(200, 140));
  Mouse(kToolMouseMove, ViewPoint(210, 150));
  Mouse(kToolMouseMove, ViewPoint(230, 170));
  const std::string dragging = Photograph("dragging", false);
  // The rubber band's bottom side from the pointer to P4, and the filled handle on the pointer.
  EXPECT_GT(ColourNear(dragging, ViewPoint(165, 155)), 0);
  EXPECT_GT(ColourNear(dragging, ToPixel(SnapOf(ViewPoint(230, 170))), "black"), 4);
  EXPECT_EQ(ColourNear(dragging, ViewPoint(165, 120)), 0);
  Key(kToolKey, kToolKeyEscape);
  EXPECT_EQ(Difference(still, Photograph("dropped", false)), 0) << "the surface is as it was";
  EXPECT_EQ(Made(), before);
  EXPECT_EQ(UndoName(), "none");
}

TEST_F(FrameShapeToolTest, AfterAFrameDragEveryMarkIsDrawnAgain) {
  struct Case {
    const char* name;
    REFCLSID object;
    std::vector<uint8_t> record;
  };
  const Case cases[] = {
      {"star", CLSID_StarObj, StarRecord()},
      {"ellipse", CLSID_EllipseObj, EllipseRecord(0, 0, 0)},
      {"arc", CLSID_EllipseObj, EllipseRecord(0.5f, 2.0f, 1)},
      {"rounded rectangle", CLSID_RectObj, RectRecord(2, 0.5f)},
      {"bitmap", CLSID_BitmapObj, BitmapRecord()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* tool = Edit<CFrameShapeTool>(c.object, c.record);
    ASSERT_NE(tool, nullptr);
    KeepShape(true);
    // The whole view drawn with the tool's marks, as the view shows it once it stands.
    view_->DrawDocument(nullptr);
    Settle();
    // The lower right corner dragged out along the diagonal to half as large again.
    const POINT to = ViewPoint(250, 170);
    EXPECT_EQ(Drag(Gesture(ViewPoint(200, 140), to)), S_OK);
    const std::vector<POINT> corners = CornersOf(Made());
    ASSERT_EQ(corners[2], SnapOf(to));
    // The window as the commit's redraw left it, not as the whole copy of Synchronize would.
    ASSERT_TRUE(PassesShown());
    const std::string after = Photograph(std::string(c.name) + "-after", false);
    // The oracle: the whole view drawn anew, with the tool's marks as they stand now.
    view_->DrawDocument(nullptr);
    const std::string whole = Photograph(std::string(c.name) + "-whole");
    for (const POINT& corner : corners) {
      // A corner handle's left side, three pixels left of the corner, dark on the white page.
      const POINT p = ToPixel(corner);
      EXPECT_NE(PixelOf(whole, ViewPoint(p.x - 3, p.y)), "srgb(255,255,255)") << "the oracle draws no handle at " << p;
    }
    EXPECT_EQ(Difference(after, whole), 0) << "marks missing, or old ones left, after the release";
    host_->RemoveTool(tool_);
    tool_->Release();
    tool_ = nullptr;
  }
}

TEST_F(FrameShapeToolTest, ACornerRoundingHandleSetsTheRadius) {
  // Half the shortest side is 30 pixels (7620 units); a ratio of 0.5 puts handle 0 15 pixels
  // right of P1, on P1-P2.
  auto* tool = Edit<CRectShapeTool>(CLSID_RectObj, RectRecord(2, 0.5f));
  ASSERT_NE(tool, nullptr);
  EXPECT_TRUE(Near(tool->CornerHandle(0), DocPoint(115, 80), 2));
  const POINT to = ViewPoint(120, 84);
  EXPECT_EQ(Drag(Gesture(ViewPoint(115, 80), to)), S_OK);
  // The snapped pointer projected onto P1-P2: twice its distance from P1 over the shortest side.
  const auto ratio = static_cast<float>(2.0 * (SnapOf(to).x - FrameUnits(0).x) / 15240);
  const std::vector<uint8_t> made = Made();
  EXPECT_NEAR(ValueAt<float>(made, 80), ratio, 1e-4);
  EXPECT_EQ(ValueAt<uint32_t>(made, 76) & 0xF, 2u);
  EXPECT_EQ(CornersOf(made), Units(kFrame));
  EXPECT_TRUE(Passed("22 " + std::to_string(static_cast<int32_t>(7620 * ratio))))
      << "the radius control shows the radius in document units";
  EXPECT_EQ(UndoName(), "Edit Rectangle");
}

TEST_F(FrameShapeToolTest, AResizeKeepsTheCornerRadius) {
  struct Case {
    const char* name;
    POINT to;
  };
  // The radius is 0.5 x 7620 = 3810 units; a frame 100 pixels high has a half side of about
  // 12700, one 20 pixels high one of about 2540, less than the radius: the ratio stops at 1.
  for (const Case& c : {Case{"grown", {200, 180}}, Case{"shrunk", {200, 100}}}) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(Edit<CRectShapeTool>(CLSID_RectObj, RectRecord(2, 0.5f)), nullptr);
    KeepShape(true);
    EXPECT_EQ(Drag(Gesture(ViewPoint(200, 140), c.to)), S_OK);
    const POINT s = SnapOf(c.to);
    const int32_t half = std::min((s.x - FrameUnits(0).x) / 2, (s.y - FrameUnits(0).y) / 2);
    const std::vector<uint8_t> made = Made();
    EXPECT_EQ(CornersOf(made)[2], s);
    EXPECT_NEAR(ValueAt<float>(made, 80), std::min(1.0f, 3810.0f / static_cast<float>(half)), 1e-4);
    host_->RemoveTool(tool_);
    tool_->Release();
    tool_ = nullptr;
  }
}

TEST_F(FrameShapeToolTest, TheCornerStyleButtonsApplyTheRadiusControl) {
  auto* tool = Edit<CRectShapeTool>(CLSID_RectObj, RectRecord(1, 0));
  ASSERT_NE(tool, nullptr);
  EXPECT_EQ(Fire(22), S_FALSE) << "square corners take no radius";
  EXPECT_EQ(UndoName(), "none");
  commands_->Answer<uint32_t>(18, 2);
  commands_->Answer<int32_t>(22, 3048);
  EXPECT_EQ(Fire(19), S_OK);
  const std::vector<uint8_t> made = Made();
  EXPECT_EQ(ValueAt<uint32_t>(made, 76) & 0xF, 2u);
  EXPECT_NEAR(ValueAt<float>(made, 80), 3048.0f / 7620, 1e-5);
  EXPECT_EQ(UndoName(), "Rectangle");
  ForgetUndo();
  EXPECT_EQ(Fire(20), S_OK);
  EXPECT_EQ(UndoName(), "none") << "the style already set changes nothing";
}

struct ArcCase {
  const char* name;
  bool mirrored;
  POINT to;
};

TEST_F(FrameShapeToolTest, AnArcHandleSetsItsAngle) {
  const double pi = std::numbers::pi;
  const POINT mirrored[4] = {FrameUnits(1), FrameUnits(0), FrameUnits(3), FrameUnits(2)};
  const ArcCase cases[] = {
      {"straight up", false, {150, 60}},
      {"up to the right", false, {200, 60}},
      {"past zero", false, {200, 115}},
      {"mirrored", true, {200, 60}},
  };
  for (const ArcCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> record =
        c.mirrored ? EllipseRecord(mirrored, 0, static_cast<float>(pi), 1) : EllipseRecord(0, static_cast<float>(pi), 1);
    auto* tool = Edit<CEllipseShapeTool>(CLSID_EllipseObj, record);
    ASSERT_NE(tool, nullptr);
    // The start angle 0 lies at the middle of P2-P3.
    const POINT start = ToPixel(tool->ArcHandle(0));
    EXPECT_TRUE(Near(start, c.mirrored ? ViewPoint(100, 110) : ViewPoint(200, 110), 1));
    commands_->passed.clear();
    EXPECT_EQ(Drag(Gesture(start, c.to)), S_OK);
    // Counted from the middle of P2-P3 the way P2 lies: counterclockwise, or clockwise mirrored.
    const double towards = Direction(DocPoint(kCentre.x, kCentre.y), SnapOf(c.to));
    double angle = c.mirrored ? pi - towards : towards;
    if (angle < 0) angle += 2 * pi;
    const std::vector<uint8_t> made = Made();
    EXPECT_NEAR(ValueAt<float>(made, 76), angle, 1e-3);
    EXPECT_NEAR(ValueAt<float>(made, 80), pi, 1e-6);
    EXPECT_EQ(ValueAt<int32_t>(made, 84), 1);
    EXPECT_EQ(UndoName(), "Edit Ellipse");
    EXPECT_TRUE(Passed("28 1"));
    host_->RemoveTool(tool_);
    tool_->Release();
    tool_ = nullptr;
  }
}

TEST_F(FrameShapeToolTest, TheRestOfAnArcsEllipseIsMarkedAlongTheCurve) {
  // An open arc over the top: the rest of the ellipse, a pie through the centre, runs below.
  ASSERT_NE(Edit<CEllipseShapeTool>(CLSID_EllipseObj, EllipseRecord(0.5f, 2.0f, 1)), nullptr);
  const std::string still = Photograph("arc-marks");
  for (const double angle : {2.6, 4.0, 5.5}) {
    // On the ellipse of the 100 by 60 frame about its centre, where the arc leaves off.
    const POINT on{static_cast<LONG>(std::lround(kCentre.x + 50 * std::cos(angle))),
                   static_cast<LONG>(std::lround(kCentre.y - 30 * std::sin(angle)))};
    EXPECT_LT(ColourNear(still, on, "white"), 25) << "no mark on the ellipse at " << angle << " radians";
  }
  // The grey frame outline stands where the ellipse runs near it, not cancelled by the mark.
  for (const POINT side : {ViewPoint(125, 140), ViewPoint(175, 140), ViewPoint(100, 100), ViewPoint(100, 120)}) {
    EXPECT_NE(PixelOf(still, side), "srgb(255,255,255)") << "the frame outline has a gap at " << side;
  }
}

TEST_F(FrameShapeToolTest, TheAngleCommandsSwapTheAnglesOrCloseTheEllipse) {
  auto* tool = Edit<CEllipseShapeTool>(CLSID_EllipseObj, EllipseRecord(0.5f, 2.0f, 0));
  ASSERT_NE(tool, nullptr);
  // The arc's start handle: 0.5 radians up from the right on the ellipse in the frame.
  const POINT start = ToPixel(tool->ArcHandle(0));
  EXPECT_TRUE(Near(start, ViewPoint(150 + static_cast<int>(50 * std::cos(0.5)), 110 - static_cast<int>(30 * std::sin(0.5))), 2));
  EXPECT_EQ(Fire(92), S_OK);
  std::vector<uint8_t> made = Made();
  EXPECT_EQ(ValueAt<float>(made, 76), 2.0f);
  EXPECT_EQ(ValueAt<float>(made, 80), 0.5f);
  EXPECT_EQ(UndoName(), "Ellipse");
  EXPECT_EQ(Fire(93), S_OK);
  made = Made();
  EXPECT_EQ(ValueAt<float>(made, 76), 0.0f);
  EXPECT_EQ(ValueAt<float>(made, 80), 0.0f);
  EXPECT_FALSE(tool->IsArc());
  ASSERT_EQ(Undo(), S_OK);
  EXPECT_EQ(ValueAt<float>(Made(), 76), 2.0f) << "one step each";
}

}  // namespace
}  // namespace kelvo::test
