// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "platform/gdi/draw.h"
#include "platform/gdi/tests/shape_test_canvas.h"

namespace {

using namespace kelvo::test;

// Checks GradientFill against colours recomputed in integer arithmetic. For rectangles, Expected
// packs four interpolated channels into one alpha, red, green, blue value that is compared with
// the raw canvas pixel. For triangles, the coverage must equal that of a Polygon drawn on a second
// canvas, and one inner pixel is checked by area weights. The last test covers the calls that must
// return false.
TRIVERTEX Vertex(LONG x, LONG y, COLOR16 r, COLOR16 g, COLOR16 b, COLOR16 a) { return {x, y, r, g, b, a}; }

// Channel at position i of n between 16-bit values: the high byte of c0 + (c1 - c0) * i / n.
uint32_t Channel(int c0, int c1, int i, int n) { return static_cast<uint32_t>((c0 + (c1 - c0) * i / n) >> 8); }

// Position 5 of 10 between alpha 0xFFFF and 0 gives 65535 - 32767 = 32768, whose high byte is
// 0x80. Position n is not reached in the tests, so the far vertex's exact colour is not expected
// on a pixel.
uint32_t Expected(const TRIVERTEX& a, const TRIVERTEX& b, int i, int n) {
  return Channel(a.Alpha, b.Alpha, i, n) << 24 | Channel(a.Red, b.Red, i, n) << 16 |
         Channel(a.Green, b.Green, i, n) << 8 | Channel(a.Blue, b.Blue, i, n);
}

TEST(Gradients, HorizontalRectanglesInterpolateAcrossTheColumns) {
  // The right and bottom edges are excluded: x from 1 to 11 fills columns 1 to 10, and y from 0 to
  // 2 fills rows 0 and 1.
  const TRIVERTEX v[] = {Vertex(1, 0, 0xFF00, 0x1234, 0x0000, 0xFFFF), Vertex(11, 2, 0x0000, 0xABCD, 0xFFFF, 0x0000)};
  const GRADIENT_RECT mesh{0, 1};
  Canvas canvas(12, 3);
  SetROP2(canvas.dc(), R2_XORPEN);  // gradients copy whatever the mix mode
  ASSERT_TRUE(GradientFill(canvas.dc(), v, 2, &mesh, 1, GRADIENT_FILL_RECT_H));
  for (LONG y = 0; y < 2; ++y) {
    for (int i = 0; i < 10; ++i) EXPECT_EQ(canvas.Raw(1 + i, y), Expected(v[0], v[1], i, 10)) << i << "," << y;
  }
  // The pixels just left, right and below keep the canvas colour.
  EXPECT_EQ(canvas.At(0, 0), RGB(255, 255, 255));
  EXPECT_EQ(canvas.At(11, 0), RGB(255, 255, 255));
  EXPECT_EQ(canvas.At(5, 2), RGB(255, 255, 255));
}

TEST(Gradients, VerticalRectanglesInterpolateDownTheRowsInEitherVertexOrder) {
  // The first vertex is the lower right corner, so the fill has to order the corners while each
  // colour stays with its own vertex.
  const TRIVERTEX v[] = {Vertex(3, 7, 0x0000, 0x8000, 0xFFFF, 0x0000), Vertex(0, 0, 0xFFFF, 0x0000, 0x0100, 0x8000)};
  const GRADIENT_RECT mesh{0, 1};
  Canvas canvas(3, 7);
  ASSERT_TRUE(GradientFill(canvas.dc(), v, 2, &mesh, 1, GRADIENT_FILL_RECT_V));
  for (int i = 0; i < 7; ++i) {
    // The top colour belongs to the vertex with the smaller y.
    EXPECT_EQ(canvas.Raw(2, i), Expected(v[1], v[0], i, 7)) << i;
  }
}

TEST(Gradients, TrianglesCoverWhatAPolygonCoversWithBarycentricColours) {
  const TRIVERTEX v[] = {Vertex(0, 0, 0xFF00, 0, 0, 0), Vertex(15, 0, 0, 0xFF00, 0, 0), Vertex(4, 13, 0, 0, 0xFF00, 0)};
  const GRADIENT_TRIANGLE mesh{0, 1, 2};
  Canvas shaded(16, 14);
  ASSERT_TRUE(GradientFill(shaded.dc(), v, 3, &mesh, 1, GRADIENT_FILL_TRIANGLE));
  Canvas outline(16, 14);
  // A pen would paint the border too, and the mask would no longer be that of the interior alone.
  SelectObject(outline.dc(), GetStockObject(NULL_PEN));
  SelectObject(outline.dc(), GetStockObject(BLACK_BRUSH));
  const POINT corners[] = {{0, 0}, {15, 0}, {4, 13}};
  Polygon(outline.dc(), corners, 3);
  EXPECT_EQ(shaded.Mask(), outline.Mask());
  EXPECT_EQ(shaded.At(0, 0), RGB(255, 0, 0));
  // Weights are the areas of the sub-triangles opposite each vertex.
  const auto cross = [](POINT o, POINT a, POINT b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); };
  const POINT at{6, 5};
  // Twice the triangle's area, 15 * 13 = 195. The factor of two cancels, as the weights are
  // doubled as well.
  const long area = cross(corners[0], corners[1], corners[2]);
  // At (6,5) the weights are 62, 58 and 75, which add up to 195.
  const long w[] = {cross(at, corners[1], corners[2]), cross(at, corners[2], corners[0]),
                    cross(at, corners[0], corners[1])};
  // The first weight gives 62 * 0xFF00 / 195 = 20755, whose high byte is 81. Dividing before the
  // shift keeps the fraction that decides that byte.
  const auto channel = [&](long weight) { return static_cast<BYTE>((weight * 0xFF00 / area) >> 8); };
  EXPECT_EQ(shaded.At(6, 5), RGB(channel(w[0]), channel(w[1]), channel(w[2])));
}

TEST(Gradients, RefuseBadModesAndVertexIndexes) {
  const TRIVERTEX v[] = {Vertex(0, 0, 0, 0, 0, 0), Vertex(2, 2, 0, 0, 0, 0)};
  const GRADIENT_RECT bad_index{0, 2};
  const GRADIENT_RECT good{0, 1};
  Canvas canvas(2, 2);
  // Index 2 is one past the two vertices.
  EXPECT_FALSE(GradientFill(canvas.dc(), v, 2, &bad_index, 1, GRADIENT_FILL_RECT_H));
  EXPECT_FALSE(GradientFill(canvas.dc(), v, 2, &good, 1, 7));
  EXPECT_FALSE(GradientFill(canvas.dc(), nullptr, 2, &good, 1, GRADIENT_FILL_RECT_H));
  EXPECT_FALSE(GradientFill(nullptr, v, 2, &good, 1, GRADIENT_FILL_RECT_H));
}

}  // namespace
