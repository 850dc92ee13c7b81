// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing primitives on a real memory device context: marks that undo themselves when drawn
// twice, line ends at their places, bitmap fills from a document's bitmap store laid as tiles,
// and PostScript sent through a capturing device context.
#include "vexport/view/primitives.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/escape.h"
#include "platform/gdi/objects.h"
#include "vexport/view/tests/fill_image_fixture.h"

namespace {

using namespace vexport::view;

// A 200x120 memory bitmap, cleared to a mid grey, read pixel by pixel.
class Canvas {
 public:
  // The negative height makes the bitmap top-down, so row 0 is the top row, and 32 bits a pixel
  // keep the test colours exact when GetPixel reads them back.
  Canvas() : dc_(CreateCompatibleDC(nullptr)) {
    BITMAPINFO info{};
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), kWidth, -kHeight, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    bitmap_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // The bitmap first selected in the device context is kept, because the destructor has to put
    // it back before it can delete this one.
    previous_ = SelectObject(dc_, bitmap_);
    Clear(RGB(90, 90, 90));
  }
  // The order matters: GDI does not delete a bitmap that is still selected in a device context, so
  // the old one goes back first.
  ~Canvas() {
    SelectObject(dc_, previous_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  void Clear(COLORREF colour) {
    const HBRUSH brush = CreateSolidBrush(colour);
    // FillRect leaves out the right and bottom edges, so 200 and 120 here cover columns 0 to 199
    // and rows 0 to 119, the whole bitmap.
    const RECT all{0, 0, kWidth, kHeight};
    FillRect(dc_, &all, brush);
    DeleteObject(brush);
  }
  HDC dc() const { return dc_; }
  // Row by row from the top, so pixel (x, y) is at index y * kWidth + x. Two of these vectors
  // compare equal only if the whole canvas is the same.
  std::vector<COLORREF> Pixels() const {
    std::vector<COLORREF> out;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) out.push_back(GetPixel(dc_, x, y));
    return out;
  }
  // The box of the pixels of a colour, right and bottom included.
  RECT BoxOf(COLORREF colour) const {
    // Starts inside out, so the first match sets all four edges. A colour that is nowhere on the
    // canvas leaves {200, 120, -1, -1}, which the tests use as the box for nothing drawn.
    RECT box{kWidth, kHeight, -1, -1};
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        if (GetPixel(dc_, x, y) == colour)
          box = {std::min<LONG>(box.left, x), std::min<LONG>(box.top, y), std::max<LONG>(box.right, x),
                 std::max<LONG>(box.bottom, y)};
    return box;
  }

  static constexpr int kWidth = 200;
  static constexpr int kHeight = 120;

 private:
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ previous_;
};

// Compares edge by edge, so a failure names the edge that moved. Both boxes count their right and
// bottom pixels as inside, as BoxOf does.
void ExpectBox(const RECT& actual, const RECT& expected, const std::string& what) {
  EXPECT_EQ(actual.left, expected.left) << what;
  EXPECT_EQ(actual.top, expected.top) << what;
  EXPECT_EQ(actual.right, expected.right) << what;
  EXPECT_EQ(actual.bottom, expected.bottom) << what;
}

TEST(Primitives, ResizeHandlesAndHatchFramesUndoThemselves) {
  Canvas canvas;
  // One odd pixel on the rectangle's corner makes the background uneven there, so the second
  // drawing has to restore what was there and not just paint grey.
  SetPixel(canvas.dc(), 40, 30, RGB(10, 200, 30));
  const std::vector<COLORREF> before = canvas.Pixels();
  const RECT r{40, 30, 150, 90};
  DrawResizeHandles(canvas.dc(), &r);
  EXPECT_NE(canvas.Pixels(), before);
  DrawResizeHandles(canvas.dc(), &r);
  EXPECT_EQ(canvas.Pixels(), before);
  DrawHatchFrame(canvas.dc(), &r, 4);
  EXPECT_NE(canvas.Pixels(), before);
  // The point lies 20 pixels in from the left and top edges; its index is 50 * 200 + 60 = 10060.
  EXPECT_EQ(GetPixel(canvas.dc(), 60, 50), before[50 * Canvas::kWidth + 60]);  // inside untouched
  DrawHatchFrame(canvas.dc(), &r, 4);
  EXPECT_EQ(canvas.Pixels(), before);
}

TEST(Primitives, MarksHaveTheirSizes) {
  struct Case {
    int32_t kind;
    RECT black;  // the box of black pixels
  };
  // Kind 0 and 3 draw with the black pen and white brush selected; 1 and 2 fill black with no
  // pen, which leaves out the right and bottom edges.
  const Case cases[] = {{0, {47, 47, 53, 53}}, {1, {47, 47, 53, 53}}, {2, {47, 47, 52, 52}}, {3, {48, 48, 52, 52}}};
  for (const Case& c : cases) {
    // A new canvas for each case, since BoxOf searches all of it and would also find the black of
    // an earlier mark.
    Canvas canvas;
    SelectObject(canvas.dc(), GetStockObject(BLACK_PEN));
    SelectObject(canvas.dc(), GetStockObject(WHITE_BRUSH));
    // Around 50, a box from 47 to 53 is 7 pixels wide, 47 to 52 is 6 and 48 to 52 is 5.
    DrawPointMark(canvas.dc(), POINT{50, 50}, c.kind);
    ExpectBox(canvas.BoxOf(RGB(0, 0, 0)), c.black, "kind " + std::to_string(c.kind));
  }
  Canvas canvas;
  // No pen or brush is selected for kind 4: the red comes from the mark itself, and the centre
  // pixel keeps the grey background.
  DrawPointMark(canvas.dc(), POINT{50, 50}, 4);
  ExpectBox(canvas.BoxOf(RGB(255, 0, 0)), {47, 47, 53, 53}, "kind 4");
  EXPECT_EQ(GetPixel(canvas.dc(), 50, 50), RGB(90, 90, 90));  // no brush
  SelectObject(canvas.dc(), GetStockObject(BLACK_PEN));
  // The arms reach 5 pixels each way from (100, 60), both end pixels included.
  DrawCross(canvas.dc(), POINT{100, 60});
  ExpectBox(canvas.BoxOf(RGB(0, 0, 0)), {95, 55, 105, 65}, "cross");
  canvas.Clear(RGB(90, 90, 90));
  // Dots are expected 10 pixels apart in row 5, at 10, 20 and 30, so both ends get one, while 25
  // between two dots stays grey.
  HorizontalDottedLine(canvas.dc(), 30, 10, 5, 10, RGB(255, 255, 0));
  EXPECT_EQ(GetPixel(canvas.dc(), 10, 5), RGB(255, 255, 0));
  EXPECT_EQ(GetPixel(canvas.dc(), 20, 5), RGB(255, 255, 0));
  EXPECT_EQ(GetPixel(canvas.dc(), 30, 5), RGB(255, 255, 0));
  EXPECT_EQ(GetPixel(canvas.dc(), 25, 5), RGB(90, 90, 90));
}

TEST(Primitives, BezierHandlesMarkNodesAndControlPoints) {
  const COLORREF red = RGB(255, 0, 0), white = RGB(255, 255, 255);
  // Width 0 gives a pen one pixel wide. The caller owns it: the drawing functions only borrow it,
  // and it is deleted after its last use below.
  const HPEN pen = CreatePen(PS_SOLID, 0, red);
  struct Case {
    bool show, selected;
    bool node;  // whether the node has black pixels
  } const cases[] = {{false, false, false}, {true, false, true}, {true, true, true}, {false, true, true}};
  for (const Case& c : cases) {
    Canvas canvas;
    SelectObject(canvas.dc(), GetStockObject(WHITE_BRUSH));
    DrawBezierHandles(canvas.dc(), POINT{60, 40}, POINT{140, 40}, pen, c.show, c.selected);
    const std::string what = std::to_string(c.show) + std::to_string(c.selected);
    // (100, 40) is midway between the node and the control point, clear of both squares. With a
    // node the black box spans both squares, 57 to 63 and 138 to 142 across; without one only the
    // control point's is left.
    EXPECT_EQ(GetPixel(canvas.dc(), 100, 40), red) << what;  // the line in the given pen
    // The node's 7-pixel square, outlined or (selected) filled black without a pen: the same box.
    ExpectBox(canvas.BoxOf(RGB(0, 0, 0)), c.node ? RECT{57, 37, 142, 43} : RECT{138, 38, 142, 42}, what);
    // The node's centre tells the states apart: black when selected, white when only shown because
    // the brush fills the outline, and red when there is no node and the line itself shows.
    EXPECT_EQ(GetPixel(canvas.dc(), 60, 40), c.selected ? RGB(0, 0, 0) : c.show ? white : red) << what;
    EXPECT_EQ(GetPixel(canvas.dc(), 140, 40), white) << what;  // the control point's square, brush inside
  }
  Canvas canvas;
  SelectObject(canvas.dc(), GetStockObject(WHITE_BRUSH));
  // The 7-pixel node at (60, 40) sets the top at 37. The 5-pixel squares at (20, 80) and (100, 80)
  // set the left at 18, the right at 102 and the bottom at 82.
  DrawBezierHandles2(canvas.dc(), POINT{20, 80}, POINT{60, 40}, POINT{100, 80}, pen);
  ExpectBox(canvas.BoxOf(RGB(0, 0, 0)), {18, 37, 102, 82}, "both handles");
  EXPECT_EQ(GetPixel(canvas.dc(), 80, 60), red);
  DeleteObject(pen);

  const POINT triangle[3] = {{10, 10}, {30, 10}, {10, 30}}, quad[4] = {{50, 10}, {70, 10}, {70, 30}, {50, 30}};
  // Without a pen a filled polygon leaves out its right and bottom edges, so the corners at 30 and
  // 70 give boxes that end at 29 and 69.
  SelectObject(canvas.dc(), GetStockObject(NULL_PEN));
  FillTriangle(canvas.dc(), triangle, RGB(0, 255, 0));
  FillQuad(canvas.dc(), quad, RGB(0, 0, 255));
  ExpectBox(canvas.BoxOf(RGB(0, 255, 0)), {10, 10, 29, 29}, "triangle");
  ExpectBox(canvas.BoxOf(RGB(0, 0, 255)), {50, 10, 69, 29}, "quadrilateral");
}

TEST(Primitives, OutlinesStayInTheirShapes) {
  struct Case {
    std::string name;
    std::function<void(HDC)> draw;
    RECT box;  // of the black pixels; left > right: nothing drawn
  };
  // The square has radius 50 about (100, 60), so its vertices are 50 pixels left, right, above and
  // below. The curve's top is at its middle, (100 + 3 * 10 + 3 * 10 + 100) / 8 = 32.5, hence row
  // 32. An unknown corner kind and a star without a radius draw nothing.
  const std::vector<Case> cases = {
      {"round corners", [](HDC dc) { DrawCornerRectFromPoints(dc, {20, 10}, {180, 110}, 2, 30); }, {20, 10, 180, 110}},
      {"unknown corner kind", [](HDC dc) { DrawCornerRectFromPoints(dc, {20, 10}, {180, 110}, 9, 30); }, {200, 120, -1, -1}},
      {"ellipse", [](HDC dc) { DrawEllipseCurve(dc, {20, 10}, {180, 10}, {180, 110}, {20, 110}); }, {20, 10, 180, 110}},
      {"square on its vertex", [](HDC dc) { DrawRegularPolygonOutline(dc, {100, 60}, {150, 60}, 4); }, {50, 10, 150, 110}},
      {"vertex on the centre", [](HDC dc) { DrawStarOutline(dc, {100, 60}, {100, 60}, 5, 50); }, {200, 120, -1, -1}},
      {"bezier preview", [](HDC dc) { DrawBezierPreview(dc, {10, 100}, {10, 10}, {190, 10}, {190, 100}); }, {10, 32, 190, 100}},
  };
  for (const Case& c : cases) {
    Canvas canvas;
    SelectObject(canvas.dc(), GetStockObject(BLACK_PEN));
    c.draw(canvas.dc());
    ExpectBox(canvas.BoxOf(RGB(0, 0, 0)), c.box, c.name);
  }
}

TEST(Primitives, RemoveDuplicatePointsKeepsOneOfEachRun) {
  // Only neighbours are compared: the last (1, 1) stays although it equals the first. The array is
  // packed in place to (1, 1), (2, 2), (1, 1), and the return value is the new count.
  POINT points[] = {{1, 1}, {1, 1}, {2, 2}, {2, 2}, {2, 2}, {1, 1}};
  EXPECT_EQ(RemoveDuplicatePoints(points, 6), 3);
  EXPECT_EQ(points[1].x, 2);
  EXPECT_EQ(points[2].x, 1);
  // A run that fills the whole array still leaves one point.
  POINT same[] = {{4, 4}, {4, 4}};
  EXPECT_EQ(RemoveDuplicatePoints(same, 2), 1);
}

TEST(Primitives, TriangleBeyondTheEndHasItsTipOnThePathsEnd) {
  CScrMapper mapper;
  const POINT end{120, 50};
  const POINT inner{20, 50};
  // The inset is a vector in the direction from the inner point to the end. For this kind it is
  // twice the width, 2 * 5 = 10, here to the right.
  const POINT inset = GetLineEndInset(end, inner, 104, 5, &mapper);
  EXPECT_EQ(inset.x, 10);
  EXPECT_EQ(inset.y, 0);
  Canvas canvas;
  // Given the inset, the triangle has its tip on the end at 120 and its base 20 pixels behind it
  // at 100.
  DrawLineEnd(canvas.dc(), end, inner, 104, 5, RGB(255, 0, 0), &mapper, &inset);
  ExpectBox(canvas.BoxOf(RGB(255, 0, 0)), {100, 40, 120, 60}, "triangle from (100,40),(120,50),(100,60)");
  EXPECT_EQ(GetPixel(canvas.dc(), 119, 50), RGB(255, 0, 0));
  // The half height falls from 10 at the base to nothing at the tip over 20 pixels, so at column
  // 119 it is half a pixel and row 45 is outside.
  EXPECT_EQ(GetPixel(canvas.dc(), 119, 45), RGB(90, 90, 90));
}

TEST(Primitives, LineEndsByKind) {
  CScrMapper mapper;
  struct Case {
    // Kinds 101 and 103 are the shapes of 1 and 3 set further back along the line: the circle by 5
    // pixels, from 90 to 85, the arrow by 10, from 90 to 80.
    int32_t kind;
    RECT box;
  };
  // End (100, 60) of a line from the left, d = 5, k = 10.
  const Case cases[] = {
      {1, {90, 50, 109, 69}},    // circle on the end
      {101, {85, 50, 104, 69}},  // circle half a width back
      {4, {90, 50, 110, 70}},    // triangle pointing into the line
      {5, {90, 50, 110, 70}},    // dart
      {3, {90, 50, 120, 70}},    // notched arrow
      {103, {80, 50, 110, 70}},
      {6, {89, 52, 110, 67}},    // box of 2.12d by 1.41d
      {2, {95, 50, 102, 70}},    // bar
  };
  for (const Case& c : cases) {
    Canvas canvas;
    DrawLineEnd(canvas.dc(), POINT{100, 60}, POINT{0, 60}, c.kind, 5, RGB(0, 0, 255), &mapper, nullptr);
    ExpectBox(canvas.BoxOf(RGB(0, 0, 255)), c.box, "kind " + std::to_string(c.kind));
  }
  Canvas unmapped;  // without a mapper the width counts one pixel more
  // The width counts as 6, so the circle's radius is 12: columns 100 - 12 = 88 to 100 + 12 - 1 =
  // 111, against 90 to 109 with a mapper.
  DrawLineEnd(unmapped.dc(), POINT{100, 60}, POINT{0, 60}, 1, 5, RGB(0, 0, 255), nullptr, nullptr);
  ExpectBox(unmapped.BoxOf(RGB(0, 0, 255)), {88, 48, 111, 71}, "circle without a mapper");
  EXPECT_EQ(GetLineEndInset(POINT{100, 60}, POINT{0, 60}, 104, 5, nullptr).x, 0);  // no mapper
  EXPECT_EQ(GetLineEndInset(POINT{100, 60}, POINT{0, 60}, 103, 1, &mapper).x, 0);
  // The line comes from below, so the inset points up and is negative. For the circle it is one
  // width, the same 5 pixels by which kind 101 is set back above.
  EXPECT_EQ(GetLineEndInset(POINT{0, 0}, POINT{0, 40}, 101, 5, &mapper).y, -5);
}

// The two inks differ from each other and from the canvas's grey, so a pixel tells which side of
// the image it came from, or that nothing was painted.
constexpr COLORREF kLeftInk = RGB(220, 30, 30), kRightInk = RGB(30, 30, 220), kGrey = RGB(90, 90, 90);

// An empty result of BoxOf changes nothing here, since its inside-out edges lose against those of
// a real box.
RECT Union(const RECT& a, const RECT& b) {
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

TEST(Primitives, BitmapFillsStretchOrTileTheStoredImageOverTheShapesBox) {
  vexport::view::test::StoredFill stored("tiles.kvd", kLeftInk, kRightInk);
  CScrMapper mapper;  // one pixel per document unit
  const RECT nothing{Canvas::kWidth, Canvas::kHeight, -1, -1};
  struct Case {
    const char* what;
    bool mapper;
    int32_t tiled, tile_width, tile_height, keep;
    POINT far;          // the shape's corner opposite (20, 30)
    const RECT* source;
    RECT painted;       // right and bottom included
    int tile_pixels;    // the width over which the image is stretched
  };
  // Columns 20 to 27 meet only the first column of tiles, 20 to 29. That tile is still painted
  // whole, up to 29, because the source rectangle selects tiles and does not cut them.
  const RECT first_column{20, 0, 28, 120};
  // The 25 by 10 shape takes three columns of 10 and two rows of 6, so whole tiles reach column 49
  // and row 41. With keep set, the 12 is not used as the tile's height: painting ends at row 39,
  // not 41. Without tiling or a mapper one image covers the shape, 20 to 44.
  const Case cases[] = {
      {"not tiled", true, 0, 10, 6, 0, {45, 40}, nullptr, {20, 30, 44, 39}, 25},
      {"no mapper", false, 1, 10, 6, 0, {45, 40}, nullptr, {20, 30, 44, 39}, 25},
      {"tiles, the last ones whole", true, 1, 10, 6, 0, {45, 40}, nullptr, {20, 30, 49, 41}, 10},
      {"tile fitted to the image", true, 1, 10, 12, 1, {45, 40}, nullptr, {20, 30, 49, 39}, 10},
      {"shape smaller than a tile", true, 1, 10, 6, 0, {25, 33}, nullptr, {20, 30, 29, 35}, 10},
      {"only what meets the source", true, 1, 10, 6, 0, {45, 40}, &first_column, {20, 30, 29, 41}, 10},
      {"no rows", true, 1, 10, 6, 0, {45, 30}, nullptr, nothing, 10},
  };
  for (const Case& c : cases) {
    // The fill is shared by all cases, so all four values are set each time, or one case would
    // inherit the settings of the one before.
    stored.fill.SetExtra(2, c.tiled);
    stored.fill.SetExtra(7, c.tile_width);
    stored.fill.SetExtra(8, c.tile_height);
    stored.fill.SetExtra(9, c.keep);
    Canvas canvas;
    const POINT shape[4] = {{20, 30}, {c.far.x, 30}, c.far, {20, c.far.y}};
    BmpFill(canvas.dc(), c.mapper ? &mapper : nullptr, shape, 4, stored.fill, c.source, false);
    // Either ink covers only its own side of a tile, so the painted area is the box around both.
    const RECT painted = Union(canvas.BoxOf(kLeftInk), canvas.BoxOf(kRightInk));
    ExpectBox(painted, c.painted, c.what);
    // Each tile starts with the image's left pixel and ends with its right one.
    for (LONG x = c.painted.left; x < c.painted.right; x += c.tile_pixels) {
      // The left pixel is read in the bottom row and the right one in the top row, which covers
      // the first and last rows of tiles. For the case that paints nothing the loop does not run,
      // as 200 is not below -1.
      EXPECT_EQ(GetPixel(canvas.dc(), x, c.painted.bottom), kLeftInk) << c.what << " " << x;
      EXPECT_EQ(GetPixel(canvas.dc(), x + c.tile_pixels - 1, c.painted.top), kRightInk) << c.what << " " << x;
    }
  }
}

TEST(Primitives, InvertedBitmapFillsAroundABlackPolygonConfineTheImageToIt) {
  vexport::view::test::StoredFill stored("confined.kvd", kLeftInk, kRightInk);
  Canvas canvas;
  const POINT box[4] = {{20, 20}, {120, 20}, {120, 100}, {20, 100}};
  const POINT diamond[4] = {{70, 30}, {110, 60}, {70, 90}, {30, 60}};
  // The result expected is that of an exclusive-or: the first pass mixes image and background, the
  // black polygon sets its inside to 0, and the second pass leaves the image there but cancels
  // itself elsewhere. For red, 90 ^ 220 = 134 and 134 ^ 220 = 90 outside, while 0 ^ 220 = 220
  // inside. The polygon must therefore come between the two passes, and both need the same box.
  BmpFill(canvas.dc(), nullptr, box, 4, stored.fill, nullptr, true);
  {
    // With no pen, only the fill blackens pixels and no outline widens the area that will show the
    // image.
    const HGDIOBJ previous = SelectObject(canvas.dc(), GetStockObject(NULL_PEN));
    FillQuad(canvas.dc(), diamond, RGB(0, 0, 0));
    SelectObject(canvas.dc(), previous);
  }
  BmpFill(canvas.dc(), nullptr, box, 4, stored.fill, nullptr, true);
  // The image is stretched over columns 20 to 119, so its halves meet at 70, the diamond's centre;
  // 50 and 90 lie inside the diamond, one on each half.
  EXPECT_EQ(GetPixel(canvas.dc(), 50, 60), kLeftInk);
  EXPECT_EQ(GetPixel(canvas.dc(), 90, 60), kRightInk);
  // The first three points are in the box but outside the diamond, where the two passes cancel;
  // the last is right of the box and was not painted at all.
  for (const POINT& p : {POINT{25, 25}, POINT{115, 95}, POINT{30, 35}, POINT{150, 60}})
    EXPECT_EQ(GetPixel(canvas.dc(), p.x, p.y), kGrey) << p.x << "," << p.y;
}

TEST(Primitives, PostScriptGoesThroughAsOneEscapeEach) {
  Canvas canvas;
  {
    // The recorder lives only to the end of its block, so the second block starts with empty text
    // and the last call below runs without one.
    kp::gdi::PassThroughRecorder recorder(canvas.dc());
    PSPassThrough(canvas.dc(), "10 20 M ");
    PSPassThrough(canvas.dc(), "C eoclip\n");
    EXPECT_EQ(recorder.Text(), "10 20 M C eoclip\n");
  }
  {
    kp::gdi::PassThroughRecorder recorder(canvas.dc());
    // A black corner pixel shows that the header also paints: it has to be white afterwards.
    SetPixel(canvas.dc(), 0, 0, RGB(0, 0, 0));
    WritePSHeader(canvas.dc());
    const std::string text = recorder.Text();
    // rfind from position 0 can match only at the start, so this tests a prefix. With three line
    // breaks, a second "%%" line and a break at the end, the text is two comment lines after an
    // opening break.
    EXPECT_EQ(text.rfind("\n%%", 0), 0u) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3) << text;
    EXPECT_NE(text.find("\n%%", 1), std::string::npos) << text;
    EXPECT_EQ(text.back(), '\n');
    EXPECT_EQ(GetPixel(canvas.dc(), 0, 0), RGB(255, 255, 255));
  }
  // A device context that takes no PostScript refuses the escape; nothing is drawn.
  const std::vector<COLORREF> before = canvas.Pixels();
  PSPassThrough(canvas.dc(), "showpage\n");
  EXPECT_EQ(canvas.Pixels(), before);
}

}  // namespace
