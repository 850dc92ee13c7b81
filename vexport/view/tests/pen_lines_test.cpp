// SPDX-License-Identifier: GPL-3.0-or-later
// Dashed and wide lines on a real memory device context: the dash runs a pen kind lays along a
// line by width, the rows a wide piece covers, patched corners, and paths with their line ends.
#include "vexport/view/pen_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/dib_canvas.h"

namespace {

using namespace vexport::view;
using vexport::CColor;

constexpr COLORREF kInk = RGB(0, 0, 255);

// The lengths of the runs of painted and unpainted pixels along row y from x0 to x1.
std::vector<int> Runs(const DibCanvas& canvas, int y, int x0, int x1) {
  std::vector<int> runs{1};
  for (int x = x0 + 1; x <= x1; ++x) {
    if ((canvas.At(x, y) != 0) == (canvas.At(x - 1, y) != 0))
      ++runs.back();
    else
      runs.push_back(1);
  }
  return runs;
}

TEST(PenLines, DashRunsFollowThePenKindAndWidth) {
  struct Case {
    int32_t kind, width;
    std::vector<int> runs;  // from the first painted pixel on
  } const cases[] = {
      {1, 0, {4, 4, 4, 4, 4}},          // the table lengths in pixels
      {1, 2, {4, 8, 4, 8}},             // half width 1: thin dashes with doubled gaps
      {3, 0, {8, 8, 4, 8, 8, 8, 4}},    // dash, gap, dot, gap
      {2, 0, {6, 6, 6, 6}},
  };
  for (const Case& c : cases) {
    DibCanvas canvas(200, 40);
    const POINT line[2] = {{10, 20}, {190, 20}};
    DrawPenPolyline(canvas.dc(), line, 2, c.kind, kInk, c.width, false, false);
    int first = 0;
    while (first < 200 && canvas.At(first, 20) == 0) ++first;
    const std::vector<int> runs = Runs(canvas, 20, first, first + 100);
    for (size_t i = 0; i < c.runs.size(); ++i)
      EXPECT_EQ(runs[i], c.runs[i]) << "kind " << c.kind << " width " << c.width << " run " << i;
    EXPECT_EQ(canvas.At(first, 21), 0u) << c.kind;  // one pixel thick
  }
}

TEST(PenLines, WidePiecesAndTheirPatchedCorners) {
  // Half width 5 across a level segment: exactly 4 each side, so rows 16 to 23.
  DibCanvas level(200, 40);
  const POINT line[2] = {{10, 20}, {190, 20}};
  DrawPenPolyline(level.dc(), line, 2, 0, kInk, 10, false, false);
  const RECT painted = level.Painted();
  EXPECT_EQ(painted.top, 16);
  EXPECT_EQ(painted.bottom, 23);
  EXPECT_EQ(painted.left, 10);

  // A right-angled corner: the patch fills its outer side, which the two pieces leave open.
  const POINT corner[3] = {{20, 20}, {80, 20}, {80, 80}};
  for (bool patched : {true, false}) {
    DibCanvas canvas(120, 120);
    DrawPenPolyline(canvas.dc(), corner, 3, 0, kInk, 12, !patched, false);
    EXPECT_EQ(canvas.At(83, 17) != 0, patched) << patched;
    EXPECT_NE(canvas.At(78, 22), 0u) << patched;  // the inner side is covered by both pieces
  }

  DibCanvas none(60, 60);
  DrawPenPolyline(none.dc(), corner, 3, 99, kInk, 12, false, false);  // no line
  const POINT dot[2] = {{30, 30}, {30, 30}};
  DrawPenPolyline(none.dc(), dot, 2, 0, kInk, 0, false, false);  // one distinct point
  EXPECT_EQ(none.Painted().right, -1);

  // Solid as a polyline: one plain polyline with a pen of width b (2).
  DibCanvas polyline(200, 40), expected(200, 40);
  DrawPenPolyline(polyline.dc(), line, 2, 0, kInk, 4, false, true);
  const HPEN pen = CreatePen(PS_SOLID, 2, kInk);
  SelectObject(expected.dc(), pen);
  Polyline(expected.dc(), line, 2);
  SelectObject(expected.dc(), GetStockObject(NULL_PEN));
  DeleteObject(pen);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 200; ++x) ASSERT_EQ(polyline.At(x, y), expected.At(x, y)) << x << "," << y;
}

TEST(PenLines, PathsCarryTheirLineEnds) {
  CPenStyle pen;
  pen.SetKind(0);
  pen.SetParamA(4);  // width in pixels when no mapper is given
  pen.SetParamC(4);  // a triangle at the start
  pen.SetColor(CColor(kInk));
  DibCanvas canvas(200, 80);
  const POINT path[2] = {{30, 40}, {170, 40}};
  DrawLineWithEnds(canvas.dc(), path, 2, pen, nullptr, path[0], path[1], path[0], path[1], 1);
  // The triangle for width 5 (4 and one without a mapper): its base 10 pixels behind the start,
  // 10 pixels each side of the line.
  EXPECT_NE(canvas.At(22, 32), 0u);
  EXPECT_EQ(canvas.At(178, 32), 0u);  // no end at the other end
  EXPECT_EQ(canvas.At(22, 40 - 12), 0u);
  EXPECT_NE(canvas.At(100, 40), 0u);  // the line between

  pen.SetKind(99);
  DibCanvas nothing(200, 80);
  DrawLineWithEnds(nothing.dc(), path, 2, pen, nullptr, path[0], path[1], path[0], path[1], 1);
  EXPECT_EQ(nothing.Painted().right, -1);
}

}  // namespace
