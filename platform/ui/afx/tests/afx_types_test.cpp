// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/afx/afxtypes.h"

#include <gtest/gtest.h>

namespace {

TEST(CRectTest, AnswersItsMeasuresAndCorners) {
  const CRect r(10, 20, 50, 80);
  EXPECT_EQ(r.Width(), 40);
  EXPECT_EQ(r.Height(), 60);
  EXPECT_EQ(r.Size(), CSize(40, 60));
  EXPECT_EQ(r.TopLeft(), CPoint(10, 20));
  EXPECT_EQ(r.BottomRight(), CPoint(50, 80));
  EXPECT_EQ(r.CenterPoint(), CPoint(30, 50));
  EXPECT_EQ(CRect(CPoint(1, 2), CSize(3, 4)), CRect(1, 2, 4, 6));
  EXPECT_EQ(CRect(CPoint(1, 2), CPoint(3, 4)), CRect(1, 2, 3, 4));
  const RECT* plain = r;
  EXPECT_EQ(plain->right, 50);
}

TEST(CRectTest, TellsEmptyNullAndContainedPoints) {
  EXPECT_TRUE(CRect().IsRectNull());
  EXPECT_TRUE(CRect().IsRectEmpty());
  EXPECT_TRUE(CRect(5, 5, 5, 10).IsRectEmpty());
  EXPECT_TRUE(CRect(5, 5, 2, 10).IsRectEmpty());
  EXPECT_FALSE(CRect(5, 5, 2, 10).IsRectNull());
  EXPECT_FALSE(CRect(0, 0, 1, 1).IsRectEmpty());
  const CRect r(0, 0, 10, 10);
  EXPECT_TRUE(r.PtInRect(CPoint(0, 0)));
  EXPECT_TRUE(r.PtInRect(CPoint(9, 9)));
  EXPECT_FALSE(r.PtInRect(CPoint(10, 5)));
  EXPECT_FALSE(r.PtInRect(CPoint(5, 10)));
  EXPECT_FALSE(r.PtInRect(CPoint(-1, 5)));
}

TEST(CRectTest, MovesGrowsAndShrinks) {
  CRect r(10, 10, 20, 20);
  r.InflateRect(2, 3);
  EXPECT_EQ(r, CRect(8, 7, 22, 23));
  r.DeflateRect(2, 3);
  EXPECT_EQ(r, CRect(10, 10, 20, 20));
  r.InflateRect(1, 2, 3, 4);
  EXPECT_EQ(r, CRect(9, 8, 23, 24));
  r.DeflateRect(CRect(1, 2, 3, 4));
  r.OffsetRect(5, -5);
  EXPECT_EQ(r, CRect(15, 5, 25, 15));
  r.OffsetRect(CPoint(-5, 5));
  EXPECT_EQ(r + CPoint(1, 1), CRect(11, 11, 21, 21));
  EXPECT_EQ(r - CSize(1, 1), CRect(9, 9, 19, 19));
  r += CSize(2, 0);
  EXPECT_EQ(r, CRect(12, 10, 22, 20));
  r.MoveToXY(0, 0);
  EXPECT_EQ(r, CRect(0, 0, 10, 10));
  r.SetRect(1, 2, 3, 4);
  EXPECT_EQ(r, CRect(1, 2, 3, 4));
  r.SetRectEmpty();
  EXPECT_TRUE(r.IsRectNull());
  CRect flipped(20, 30, 10, 5);
  flipped.NormalizeRect();
  EXPECT_EQ(flipped, CRect(10, 5, 20, 30));
}

TEST(CRectTest, IntersectsAndUnites) {
  const CRect a(0, 0, 10, 10);
  const CRect b(5, 5, 15, 15);
  const CRect apart(20, 20, 30, 30);
  CRect r;
  EXPECT_TRUE(r.IntersectRect(a, b));
  EXPECT_EQ(r, CRect(5, 5, 10, 10));
  EXPECT_FALSE(r.IntersectRect(a, apart));
  EXPECT_TRUE(r.IsRectNull());
  EXPECT_FALSE(r.IntersectRect(a, CRect(10, 0, 20, 10)));
  EXPECT_TRUE(r.UnionRect(a, b));
  EXPECT_EQ(r, CRect(0, 0, 15, 15));
  EXPECT_TRUE(r.UnionRect(a, CRect()));
  EXPECT_EQ(r, a);
  EXPECT_EQ(a & b, CRect(5, 5, 10, 10));
  EXPECT_EQ(a | apart, CRect(0, 0, 30, 30));
  CRect c = a;
  c &= b;
  EXPECT_EQ(c, CRect(5, 5, 10, 10));
  c |= apart;
  EXPECT_EQ(c, CRect(5, 5, 30, 30));
}

TEST(CPointTest, DoesPointAndSizeArithmetic) {
  CPoint p(3, 4);
  p.Offset(1, 1);
  EXPECT_EQ(p, CPoint(4, 5));
  p += CSize(1, 2);
  EXPECT_EQ(p, CPoint(5, 7));
  EXPECT_EQ(p - CPoint(1, 2), CSize(4, 5));
  EXPECT_EQ(p + CSize(-5, -7), CPoint(0, 0));
  EXPECT_EQ(-p, CPoint(-5, -7));
  EXPECT_EQ(CSize(1, 2) + CSize(3, 4), CSize(4, 6));
  EXPECT_EQ(CSize(1, 2) - CSize(3, 4), CSize(-2, -2));
  // Packed as a mouse message packs it, with signed halves.
  EXPECT_EQ(CPoint(static_cast<LPARAM>(0xFFFE0005)), CPoint(5, -2));
}

}  // namespace
