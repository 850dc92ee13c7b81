// SPDX-License-Identifier: GPL-3.0-or-later
// Boolean operations on integer poly-polylines: null and open operands, the shape of the
// result polylines, the operation codes, and failures of memory turned into no result.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kba/vector/geometry/poly_boolean.h"
#include "kba/vector/polygon/poly_memory.h"

namespace {

using Points = std::vector<POINT>;

// A record made the way the engine makes them; polylines closed when their ends meet.
tagMEGAPPLINE_RT* Record(const std::vector<Points>& polylines) {
  // One spare element is allocated past the end, so an empty list still gets a real array; count
  // leaves the spare out, and the trailing () zeroes every line before the loop fills it.
  auto* mppl = new tagMEGAPPLINE_RT{new tagMEGAPLINE_RT[polylines.size() + 1](), static_cast<int32_t>(polylines.size())};
  for (size_t i = 0; i < polylines.size(); ++i) {
    const Points& p = polylines[i];
    const auto n = static_cast<int32_t>(p.size());
    tagMEGAPLINE_RT& line = mppl->lines[i];
    // Each line owns two parallel arrays of n entries, one of points and one of kinds; its flags
    // stay 0 until the ends have been compared.
    line = tagMEGAPLINE_RT{new POINT[p.size()], new int32_t[p.size()], n, 0};
    for (int32_t k = 0; k < n; ++k) {
      line.points[k] = p[k];
      // The last point alone is marked as the end, so three points get line, line, end.
      line.kinds[k] = k + 1 < n ? kKindLine : kKindEnd;
    }
    // Reading front and back needs at least one point, so an empty polyline must not be passed in.
    line.flags = p.front().x == p.back().x && p.front().y == p.back().y ? 1 : 0;
  }
  return mppl;
}

// The first corner is repeated as the fifth point; that is what makes Record flag the square as
// closed and lets Area see its last edge.
Points Square(int x0, int y0, int size) {
  return {{x0, y0}, {x0 + size, y0}, {x0 + size, y0 + size}, {x0, y0 + size}, {x0, y0}};
}

// Shoelace sum over neighbouring points. There is no wrap from last to first, so the closing point
// must be present. The sign follows the winding: Square(0, 0, 1000) gives +1000000, and the same
// points reversed give -1000000. The casts keep the products out of integer arithmetic, where
// large coordinates would overflow.
double Area(const tagMEGAPLINE_RT& line) {
  double sum = 0;
  for (int32_t i = 0; i + 1 < line.count; ++i)
    sum += static_cast<double>(line.points[i].x) * line.points[i + 1].y -
           static_cast<double>(line.points[i + 1].x) * line.points[i].y;
  return sum / 2;
}

// Signed areas are added first and the sign is dropped only at the end, so a hole wound against
// its outline is subtracted, whichever way the result winds its outlines. Open polylines are
// skipped.
double TotalArea(const tagMEGAPPLINE_RT* mppl) {
  double sum = 0;
  for (int32_t i = 0; i < mppl->count; ++i)
    if (mppl->lines[i].flags) sum += Area(mppl->lines[i]);
  return std::fabs(sum);
}

// Deletes its record at the end of the scope, also when a failed ASSERT leaves the test early. A
// null result may be held too. Keep one holder per record: a copy would delete the same pointer
// again.
struct Owned {
  tagMEGAPPLINE_RT* p;
  explicit Owned(tagMEGAPPLINE_RT* q) : p(q) {}
  ~Owned() { Delete(p); }
};

TEST(PolyBoolean, DifferenceOfOverlappingSquaresIsOneClosedPolylineWithoutRepeatedPoints) {
  Owned a(Record({Square(0, 0, 1000)})), b(Record({Square(500, 500, 1000)}));
  tagMEGAPPLINE_RT* inputs[2] = {a.p, b.p};
  MEGAPPLINE_Operator op;
  // Each operand is an array of records with its length; the one array serves both, its first
  // element as the left operand and its second as the right.
  Owned r(op.CreateOutput(inputs, 1, inputs + 1, 1, MPLOP_DIFFERENCE));
  ASSERT_NE(r.p, nullptr);
  ASSERT_EQ(r.p->count, 1);
  const tagMEGAPLINE_RT& line = r.p->lines[0];
  EXPECT_EQ(line.flags, 1u);
  EXPECT_EQ(line.points[0].x, line.points[line.count - 1].x);
  EXPECT_EQ(line.points[0].y, line.points[line.count - 1].y);
  EXPECT_EQ(line.kinds[line.count - 1], kKindEnd);
  // Only neighbours are compared, so the closing point, equal to the first by design, is not
  // counted as a repeat.
  for (int32_t i = 1; i < line.count; ++i)
    EXPECT_FALSE(line.points[i].x == line.points[i - 1].x && line.points[i].y == line.points[i - 1].y) << i;
  // The overlap is 500 by 500, so 1000000 - 250000 = 750000 remains.
  EXPECT_NEAR(TotalArea(r.p), 750000, 1);
}

// The operation codes against the areas they give for two squares overlapping by a quarter.
struct CodeCase {
  const char* name;
  MPLOP_OP op;
  double area;  // -1: no result
};

class PolyBooleanCode : public ::testing::TestWithParam<CodeCase> {};

TEST_P(PolyBooleanCode, GivesItsOperation) {
  Owned a(Record({Square(0, 0, 1000)})), b(Record({Square(500, 500, 1000)}));
  Owned r(CombineMegaPPLines(a.p, b.p, GetParam().op));
  // A negative area marks the codes that must be refused; returning here keeps the null result
  // away from TotalArea.
  if (GetParam().area < 0) {
    EXPECT_EQ(r.p, nullptr);
    return;
  }
  ASSERT_NE(r.p, nullptr);
  EXPECT_NEAR(TotalArea(r.p), GetParam().area, 1);
}

// With squares of 1000000 each and an overlap of 250000, the union is 2000000 - 250000 = 1750000.
// The casts feed in codes 2 and 4, which must give no result. The names become part of the test
// names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Codes, PolyBooleanCode,
                         ::testing::Values(CodeCase{"Intersection", MPLOP_INTERSECT, 250000},
                                           CodeCase{"Difference", MPLOP_DIFFERENCE, 750000},
                                           CodeCase{"Union", MPLOP_UNION, 1750000},
                                           CodeCase{"CodeTwo", static_cast<MPLOP_OP>(2), -1},
                                           CodeCase{"CodeFour", static_cast<MPLOP_OP>(4), -1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PolyBoolean, NullOperandsGiveCopiesOrNothing) {
  Owned square(Record({Square(0, 0, 100)}));
  Owned u1(CombineMegaPPLines(square.p, nullptr, MPLOP_UNION)), u2(CombineMegaPPLines(nullptr, square.p, MPLOP_UNION));
  Owned d(CombineMegaPPLines(square.p, nullptr, MPLOP_DIFFERENCE));
  for (const tagMEGAPPLINE_RT* copy : {u1.p, u2.p, d.p}) {
    ASSERT_NE(copy, nullptr);
    // The result has to be a separate record, because its holder and the input's holder each
    // delete what they hold.
    EXPECT_NE(copy, square.p);
    EXPECT_NEAR(TotalArea(copy), 10000, 0);
  }
  EXPECT_EQ(CombineMegaPPLines(square.p, nullptr, MPLOP_INTERSECT), nullptr);
  EXPECT_EQ(CombineMegaPPLines(nullptr, square.p, MPLOP_INTERSECT), nullptr);
  // Difference depends on the order of its operands: a null right side leaves the left one whole,
  // while a null left side leaves nothing to cut from.
  EXPECT_EQ(CombineMegaPPLines(nullptr, square.p, MPLOP_DIFFERENCE), nullptr);
  EXPECT_EQ(CombineMegaPPLines(nullptr, nullptr, MPLOP_UNION), nullptr);
}

TEST(PolyBoolean, OpenPolylinesComeBackUnchangedAfterTheClosedResult) {
  const Points open{{5, 5}, {50, 70}, {90, 10}};
  // The open polyline is put first on purpose, so that its place after the closed result shows a
  // real reordering. The squares overlap from x = 50 to 100 and merge into one outline, which
  // makes two polylines in all.
  Owned a(Record({open, Square(0, 0, 100)})), b(Record({Square(50, 0, 100)}));
  Owned r(CombineMegaPPLines(a.p, b.p, MPLOP_UNION));
  ASSERT_NE(r.p, nullptr);
  ASSERT_EQ(r.p->count, 2);
  EXPECT_EQ(r.p->lines[0].flags, 1u);
  const tagMEGAPLINE_RT& carried = r.p->lines[1];
  ASSERT_EQ(carried.count, 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(carried.points[i].x, open[i].x);
    EXPECT_EQ(carried.points[i].y, open[i].y);
  }
  EXPECT_EQ(a.p->count, 2) << "the input's count is restored";
  // Before the call this slot held the open polyline with flags 0, so a 1 here proves the swap;
  // callers must not rely on the order of an input's lines afterwards.
  EXPECT_EQ(a.p->lines[0].flags, 1u) << "the input is left sorted closed first";
}

TEST(PolyBoolean, OnlyOpenPolylinesGiveNoResult) {
  // The single polyline has different ends, so this operand has no closed part. Even a union with
  // a closed square then gives null, whichever side the open operand is on.
  Owned a(Record({{{0, 0}, {10, 10}}})), b(Record({Square(0, 0, 100)}));
  EXPECT_EQ(CombineMegaPPLines(a.p, b.p, MPLOP_UNION), nullptr);
  EXPECT_EQ(CombineMegaPPLines(b.p, a.p, MPLOP_INTERSECT), nullptr);
}

// Every allocation of the core in turn fails once: the answer is no result (or a correct
// one when the failing allocation was not needed), and the leak checker finds nothing left.
TEST(PolyBoolean, AFailedAllocationGivesNoResultWithoutLeaking) {
  // The inner square, from 200 to 500, counts as a hole of 90000 in the first one. The other
  // operand starts at (500, 500) and meets that hole only in a corner, so the union leaves it
  // open. Both inputs serve all the rounds, so a failed round must leave them usable.
  Owned a(Record({Square(0, 0, 1000), Square(200, 200, 300)})), b(Record({Square(500, 500, 1000)}));
  int failures = 0;
  for (int n = 1; n < 400; ++n) {
    PolyMemoryFailAfter(n);
    Owned r(CombineMegaPPLines(a.p, b.p, MPLOP_UNION));
    // The failure is switched off before anything is checked or deleted, so that it can hit only
    // the operation itself.
    PolyMemoryFailAfter(0);
    if (!r.p) {
      ++failures;
      continue;
    }
    EXPECT_NEAR(TotalArea(r.p), 1750000 - 90000, 1) << "allocation " << n;
  }
  // Guards the test itself: if the failures were never triggered, each round would succeed and the
  // loop would prove nothing.
  EXPECT_GT(failures, 20);
}

}  // namespace
