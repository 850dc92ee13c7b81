// SPDX-License-Identifier: GPL-3.0-or-later
// A finished path read back (GetPath) in logical units with its point types, paths built from
// point types (PolyDraw), and a path dropped (AbortPath).
#include <gtest/gtest.h>

#include <vector>

#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/tests/shape_test_canvas.h"
#include "platform/win/errors.h"

namespace {

using namespace kelvo::test;

// Checks how a recorded path is read back, when it can be read, and how PolyDraw turns point types
// into drawing or into a path. Read copies a finished path into a ReadPath, whose two vectors run
// in parallel: types[i] says how points[i] is reached. A path is recorded between BeginPath and
// EndPath, and only then can GetPath return it. Reading leaves the path in place, so Read can call
// GetPath once for the count and again for the data.
struct ReadPath {
  std::vector<POINT> points;
  std::vector<BYTE> types;
};

// GetPath returns -1 when there is no finished path. The early return keeps that from becoming a
// huge vector size; the caller then gets an empty result along with the failed expectation.
ReadPath Read(HDC dc) {
  ReadPath path;
  const int count = GetPath(dc, nullptr, nullptr, 0);
  EXPECT_GE(count, 0);
  if (count <= 0) return path;
  path.points.resize(static_cast<size_t>(count));
  path.types.resize(static_cast<size_t>(count));
  EXPECT_EQ(GetPath(dc, path.points.data(), path.types.data(), count), count);
  return path;
}

// The path comes back in logical units whatever the mapping, a closed figure's last point
// marked as closing.
TEST(PathReadback, APathReadsBackInLogicalUnitsWithItsTypes) {
  // At scale 2 the point (50, 40) lies at device pixel (100, 80), yet it must read back as (50,
  // 40).
  for (const int scale : {1, 2}) {
    Canvas canvas(200, 200);
    HDC dc = canvas.dc();
    // The mode has to be set first, since the extents can be changed only in a mode that allows
    // it.
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExtEx(dc, 100, 100, nullptr);
    SetViewportExtEx(dc, 100 * scale, 100 * scale, nullptr);
    ASSERT_TRUE(BeginPath(dc));
    MoveToEx(dc, 10, 10, nullptr);
    LineTo(dc, 50, 10);
    LineTo(dc, 50, 40);
    // Closing adds no point of its own: it sets PT_CLOSEFIGURE on the last one, (50, 40), so the
    // whole path has five points.
    CloseFigure(dc);
    MoveToEx(dc, 60, 60, nullptr);
    LineTo(dc, 70, 80);
    ASSERT_TRUE(EndPath(dc));
    const ReadPath path = Read(dc);
    const std::vector<BYTE> types{PT_MOVETO, PT_LINETO, PT_LINETO | PT_CLOSEFIGURE, PT_MOVETO, PT_LINETO};
    EXPECT_EQ(path.types, types) << "scale " << scale;
    const std::vector<std::pair<LONG, LONG>> points{{10, 10}, {50, 10}, {50, 40}, {60, 60}, {70, 80}};
    ASSERT_EQ(path.points.size(), points.size());
    for (size_t i = 0; i < points.size(); ++i) {
      EXPECT_EQ(path.points[i].x, points[i].first) << "scale " << scale << " point " << i;
      EXPECT_EQ(path.points[i].y, points[i].second) << "scale " << scale << " point " << i;
    }
    // Room for two of the five points is an error, not a request for the first two.
    POINT few[2];
    BYTE few_types[2];
    SetLastError(0);
    EXPECT_EQ(GetPath(dc, few, few_types, 2), -1);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
}

TEST(PathReadback, OnlyAFinishedPathReadsBack) {
  Canvas canvas(20, 20);
  HDC dc = canvas.dc();
  SetLastError(0);
  EXPECT_EQ(GetPath(dc, nullptr, nullptr, 0), -1);
  EXPECT_EQ(GetLastError(), ERROR_CAN_NOT_COMPLETE);
  ASSERT_TRUE(BeginPath(dc));
  LineTo(dc, 5, 5);
  EXPECT_EQ(GetPath(dc, nullptr, nullptr, 0), -1);  // still open
  ASSERT_TRUE(EndPath(dc));
  // The line had no move before it, so the path also holds its starting point, the current
  // position (0, 0).
  EXPECT_EQ(GetPath(dc, nullptr, nullptr, 0), 2);
  ASSERT_TRUE(AbortPath(dc));
  EXPECT_EQ(GetPath(dc, nullptr, nullptr, 0), -1);
  EXPECT_FALSE(FillPath(dc));
}

// PolyDraw draws what the calls its types name draw, and builds the same path.
TEST(PathReadback, PolyDrawIsTheCallsItsTypesName) {
  // Curve points come in threes, two controls and an end, so points 2 to 4 form one curve. The
  // close flag sits on the last of the three and draws a line back to (10, 10).
  const POINT points[] = {{10, 10}, {60, 10}, {60, 20}, {80, 60}, {40, 70}, {20, 50}, {30, 80}, {70, 90}};
  const BYTE types[] = {PT_MOVETO, PT_LINETO, PT_BEZIERTO, PT_BEZIERTO, PT_BEZIERTO | PT_CLOSEFIGURE,
                        PT_MOVETO, PT_LINETO, PT_LINETO};
  Canvas drawn(100, 100), called(100, 100);
  ASSERT_TRUE(PolyDraw(drawn.dc(), points, types, 8));
  MoveToEx(called.dc(), 10, 10, nullptr);
  LineTo(called.dc(), 60, 10);
  PolyBezierTo(called.dc(), points + 2, 3);
  LineTo(called.dc(), 10, 10);  // the closing line
  MoveToEx(called.dc(), 20, 50, nullptr);
  LineTo(called.dc(), 30, 80);
  LineTo(called.dc(), 70, 90);
  EXPECT_EQ(drawn.Mask(), called.Mask());
  // This pixel lies on the first line, so two blank canvases can't pass as equal.
  EXPECT_EQ(drawn.At(35, 10), RGB(0, 0, 0));

  Canvas in_path(100, 100);
  ASSERT_TRUE(BeginPath(in_path.dc()));
  ASSERT_TRUE(PolyDraw(in_path.dc(), points, types, 8));
  ASSERT_TRUE(EndPath(in_path.dc()));
  const ReadPath path = Read(in_path.dc());
  // The curve reads back as line segments whose number depends on the flattening. Six is the least
  // possible: a move, a line and at least one segment, then the three points of the second figure.
  ASSERT_GE(path.types.size(), 6u);
  EXPECT_EQ(path.types.front(), PT_MOVETO);
  // The first figure (line, flattened curve) ends closed; the second is open.
  size_t second = 1;
  while (second < path.types.size() && path.types[second] != PT_MOVETO) ++second;
  // The search began at 1 to pass over the first figure's own move; reaching the end would mean
  // that the second figure is missing.
  ASSERT_LT(second, path.types.size());
  EXPECT_EQ(path.types[second - 1], PT_LINETO | PT_CLOSEFIGURE);
  EXPECT_EQ(path.types.back(), PT_LINETO);
  EXPECT_EQ(path.points[second].x, 20);
}

TEST(PathReadback, PolyDrawRefusesTypesThatAreNoDrawing) {
  const POINT points[] = {{10, 10}, {60, 10}, {60, 60}, {10, 60}};
  struct Case {
    const char* what;
    std::vector<BYTE> types;
  };
  const Case cases[] = {
      {"a curve of two points", {PT_MOVETO, PT_LINETO, PT_BEZIERTO, PT_BEZIERTO}},
      {"a curve broken by a line", {PT_MOVETO, PT_BEZIERTO, PT_LINETO, PT_BEZIERTO}},
      {"an unknown type", {PT_MOVETO, PT_LINETO, 0x08, PT_LINETO}},
  };
  for (const Case& c : cases) {
    Canvas canvas(80, 80);
    SetLastError(0);
    EXPECT_FALSE(PolyDraw(canvas.dc(), points, c.types.data(), 4)) << c.what;
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER) << c.what;
    // The pixel is on the line from (10, 10) to (60, 10), which in the first and third cases comes
    // before the bad type. The types must therefore be checked as a whole before anything is
    // drawn.
    EXPECT_EQ(canvas.At(35, 10), RGB(255, 255, 255)) << c.what << ": nothing is drawn";
  }
}

}  // namespace
