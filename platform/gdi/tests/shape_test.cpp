// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/gdi/blit.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/tests/shape_test_canvas.h"

namespace {

using namespace kelvo::test;

TEST(Rectangles, OutlineInsideTheRightBottomExclusiveBoxAndFillWithin) {
  Canvas canvas(7, 6);
  Selected brush(canvas.dc(), CreateSolidBrush(kRed));
  ASSERT_TRUE(Rectangle(canvas.dc(), 1, 1, 6, 5));
  EXPECT_EQ(canvas.Map({{'#', kBlack}, {'o', kRed}, {'.', kWhite}}),
            (Rows{".......", ".#####.", ".#ooo#.", ".#ooo#.", ".#####.", "......."}));
}

TEST(Rectangles, FrameAndFillThreeBytePixelsOnlyWithinTheClip) {
  // A grey fill and a coloured one: every byte alike, and the bytes of one pixel apart.
  for (const COLORREF fill : {RGB(128, 128, 128), RGB(10, 200, 60)}) {
    void* bits = nullptr;
    const auto bitmap = MakeDib(PackedDib(InfoHeader(9, -7, 24)), &bits);
    const HDC dc = CreateCompatibleDC(nullptr);
    const HGDIOBJ previous = SelectObject(dc, bitmap.get());
    PatBlt(dc, 0, 0, 9, 7, WHITENESS);
    const HRGN left = CreateRectRgn(0, 0, 5, 7);
    SelectClipRgn(dc, left);
    DeleteObject(left);
    {
      Selected brush(dc, CreateSolidBrush(fill));
      ASSERT_TRUE(Rectangle(dc, 1, 1, 8, 6));
    }
    SelectClipRgn(dc, nullptr);  // the pixels are read back everywhere
    Rows rows;
    for (int y = 0; y < 7; ++y) {
      std::string row;
      for (int x = 0; x < 9; ++x) {
        const COLORREF pixel = GetPixel(dc, x, y);
        row += pixel == kBlack ? '#' : pixel == fill ? 'o' : pixel == kWhite ? '.' : '?';
      }
      rows.push_back(row);
    }
    EXPECT_EQ(rows, (Rows{".........", ".####....", ".#ooo....", ".#ooo....", ".#ooo....", ".####....", "........."}));
    SelectObject(dc, previous);
    DeleteDC(dc);
  }
}

TEST(Rectangles, WithTheNullPenFillOnePixelLessRightAndBottom) {
  Canvas canvas(7, 6);
  Selected brush(canvas.dc(), CreateSolidBrush(kRed));
  SelectObject(canvas.dc(), GetStockObject(NULL_PEN));
  Rectangle(canvas.dc(), 1, 1, 6, 5);
  EXPECT_EQ(canvas.Mask(), (Rows{".......", ".####..", ".####..", ".####..", ".......", "......."}));
}

TEST(Rectangles, OrderTheirCornersAndFollowTheWindowOrigin) {
  Canvas canvas(6, 5);
  SelectObject(canvas.dc(), GetStockObject(NULL_BRUSH));
  SetWindowOrgEx(canvas.dc(), 10, 10, nullptr);
  Rectangle(canvas.dc(), 14, 14, 11, 11);
  EXPECT_EQ(canvas.Mask(), (Rows{"......", ".###..", ".#.#..", ".###..", "......"}));
}

TEST(Rectangles, DashedPensDrawTheBorderAsOneClosedLine) {
  Canvas canvas(12, 6, kBlue);
  SetBkColor(canvas.dc(), kWhite);
  SelectObject(canvas.dc(), GetStockObject(NULL_BRUSH));
  Selected pen(canvas.dc(), CreatePen(PS_DOT, 1, kBlack));
  Rectangle(canvas.dc(), 0, 0, 12, 6);
  EXPECT_EQ(canvas.Map({{'#', kBlack}, {'o', kWhite}, {'.', kBlue}}),
            (Rows{"###ooo###ooo", "#..........#", "#..........#", "o..........#", "o..........o", "o###ooo###oo"}));
}

TEST(Rectangles, InsideFramePensStayInsideTheBox) {
  Canvas canvas(12, 12);
  SelectObject(canvas.dc(), GetStockObject(NULL_BRUSH));
  Selected pen(canvas.dc(), CreatePen(PS_INSIDEFRAME, 3, kBlack));
  Rectangle(canvas.dc(), 2, 2, 10, 10);
  const Rows expected{"............", "............", "..########..", "..########..", "..########..", "..###..###..",
                      "..###..###..", "..########..", "..########..", "..########..", "............", "............"};
  EXPECT_EQ(canvas.Mask(), expected);
}

TEST(Rectangles, CenteredWidePensReachOutsideByHalfTheWidth) {
  Canvas canvas(12, 12);
  SelectObject(canvas.dc(), GetStockObject(NULL_BRUSH));
  Selected pen(canvas.dc(), CreatePen(PS_SOLID, 3, kBlack));
  Rectangle(canvas.dc(), 2, 2, 10, 10);
  const Rows mask = canvas.Mask();
  EXPECT_EQ(mask[1], ".##########.");
  EXPECT_EQ(mask[3], ".##########.");
  EXPECT_EQ(mask[4], ".###....###.");
  EXPECT_EQ(mask[0], "............");
}

TEST(Rectangles, DrawEveryPixelOnceUnderXor) {
  Canvas canvas(8, 8, kBlack);
  SetROP2(canvas.dc(), R2_XORPEN);
  SelectObject(canvas.dc(), GetStockObject(WHITE_PEN));
  SelectObject(canvas.dc(), GetStockObject(WHITE_BRUSH));
  Rectangle(canvas.dc(), 1, 1, 7, 7);
  EXPECT_EQ(canvas.Count(kWhite), 36);
  Rectangle(canvas.dc(), 1, 1, 7, 7);
  EXPECT_EQ(canvas.Count(kWhite), 0);
}

// Properties every rounded shape keeps: inside its box, symmetric about both centre
// lines, touching all four sides, outline around a filled inside.
void ExpectWellFormed(const Canvas& canvas, RECT box, LONG width, LONG height) {
  const Rows mask = canvas.Mask();
  bool touches[4] = {};
  for (LONG y = 0; y < height; ++y) {
    for (LONG x = 0; x < width; ++x) {
      const bool on = mask[y][x] == '#';
      const bool inside = x >= box.left && x < box.right && y >= box.top && y < box.bottom;
      ASSERT_TRUE(inside || !on) << x << "," << y;
      if (!inside) continue;
      EXPECT_EQ(on, mask[y][box.left + box.right - 1 - x] == '#') << x << "," << y;
      EXPECT_EQ(on, mask[box.top + box.bottom - 1 - y][x] == '#') << x << "," << y;
      touches[0] |= on && x == box.left;
      touches[1] |= on && x == box.right - 1;
      touches[2] |= on && y == box.top;
      touches[3] |= on && y == box.bottom - 1;
    }
  }
  EXPECT_TRUE(touches[0] && touches[1] && touches[2] && touches[3]);
}

struct RoundCase {
  const char* name;
  std::function<BOOL(HDC, RECT)> draw;
};

class RoundedShapes : public testing::TestWithParam<RoundCase> {};

TEST_P(RoundedShapes, StayInTheirBoxSymmetricAndOutlined) {
  const RoundCase& c = GetParam();
  for (const RECT box : {RECT{2, 3, 20, 13}, RECT{1, 1, 22, 22}, RECT{4, 2, 9, 19}, RECT{3, 3, 5, 5}}) {
    Canvas canvas(24, 24);
    Selected brush(canvas.dc(), CreateSolidBrush(kRed));
    ASSERT_TRUE(c.draw(canvas.dc(), box));
    ExpectWellFormed(canvas, box, 24, 24);
    // The fill never reaches the box's edge; the outline closes around it.
    const Rows fill = canvas.Where(kRed);
    for (LONG y = 0; y < 24; ++y) {
      for (LONG x = 0; x < 24; ++x) {
        if (fill[y][x] != '#') continue;
        EXPECT_TRUE(canvas.At(x - 1, y) != kWhite && canvas.At(x + 1, y) != kWhite && canvas.At(x, y - 1) != kWhite &&
                    canvas.At(x, y + 1) != kWhite)
            << c.name << " " << x << "," << y;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, RoundedShapes,
    testing::Values(RoundCase{"ellipse", [](HDC dc, RECT r) { return Ellipse(dc, r.left, r.top, r.right, r.bottom); }},
                    RoundCase{"round rect",
                              [](HDC dc, RECT r) { return RoundRect(dc, r.left, r.top, r.right, r.bottom, 6, 4); }}),
    [](const testing::TestParamInfo<RoundCase>& info) { return info.index == 0 ? "Ellipse" : "RoundRect"; });

TEST(Ellipses, CircleOutlinesAreThinAndCutTheCorners) {
  Canvas canvas(10, 10);
  SelectObject(canvas.dc(), GetStockObject(NULL_BRUSH));
  Ellipse(canvas.dc(), 0, 0, 10, 10);
  const Rows mask = canvas.Mask();
  EXPECT_EQ(mask[0][0], '.');
  EXPECT_EQ(mask[5], "#........#");
  EXPECT_EQ(mask[0].substr(3, 4), "####");
  EXPECT_EQ(canvas.Count(kBlack) + canvas.Count(kWhite), 100);
}

TEST(Ellipses, WidePensMakeRingsOfThePenWidth) {
  Canvas canvas(30, 30);
  SelectObject(canvas.dc(), GetStockObject(NULL_BRUSH));
  Selected pen(canvas.dc(), CreatePen(PS_INSIDEFRAME, 4, kBlack));
  Ellipse(canvas.dc(), 2, 2, 28, 28);
  ExpectWellFormed(canvas, {2, 2, 28, 28}, 30, 30);
  EXPECT_EQ(canvas.Mask()[15], "..####..................####..");
}

TEST(RoundRects, WithoutCornersAreRectangles) {
  Canvas rounded(8, 8);
  Canvas plain(8, 8);
  RoundRect(rounded.dc(), 1, 1, 7, 6, 0, 0);
  Rectangle(plain.dc(), 1, 1, 7, 6);
  EXPECT_EQ(rounded.Mask(), plain.Mask());
}

TEST(Shapes, RefuseAnInvalidDC) {
  EXPECT_FALSE(Rectangle(nullptr, 0, 0, 2, 2));
  EXPECT_FALSE(Ellipse(nullptr, 0, 0, 2, 2));
  EXPECT_FALSE(RoundRect(nullptr, 0, 0, 2, 2, 1, 1));
}

}  // namespace
