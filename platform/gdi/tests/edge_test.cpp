// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "platform/gdi/draw.h"
#include "platform/gdi/tests/shape_test_canvas.h"

namespace {

using namespace kelvo::test;

// Checks the borders that DrawEdge paints, pixel by pixel, against small letter maps. Each table
// row names an edge, its flags, the expected picture and the rectangle left behind; the
// parameterised test draws that row on a fresh canvas and compares both. A separate test covers
// the calls that must fail.
constexpr COLORREF kBackground = RGB(1, 2, 3);

struct EdgeCase {
  const char* name;
  UINT edge;
  UINT flags;
  Rows expected;  // l 3-D light, h highlight, s shadow, d dark shadow, f face, . untouched
  // Equals the input {0, 0, 6, 5} unless the flags hold BF_ADJUST.
  RECT adjusted;
};

class Edges : public testing::TestWithParam<EdgeCase> {};

TEST_P(Edges, DrawTheirBordersInTheSystemColours) {
  const EdgeCase& c = GetParam();
  Canvas canvas(6, 5, kBackground);
  // The background is not black, so an edge XORed into it would come out in a colour other than
  // the system one expected.
  SetROP2(canvas.dc(), R2_XORPEN);  // edges copy whatever the mix mode
  RECT rect{0, 0, 6, 5};
  ASSERT_TRUE(DrawEdge(canvas.dc(), &rect, c.edge, c.flags));
  EXPECT_EQ(canvas.Map({{'l', GetSysColor(COLOR_3DLIGHT)},
                        {'h', GetSysColor(COLOR_BTNHIGHLIGHT)},
                        {'s', GetSysColor(COLOR_BTNSHADOW)},
                        {'d', GetSysColor(COLOR_3DDKSHADOW)},
                        {'f', GetSysColor(COLOR_BTNFACE)},
                        {'.', kBackground}}),
            c.expected)
      << c.name;
  // With BF_ADJUST each drawn side moves in by its two border lines: bottom and right turn {0, 0,
  // 6, 5} into {0, 0, 4, 3}.
  EXPECT_EQ(rect.left, c.adjusted.left);
  EXPECT_EQ(rect.top, c.adjusted.top);
  EXPECT_EQ(rect.right, c.adjusted.right);
  EXPECT_EQ(rect.bottom, c.adjusted.bottom);
}

// In full frames the bottom and right lines own the shared corners, hence the d ending "llllld".
// With only top and left drawn, the lines run to the far ends, and BF_MIDDLE fills from (2, 2)
// outwards.
INSTANTIATE_TEST_SUITE_P(
    Table, Edges,
    testing::Values(
        EdgeCase{"raised", EDGE_RAISED, BF_RECT, {"llllld", "lhhhsd", "lh..sd", "lssssd", "dddddd"}, {0, 0, 6, 5}},
        EdgeCase{"sunken", EDGE_SUNKEN, BF_RECT, {"sssssh", "sdddlh", "sd..lh", "sllllh", "hhhhhh"}, {0, 0, 6, 5}},
        EdgeCase{"etched", EDGE_ETCHED, BF_RECT, {"sssssh", "shhhsh", "sh..sh", "sssssh", "hhhhhh"}, {0, 0, 6, 5}},
        EdgeCase{"bump", EDGE_BUMP, BF_RECT, {"llllld", "ldddld", "ld..ld", "llllld", "dddddd"}, {0, 0, 6, 5}},
        EdgeCase{"soft raised",
                 EDGE_RAISED,
                 BF_RECT | BF_SOFT,
                 {"hhhhhd", "hlllsd", "hl..sd", "hssssd", "dddddd"},
                 {0, 0, 6, 5}},
        EdgeCase{"outer only, flat",
                 BDR_RAISEDOUTER,
                 BF_RECT | BF_FLAT,
                 {"ssssss", "s....s", "s....s", "s....s", "ssssss"},
                 {0, 0, 6, 5}},
        EdgeCase{"top and left, middle, adjusted",
                 EDGE_RAISED,
                 BF_TOPLEFT | BF_MIDDLE | BF_ADJUST,
                 {"llllll", "lhhhhh", "lhffff", "lhffff", "lhffff"},
                 {2, 2, 6, 5}},
        EdgeCase{"bottom and right",
                 EDGE_SUNKEN,
                 BF_BOTTOMRIGHT | BF_ADJUST,
                 {"....lh", "....lh", "....lh", "lllllh", "hhhhhh"},
                 {0, 0, 4, 3}}));

TEST(Edges, RefuseDiagonalsAndMissingRectangles) {
  Canvas canvas(4, 4);
  RECT rect{0, 0, 4, 4};
  // BF_DIAGONAL fails the call even when combined with the otherwise accepted BF_RECT.
  EXPECT_FALSE(DrawEdge(canvas.dc(), &rect, EDGE_RAISED, BF_DIAGONAL | BF_RECT));
  EXPECT_FALSE(DrawEdge(canvas.dc(), nullptr, EDGE_RAISED, BF_RECT));
  EXPECT_FALSE(DrawEdge(nullptr, &rect, EDGE_RAISED, BF_RECT));
}

}  // namespace
