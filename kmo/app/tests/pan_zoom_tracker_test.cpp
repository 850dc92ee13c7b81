// SPDX-License-Identifier: GPL-3.0-or-later
// The selection of one pan-and-zoom panel: the zone under the pointer with its cursor, and
// drags by each zone that keep the frame's aspect, the least size and the frame's bounds.
#include "kmo/app/pan_zoom_tracker.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/ui/cursor.h"

namespace {

// The rectangle as "(l, t, r, b)", to compare and to show.
std::string Text(const RECT& r) {
  return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", " +
         std::to_string(r.bottom) + ")";
}

SPanZoomMouseEvent Event(int kind, POINT point) {
  SPanZoomMouseEvent event;
  event.kind = kind;
  event.point = point;
  event.cursor = IDC_ARROW;
  return event;
}

// A 4:3 frame of 300 x 225 pixels, as in a panel of 300 x 300.
SPanZoomRectTracker Frame(RECT selection) {
  SPanZoomRectTracker tracker;
  tracker.Reset(300, 225, 4.0 / 3.0);
  tracker.selection = selection;
  return tracker;
}

// Hovers at `from`, presses there, moves to `to` and releases; answers the move's event.
SPanZoomMouseEvent Drag(SPanZoomRectTracker& tracker, POINT from, POINT to) {
  SPanZoomMouseEvent hover = Event(SPanZoomMouseEvent::kMove, from);
  tracker.Track(hover);
  SPanZoomMouseEvent down = Event(SPanZoomMouseEvent::kButtonDown, from);
  tracker.Track(down);
  EXPECT_TRUE(down.capture);
  SPanZoomMouseEvent move = Event(SPanZoomMouseEvent::kMove, to);
  tracker.Track(move);
  SPanZoomMouseEvent up = Event(SPanZoomMouseEvent::kButtonUp, to);
  tracker.Track(up);
  EXPECT_TRUE(up.release && up.dragFinished);
  EXPECT_FALSE(tracker.dragging);
  return move;
}

TEST(PanZoomRectTracker, ALayoutTakesATenthOfTheFrameAsItsLeastSize) {
  SPanZoomRectTracker tracker;
  tracker.Reset(300, 225, 4.0 / 3.0);
  EXPECT_EQ(tracker.minWidth, 30);
  EXPECT_EQ(tracker.minHeight, 22);
  EXPECT_EQ(Text(tracker.selection), Text(RECT{0, 0, 300, 225}));
}

TEST(PanZoomRectTracker, ThePointerFindsEdgesCornersAndTheInsideWithTheirCursors) {
  const struct {
    POINT at;
    int zone;
    LPCWSTR cursor;
  } cases[] = {
      {{50, 53}, SPanZoomRectTracker::kTopLeft, IDC_SIZENWSE},  // the corner strips overlap the edges
      {{50, 120}, SPanZoomRectTracker::kLeft, IDC_SIZEWE},
      {{44, 120}, SPanZoomRectTracker::kNone, IDC_ARROW},
      {{150, 50}, SPanZoomRectTracker::kTop, IDC_SIZENS},
      {{249, 46}, SPanZoomRectTracker::kTopRight, IDC_SIZENESW},
      {{254, 120}, SPanZoomRectTracker::kRight, IDC_SIZEWE},
      {{255, 120}, SPanZoomRectTracker::kNone, IDC_ARROW},
      {{250, 200}, SPanZoomRectTracker::kBottomRight, IDC_SIZENWSE},
      {{150, 196}, SPanZoomRectTracker::kBottom, IDC_SIZENS},
      {{50, 200}, SPanZoomRectTracker::kBottomLeft, IDC_SIZENESW},
      {{150, 120}, SPanZoomRectTracker::kInside, IDC_SIZEALL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.at.x << ", " << c.at.y);
    SPanZoomRectTracker tracker = Frame(RECT{50, 50, 250, 200});
    SPanZoomMouseEvent event = Event(SPanZoomMouseEvent::kMove, c.at);
    tracker.Track(event);
    EXPECT_EQ(tracker.zone, c.zone);
    EXPECT_EQ(event.cursor, c.cursor);
    EXPECT_EQ(event.cursorChanged != 0, c.cursor != IDC_ARROW);
  }
}

TEST(PanZoomRectTracker, APressOutsideEveryZoneStartsNoDrag) {
  SPanZoomRectTracker tracker = Frame(RECT{50, 50, 250, 200});
  SPanZoomMouseEvent hover = Event(SPanZoomMouseEvent::kMove, POINT{10, 10});
  tracker.Track(hover);
  SPanZoomMouseEvent down = Event(SPanZoomMouseEvent::kButtonDown, POINT{10, 10});
  tracker.Track(down);
  EXPECT_FALSE(tracker.dragging);
  EXPECT_FALSE(down.capture);
  SPanZoomMouseEvent move = Event(SPanZoomMouseEvent::kMove, POINT{100, 100});
  tracker.Track(move);
  EXPECT_EQ(Text(tracker.selection), Text(RECT{50, 50, 250, 200}));
  EXPECT_FALSE(move.changing);
}

TEST(PanZoomRectTracker, DragsKeepTheAspectTheLeastSizeAndTheFrame) {
  const struct {
    const char* name;
    RECT boundsSize;  // right and bottom: the frame's size
    RECT start;
    POINT from, to;
    RECT result;
  } cases[] = {
      // The left edge stops at the right edge less the least width; the height follows.
      {"left edge past the right edge", {0, 0, 300, 225}, {0, 0, 300, 225}, {0, 100}, {400, 100}, {270, 101, 300, 124}},
      // The left edge stops at the frame's left edge, the height follows centred.
      {"left edge far left", {0, 0, 300, 225}, {100, 50, 200, 125}, {100, 80}, {-500, 80}, {0, 12, 200, 162}},
      // A frame lower than the aspect: the height is the frame's and the width follows it.
      {"left edge beyond the frame's height",
       {0, 0, 300, 200},
       {150, 20, 300, 132},
       {150, 80},
       {-500, 80},
       {33, 0, 300, 200}},
      {"right edge", {0, 0, 300, 225}, {0, 0, 120, 90}, {120, 45}, {180, 45}, {0, 0, 180, 135}},
      {"top edge", {0, 0, 300, 225}, {0, 75, 200, 225}, {100, 75}, {100, 150}, {50, 150, 150, 225}},
      // The least height gives a width below the least: the least width gives the height back.
      {"bottom edge to the least height",
       {0, 0, 300, 225},
       {0, 0, 200, 150},
       {100, 150},
       {100, -100},
       {85, 0, 115, 23}},
      {"top-left corner", {0, 0, 300, 225}, {0, 0, 300, 225}, {2, 2}, {152, 12}, {150, 112, 300, 225}},
      {"bottom-right corner", {0, 0, 300, 225}, {0, 0, 300, 225}, {298, 223}, {148, 203}, {0, 0, 150, 113}},
      {"moved beyond the frame", {0, 0, 300, 225}, {50, 50, 150, 125}, {100, 80}, {1000, -1000}, {200, 0, 300, 75}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SPanZoomRectTracker tracker;
    tracker.Reset(c.boundsSize.right, c.boundsSize.bottom, 4.0 / 3.0);
    tracker.selection = c.start;
    const SPanZoomMouseEvent move = Drag(tracker, c.from, c.to);
    EXPECT_TRUE(move.changing && move.redraw);
    EXPECT_EQ(Text(tracker.selection), Text(c.result));
  }
}

}  // namespace
