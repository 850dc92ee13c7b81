// SPDX-License-Identifier: GPL-3.0-or-later
// Stroke targets: thin solid contours in chunks of 257 points, the bounds of thin lines grown by
// their margin and rounded half away from zero, rectangles only ever extended, and the bounds of
// wide pieces against the pixels the same pieces paint on a device context.
#include "kba/vector/pen/stroke_targets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/dib_canvas.h"

namespace {

class PolylineRecorder : public StrokeTarget {
 public:
  void Polygon(const tagFPOINT*, int) override {}
  void Curve(const tagFPOINT*) override {}
  void LinePiece(tagFPOINT, tagFPOINT) override {}
  void IntPolyline(const POINT* points, int count) override { calls.push_back({points[0].x, count}); }
  struct Call {
    int first;
    int count;
    bool operator==(const Call&) const = default;
  };
  std::vector<Call> calls;
};

TEST(StrokeTargets, LongThinContoursGoOutInChunksSharingAPoint) {
  struct Case {
    int points;
    std::vector<PolylineRecorder::Call> calls;  // first point's index and count of each polyline
  };
  const Case cases[] = {
      {1, {{0, 1}}},
      {256, {{0, 256}}},
      {257, {{0, 257}, {256, 1}}},
      {600, {{0, 257}, {256, 257}, {512, 88}}},
  };
  for (const Case& c : cases) {
    std::vector<tagFPOINT> contour;
    for (int i = 0; i < c.points; ++i) contour.push_back({static_cast<float>(i), 3});
    PolylineRecorder recorder;
    DrawThinSolidContour(contour.data(), c.points, recorder);
    EXPECT_EQ(recorder.calls.size(), c.calls.size()) << c.points;
    for (size_t i = 0; i < std::min(recorder.calls.size(), c.calls.size()); ++i) {
      EXPECT_EQ(recorder.calls[i].first, c.calls[i].first) << c.points << ", call " << i;
      EXPECT_EQ(recorder.calls[i].count, c.calls[i].count) << c.points << ", call " << i;
    }
  }
}

TEST(StrokeTargets, ThinBoundsGrowByTheMarginAndOnlyExtend) {
  struct Case {
    const char* name;
    RECT before;
    tagFPOINT from, to;
    int margin;
    RECT after;
  };
  const Case cases[] = {
      {"ends round half away from zero", {0, 0, 0, 0}, {-2.5f, 1.4f}, {7.5f, 3.6f}, 1, {-4, 0, 9, 5}},
      {"no margin", {0, 0, 0, 0}, {-2.5f, 1.4f}, {7.5f, 3.6f}, 0, {-3, 1, 8, 4}},
      {"a first end at the origin is no point", {0, 0, 0, 0}, {0.4f, -0.4f}, {5, 6}, 1, {4, 5, 6, 7}},
      {"an earlier box is extended, never reset", {-10, 2, -8, 3}, {5, 6}, {6, 6}, 0, {-10, 2, 6, 6}},
      {"the origin counts once the box is set", {2, 2, 3, 3}, {0, 0}, {1, 1}, 0, {0, 0, 3, 3}},
  };
  for (const Case& c : cases) {
    RECT bounds = c.before;
    BoundsStrokeTarget target(&bounds, c.margin);
    target.LinePiece(c.from, c.to);
    EXPECT_EQ(bounds.left, c.after.left) << c.name;
    EXPECT_EQ(bounds.top, c.after.top) << c.name;
    EXPECT_EQ(bounds.right, c.after.right) << c.name;
    EXPECT_EQ(bounds.bottom, c.after.bottom) << c.name;
  }
}

// The bounds of a wide stroke's pieces hold the box the same pieces paint: one more at the right
// and bottom, which a fill leaves out, and at most one more at the left and top, where a corner
// between pixel centres paints no pixel.
TEST(StrokeTargets, WideBoundsAreThePaintedBox) {
  const std::vector<tagFPOINT> zigzag = {{30.3f, 40.6f}, {70, 150}, {110, 50.2f}, {160.7f, 140}};
  for (const int cap : {kCapFlat, kCapSquare, kCapRound, kCapPointed})
    for (const int join : {kJoinMiter, kJoinRound, kJoinBevel}) {
      WidePen pen;
      pen.cap = cap, pen.join = join, pen.miter_limit = 4, pen.width = 14;
      DibCanvas canvas(200, 200, RGB(255, 255, 255));
      DeviceStrokeTarget device(canvas.dc());
      StrokeWideContour(zigzag.data(), 4, ContourEnds::kOpen, pen, device);
      RECT bounds{};
      BoundsStrokeTarget measure(&bounds, 1);
      StrokeWideContour(zigzag.data(), 4, ContourEnds::kOpen, pen, measure);
      const RECT painted = canvas.Painted();
      const std::string name = "cap " + std::to_string(cap) + ", join " + std::to_string(join);
      EXPECT_TRUE(bounds.left <= painted.left && bounds.left >= painted.left - 1) << name;
      EXPECT_TRUE(bounds.top <= painted.top && bounds.top >= painted.top - 1) << name;
      EXPECT_EQ(bounds.right, painted.right + 1) << name;
      EXPECT_EQ(bounds.bottom, painted.bottom + 1) << name;
    }
}

}  // namespace
