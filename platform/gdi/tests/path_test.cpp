// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

#include "platform/gdi/draw.h"
#include "platform/gdi/tests/shape_test_canvas.h"
#include "platform/win/errors.h"

namespace {

using namespace kelvo::test;

// Checks path recording and what uses up a finished path: filling, stroking, both at once, and
// clipping. Calls between BeginPath and EndPath are recorded instead of drawn, and a successful
// fill, stroke or clip consumes the result, so each use needs a new recording. Most expectations
// compare two canvases, one drawn through a path and one drawn directly or filled, as rows of
// characters. CircleFigure adds a closed circle to the path being recorded, and CountMarked counts
// the '#' pixels. The last test covers Bezier curves drawn without a path.
size_t CountMarked(const std::vector<std::string>& rows) {
  size_t count = 0;
  for (const auto& row : rows) count += std::count(row.begin(), row.end(), '#');
  return count;
}

// A circle of radius r about (cx, cy) as four cubic quarter arcs.
void CircleFigure(HDC dc, double cx, double cy, double r) {
  // The distance of the control points from the arc's ends that makes a cubic follow a quarter
  // circle closely, about 0.552 r. For r = 40 it is about 22.1.
  const double k = r * 4.0 / 3.0 * (std::numbers::sqrt2 - 1);
  const auto at = [&](double x, double y) {
    // GDI takes whole coordinates, so each point may be off by up to half a unit in x and in y.
    return POINT{static_cast<LONG>(std::lround(cx + x)), static_cast<LONG>(std::lround(cy + y))};
  };
  MoveToEx(dc, at(r, 0).x, at(r, 0).y, nullptr);
  // Each row of three is two control points and an end point. The arcs start from the current
  // position (r, 0) and the last one returns to it.
  const POINT arcs[] = {at(r, k),   at(k, r),   at(0, r),  at(-k, r), at(-r, k), at(-r, 0),
                        at(-r, -k), at(-k, -r), at(0, -r), at(k, -r), at(r, -k), at(r, 0)};
  ASSERT_TRUE(PolyBezierTo(dc, arcs, 12));
  // Closing joins the ends instead of leaving two line caps there. It succeeds only while a path
  // is being recorded, so callers must have called BeginPath.
  ASSERT_TRUE(CloseFigure(dc));
}

TEST(Paths, AFilledBezierCircleCoversTheDiscArea) {
  constexpr double kRadius = 40;
  Canvas canvas(100, 100);
  SelectObject(canvas.dc(), GetStockObject(BLACK_BRUSH));
  ASSERT_TRUE(BeginPath(canvas.dc()));
  CircleFigure(canvas.dc(), 50, 50, kRadius);
  ASSERT_TRUE(EndPath(canvas.dc()));
  ASSERT_TRUE(FillPath(canvas.dc()));
  // The area is about 5027 pixels, so the one per cent allowed for flattening and rounding is
  // about 50.
  const double disc = std::numbers::pi * kRadius * kRadius;
  EXPECT_NEAR(double(CountMarked(canvas.Where(kBlack))), disc, disc * 0.01);
  // The path is used up: drawing it again fails.
  EXPECT_FALSE(FillPath(canvas.dc()));
  EXPECT_EQ(GetLastError(), ERROR_CAN_NOT_COMPLETE);
}

TEST(Paths, AClosedSquarePathDrawsPolygonsPixels) {
  const std::vector<POINT> square{{2, 2}, {12, 3}, {11, 13}, {1, 11}};
  // Every drawing gets a new canvas. The grey brush keeps the inside ('+') apart from the black
  // outline ('#').
  const auto draw = [&](const std::function<void(HDC)>& shape) {
    auto canvas = std::make_unique<Canvas>(16, 16);
    SelectObject(canvas->dc(), GetStockObject(GRAY_BRUSH));
    shape(canvas->dc());
    return canvas->Map({{'#', kBlack}, {'+', RGB(128, 128, 128)}, {'.', kWhite}});
  };
  const auto polygon = draw([&](HDC dc) { Polygon(dc, square.data(), 4); });
  const auto path = draw([&](HDC dc) {
    BeginPath(dc);
    MoveToEx(dc, square[0].x, square[0].y, nullptr);
    // PolylineTo starts at the current position, so the first corner goes in through MoveToEx and
    // only the other three are passed.
    PolylineTo(dc, square.data() + 1, 3);
    CloseFigure(dc);
    EndPath(dc);
    ASSERT_TRUE(StrokeAndFillPath(dc));
  });
  EXPECT_EQ(path, polygon);
  // The fill alone covers the polygon's area; the outline alone covers its outline.
  const auto fill = draw([&](HDC dc) {
    BeginPath(dc);
    Polyline(dc, square.data(), 4);  // not a path call: drawn at once
    MoveToEx(dc, square[0].x, square[0].y, nullptr);
    PolylineTo(dc, square.data() + 1, 3);
    EndPath(dc);
    FillPath(dc);
  });
  const auto outline = draw([&](HDC dc) {
    BeginPath(dc);
    MoveToEx(dc, square[0].x, square[0].y, nullptr);
    PolylineTo(dc, square.data() + 1, 3);
    // The outline returns to the first corner by a line of its own, since stroking doesn't close
    // an open figure.
    LineTo(dc, square[0].x, square[0].y);
    EndPath(dc);
    StrokePath(dc);
  });
  for (size_t y = 0; y < polygon.size(); ++y) {
    for (size_t x = 0; x < polygon[y].size(); ++x) {
      EXPECT_EQ(outline[y][x] == '#', polygon[y][x] == '#') << x << "," << y;
      // Filling alone need not reach every outline pixel, so fill and outline are taken together
      // before comparing with the polygon's covered area.
      EXPECT_EQ(fill[y][x] != '.' || outline[y][x] == '#', polygon[y][x] != '.') << x << "," << y;
    }
  }
}

TEST(Paths, StrokeLeavesOpenFiguresOpenAndWidePensFollowCurves) {
  Canvas canvas(20, 20);
  BeginPath(canvas.dc());
  MoveToEx(canvas.dc(), 2, 2, nullptr);
  LineTo(canvas.dc(), 17, 2);
  LineTo(canvas.dc(), 17, 17);
  EndPath(canvas.dc());
  ASSERT_TRUE(StrokePath(canvas.dc()));
  EXPECT_EQ(canvas.At(9, 9), kWhite);   // no closing line across the diagonal
  EXPECT_EQ(canvas.At(10, 2), kBlack);
  EXPECT_EQ(canvas.At(17, 10), kBlack);

  Canvas wide(60, 60);
  HPEN pen = CreatePen(PS_SOLID, 6, kBlack);
  SelectObject(wide.dc(), pen);
  // With no brush, StrokeAndFillPath leaves the inside alone, so the centre shows whether the pen
  // stayed on the curve.
  SelectObject(wide.dc(), GetStockObject(NULL_BRUSH));
  BeginPath(wide.dc());
  CircleFigure(wide.dc(), 30, 30, 20);
  EndPath(wide.dc());
  ASSERT_TRUE(StrokeAndFillPath(wide.dc()));
  // A ring about six pixels wide around the radius, nothing at the centre.
  EXPECT_EQ(wide.At(30, 30), kWhite);
  // All four points are on or next to the radius of 20: (44, 44) is 14 * 1.414, or about 19.8,
  // from the centre. The pen covers distances of about 17 to 23.
  for (const POINT p : {POINT{50, 30}, POINT{30, 10}, POINT{44, 44}, POINT{16, 16}}) {
    EXPECT_EQ(wide.At(p.x, p.y), kBlack) << p.x << "," << p.y;
  }
  // This point is 24 from the centre, just outside the ring, and the next is 16, just inside it.
  EXPECT_EQ(wide.At(30, 6), kWhite);
  EXPECT_EQ(wide.At(30, 14), kWhite);
  // The pen has to be out of the DC before it is deleted, as GDI doesn't delete a pen that is
  // still selected.
  SelectObject(wide.dc(), GetStockObject(BLACK_PEN));
  DeleteObject(pen);
}

TEST(Paths, CallsWithoutTheRightPathAreRefused) {
  Canvas canvas(8, 8);
  const HDC dc = canvas.dc();
  // No path has been begun yet, so even the calls that would end one or close a figure fail.
  for (auto call : {&EndPath, &CloseFigure, &FillPath, &StrokePath, &StrokeAndFillPath}) {
    SetLastError(0);
    EXPECT_FALSE(call(dc));
    EXPECT_EQ(GetLastError(), ERROR_CAN_NOT_COMPLETE);
  }
  BeginPath(dc);
  for (auto call : {&FillPath, &StrokePath, &StrokeAndFillPath}) EXPECT_FALSE(call(dc));  // still open
  const POINT two[] = {{1, 1}, {2, 2}};
  SetLastError(0);
  // Each curve needs three more points, so two are refused; this doesn't end the recording, which
  // goes on below.
  EXPECT_FALSE(PolyBezierTo(dc, two, 2));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_FALSE(PolyBezierTo(nullptr, two, 0));
  // Nothing was drawn while recording.
  LineTo(dc, 7, 7);
  EXPECT_EQ(CountMarked(canvas.Mask()), 0u);
  EXPECT_TRUE(EndPath(dc));
  // The first EndPath finished the path, so none is open any longer.
  EXPECT_FALSE(EndPath(dc));
  // A new BeginPath drops the finished path.
  BeginPath(dc);
  EndPath(dc);
  // An empty path can be stroked with success, and the earlier line to (7, 7) must not appear.
  EXPECT_TRUE(StrokePath(dc));
  EXPECT_EQ(CountMarked(canvas.Mask()), 0u);
}

TEST(Paths, SelectClipPathClipsToTheAreaFillingWouldCover) {
  const auto circle = [](HDC dc) {
    BeginPath(dc);
    CircleFigure(dc, 15, 12, 9);
    EndPath(dc);
  };
  Canvas filled(30, 24);
  SelectObject(filled.dc(), GetStockObject(BLACK_BRUSH));
  circle(filled.dc());
  ASSERT_TRUE(FillPath(filled.dc()));

  Canvas clipped(30, 24);
  circle(clipped.dc());
  ASSERT_TRUE(SelectClipPath(clipped.dc(), RGN_AND));
  const RECT all{0, 0, 30, 24};
  // The rectangle covers the whole canvas, so the black pixels that result are exactly the clip
  // region.
  FillRect(clipped.dc(), &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(clipped.Mask(), filled.Mask());
  // The path is used up; a bad mode is refused before it is.
  EXPECT_FALSE(SelectClipPath(clipped.dc(), RGN_AND));
  EXPECT_EQ(GetLastError(), ERROR_CAN_NOT_COMPLETE);
  circle(clipped.dc());
  EXPECT_FALSE(SelectClipPath(clipped.dc(), 0));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  // No new circle is recorded before this call: it succeeds only because the refused mode left the
  // path in place.
  EXPECT_TRUE(SelectClipPath(clipped.dc(), RGN_COPY));
}

TEST(Paths, PolygonsInsideAPathBecomeClosedFiguresOfIt) {
  // A ring (a square with a square hole) and a triangle.
  const std::vector<POINT> points{{2, 2}, {17, 2}, {17, 17}, {2, 17}, {6, 6}, {13, 6}, {13, 13}, {6, 13},
                                  {20, 3}, {27, 10}, {20, 17}};
  // The counts split the points into 0 to 3, 4 to 7 and 8 to 10. Both squares run in the same
  // direction, so the hole depends on the alternate fill mode, which is the DC's default.
  const INT counts[] = {4, 4, 3};
  const auto draw = [&](const std::function<void(HDC)>& shape) {
    auto canvas = std::make_unique<Canvas>(30, 20);
    SelectObject(canvas->dc(), GetStockObject(GRAY_BRUSH));
    shape(canvas->dc());
    return canvas->Map({{'#', kBlack}, {'+', RGB(128, 128, 128)}, {'.', kWhite}});
  };
  const auto direct = draw([&](HDC dc) { PolyPolygon(dc, points.data(), counts, 3); });
  const auto path = draw([&](HDC dc) {
    BeginPath(dc);
    // Two polygons use up the first eight points; the triangle then goes in separately from point
    // 8, so both calls are covered.
    ASSERT_TRUE(PolyPolygon(dc, points.data(), counts, 2));
    ASSERT_TRUE(Polygon(dc, points.data() + 8, 3));
    EndPath(dc);
    ASSERT_TRUE(StrokeAndFillPath(dc));
  });
  EXPECT_EQ(path, direct);
  // Each polygon is a closed figure of its own after an open line, which stays open: the path
  // reads back with a close at each polygon's end.
  Canvas canvas(30, 20);
  BeginPath(canvas.dc());
  MoveToEx(canvas.dc(), 1, 19, nullptr);
  LineTo(canvas.dc(), 28, 19);
  PolyPolygon(canvas.dc(), points.data(), counts, 3);
  EndPath(canvas.dc());
  EXPECT_EQ(CountMarked(canvas.Mask()), 0u);  // recorded, not drawn
  std::vector<POINT> read(points.size() + 2);
  std::vector<BYTE> types(points.size() + 2);
  // The open line gives two points and the polygons eleven. Closing adds none, so polygon point i
  // is found at i + 2.
  ASSERT_EQ(GetPath(canvas.dc(), read.data(), types.data(), static_cast<int>(read.size())), 13);
  for (size_t i = 0; i < points.size(); ++i) {
    EXPECT_EQ(read[i + 2].x, points[i].x) << i;
    EXPECT_EQ(read[i + 2].y, points[i].y) << i;
  }
  const std::vector<BYTE> expected{PT_MOVETO, PT_LINETO,
                                   PT_MOVETO, PT_LINETO, PT_LINETO, PT_LINETO | PT_CLOSEFIGURE,
                                   PT_MOVETO, PT_LINETO, PT_LINETO, PT_LINETO | PT_CLOSEFIGURE,
                                   PT_MOVETO, PT_LINETO, PT_LINETO | PT_CLOSEFIGURE};
  EXPECT_EQ(types, expected);
}

TEST(Paths, WithoutAClipRegionAndingThePathClipsToThePathAlone) {
  const INT counts[] = {4, 4};
  const POINT ring[] = {{2, 2}, {17, 2}, {17, 17}, {2, 17}, {6, 6}, {13, 6}, {13, 13}, {6, 13}};
  const RECT all{0, 0, 20, 20};
  const auto black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  Canvas filled(20, 20);
  SelectObject(filled.dc(), black);
  SelectObject(filled.dc(), GetStockObject(NULL_PEN));
  BeginPath(filled.dc());
  PolyPolygon(filled.dc(), ring, counts, 2);
  EndPath(filled.dc());
  FillPath(filled.dc());
  // The ring covers about 15 * 15 - 7 * 7 = 176 pixels. This keeps the comparisons below from
  // passing on blank canvases.
  ASSERT_GT(CountMarked(filled.Mask()), 100u);
  // A DC that never had a clip, one whose clip was dropped, and one under a moved origin.
  const std::function<void(HDC)> setups[] = {
      [](HDC) {},
      [](HDC dc) {
        HRGN corner = CreateRectRgn(0, 0, 3, 3);
        SelectClipRgn(dc, corner);
        // The DC works with a copy of the region, so the original can be deleted at once.
        DeleteObject(corner);
        SelectClipRgn(dc, nullptr);
      },
      [](HDC dc) {
        // The two origins cancel out: x maps to x - 4 + 4, so the ring still lands on the same
        // pixels.
        SetViewportOrgEx(dc, 4, 1, nullptr);
        SetWindowOrgEx(dc, 4, 1, nullptr);
      }};
  for (size_t i = 0; i < std::size(setups); ++i) {
    Canvas clipped(20, 20);
    setups[i](clipped.dc());
    // GetClipRgn needs an existing region to write to, even when its answer is 0 for no clip.
    HRGN none = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetClipRgn(clipped.dc(), none), 0) << i;
    DeleteObject(none);
    BeginPath(clipped.dc());
    PolyPolygon(clipped.dc(), ring, counts, 2);
    EndPath(clipped.dc());
    // Having no clip must count as the whole surface here. If it were treated as an empty region,
    // the intersection would be empty and nothing would be painted.
    ASSERT_TRUE(SelectClipPath(clipped.dc(), RGN_AND)) << i;
    FillRect(clipped.dc(), &all, black);
    EXPECT_EQ(clipped.Mask(), filled.Mask()) << i;
  }
}

TEST(Curves, OutsideAPathAreDrawnAtOnceAndMoveTheCurrentPosition) {
  Canvas canvas(40, 20);
  MoveToEx(canvas.dc(), 2, 10, nullptr);
  // Together with the start (2, 10), these controls put the middle of the curve at y = (10 + 3 * 0
  // + 3 * 20 + 10) / 8 = 10.
  const POINT curve[] = {{12, 0}, {28, 20}, {37, 10}};
  ASSERT_TRUE(PolyBezierTo(canvas.dc(), curve, 3));
  POINT position{};
  // MoveToEx hands back the position it replaces, which should be the curve's last point.
  MoveToEx(canvas.dc(), 0, 0, &position);
  EXPECT_EQ(position.x, 37);
  EXPECT_EQ(position.y, 10);
  // The middle of this symmetric curve is (19.5, 10); it is drawn there and not far off.
  EXPECT_TRUE(canvas.At(19, 10) == kBlack || canvas.At(20, 10) == kBlack);
  EXPECT_EQ(canvas.At(2, 10), kBlack);
  EXPECT_EQ(canvas.At(19, 2), kWhite);

  Canvas same(40, 20);
  // PolyBezier takes the starting point from the array instead of the current position, so a valid
  // count is one plus a multiple of three: 4 works and 3 is refused.
  const POINT whole[] = {{2, 10}, {12, 0}, {28, 20}, {37, 10}};
  ASSERT_TRUE(PolyBezier(same.dc(), whole, 4));
  EXPECT_EQ(same.Mask(), canvas.Mask());
  EXPECT_FALSE(PolyBezier(same.dc(), whole, 3));
}

}  // namespace
