// SPDX-License-Identifier: GPL-3.0-or-later
// The mapper object: single conversions against Python's fractions (dyadic scales, so the
// doubles are exact), both rounding rules as tables, the worked edge cases, grid snapping,
// saved states and clones that follow their leader.
#include "kba/vector/model/mapper.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "platform/com/hresult.h"
#include "kba/vector/tests/python_oracle.h"

namespace {

// Works out one conversion per line again in exact fractions. Flag 1 runs it backwards, from
// client to view, dividing by the scale; flag 2 treats the value as a distance and leaves both
// origins out. away rounds halves outward: 5/2 gives int(3) = 3 and -5/2 gives int(-3) = -3. A
// mismatch prints its line and the expected value ahead of the total.
constexpr char kFractions[] = R"(
import sys
from fractions import Fraction as F
def away(v): return int(v + F(1, 2)) if v > 0 else int(v - F(1, 2))
bad = 0
for line in open(sys.argv[1]):
    scale, vx, vy, cx, cy, flags, value, got, is_y = line.split()
    s = F(scale); flags = int(flags); v = int(value); got = int(got)
    view, client = (int(vy), int(cy)) if is_y == '1' else (int(vx), int(cx))
    if flags & 2: want = v / s if flags & 1 else v * s
    else: want = (v - client) / s + view if flags & 1 else (v - view) * s + client
    if away(want) != got: bad += 1; print(line.strip(), away(want))
print('bad', bad)
)";

// Holds one reference to a new mapper for the length of a test. It must not be copied: a copy
// would take the pointer without AddRef, and both destructors would call Release.
struct Mapper {
  Mapper() { mapper->AddRef(); }
  ~Mapper() { mapper->Release(); }
  COrvMapper* mapper = new COrvMapper;
};

TEST(Mapper, ConversionsAgreeWithFractions) {
  std::mt19937 random(29147);
  std::ostringstream cases;
  // 17 significant digits carry a double through text unchanged; with the default six, a scale of
  // 4095/1024 = 3.9990234375 would reach the script as 3.99902.
  cases.precision(17);
  Mapper m;
  for (int i = 0; i < 200; ++i) {
    const double scale = static_cast<double>(1 + random() % 4096) / 1024;  // dyadic: exact in binary
    const POINT view{static_cast<LONG>(random() % 200001) - 100000, static_cast<LONG>(random() % 200001) - 100000};
    const POINT client{static_cast<LONG>(random() % 2001) - 1000, static_cast<LONG>(random() % 2001) - 1000};
    m.mapper->Apply(scale, client, view, 0);
    for (const unsigned flags : {0u, 1u, 2u, 3u, 0x10u, 0x11u, 0x20u, 0x31u}) {
      int src[4], dst[4];
      for (int& v : src) v = static_cast<int>(random() % 400001) - 200000;
      ASSERT_EQ(m.mapper->ConvertCoords(src, dst, 4, flags), S_OK);
      for (int k = 0; k < 4; ++k) {
        const bool first_is_y = flags & 0x10;
        // With 0x20 the values alternate between the axes and 0x10 makes y the first: 0x20 gives
        // x, y, x, y and 0x31 gives y, x, y, x.
        const bool is_y = (flags & 0x20) ? (k % 2 == 0) == first_is_y : first_is_y;
        cases << scale << ' ' << view.x << ' ' << view.y << ' ' << client.x << ' ' << client.y << ' ' << flags << ' '
              << src[k] << ' ' << dst[k] << ' ' << is_y << '\n';
      }
    }
  }
  EXPECT_EQ(PythonVerdict(kFractions, cases.str()), "bad 0\n");
}

// Single conversions round half away from zero; point transforms add 0.5 and cut toward zero.
TEST(Mapper, BothRoundingRulesAsTables) {
  Mapper m;
  m.mapper->Apply(0.5, POINT{0, 0}, POINT{0, 0}, 0);
  // The scale of 0.5 turns odd values into halves, where the two rules part below zero: -5 becomes
  // -2.5, which converts to -3 but transforms to trunc(-2.5 + 0.5) = -2.
  const struct {
    int value;
    int convert;
    LONG transform;
  } cases[] = {{5, 3, 3}, {-5, -3, -2}, {3, 2, 2}, {-3, -2, -1}, {-559, -280, -279}, {559, 280, 280}, {0, 0, 0}};
  for (const auto& c : cases) {
    int converted = 0;
    m.mapper->ConvertCoords(&c.value, &converted, 1, 0);
    EXPECT_EQ(converted, c.convert) << c.value;
    const POINT p{c.value, 0};
    POINT out{};
    m.mapper->TransformPoints(&p, &out, 1, nullptr, nullptr, 0);
    EXPECT_EQ(out.x, c.transform) << c.value;
  }
}

TEST(Mapper, WorkedEdgeCases) {
  Mapper m;
  // Apply takes the client origin before the view origin, so x = 1001 gives (1001 - 1000) * 0.5 +
  // 10 = 10.5, rounded to 11.
  m.mapper->Apply(0.5, POINT{10, 20}, POINT{1000, 2000}, 0);
  int x = 1001, out = 0;
  m.mapper->ConvertCoords(&x, &out, 1, 0);
  EXPECT_EQ(out, 11);
  int y = 2001;
  m.mapper->ConvertCoords(&y, &out, 1, 0x10);
  EXPECT_EQ(out, 21);
  const int both[2] = {1001, 2001};
  int mapped[2];
  m.mapper->ConvertCoords(both, mapped, 2, 0x20);
  EXPECT_EQ(mapped[0], 11);
  EXPECT_EQ(mapped[1], 21);
  EXPECT_EQ(m.mapper->ConvertCoords(nullptr, mapped, 1, 0), E_INVALIDARG);

  // SaveState(1) saves and SaveState(0) restores, so a restore before the first save fails.
  EXPECT_EQ(m.mapper->SaveState(0), E_FAIL);
  ASSERT_EQ(m.mapper->SaveState(1), S_OK);
  const POINT shift{5, 5};
  m.mapper->Modify(nullptr, nullptr, &shift, nullptr, 2);
  EXPECT_EQ(m.mapper->State().scale, 1.0);
  ASSERT_EQ(m.mapper->SaveState(0), S_OK);
  EXPECT_EQ(m.mapper->State().scale, 0.5);
  EXPECT_EQ(m.mapper->State().view_origin.x, 1000);
  m.mapper->SetLocked(true);
  EXPECT_EQ(m.mapper->Modify(nullptr, nullptr, &shift, nullptr, 1), E_UNEXPECTED);
  EXPECT_EQ(m.mapper->SaveState(1), E_UNEXPECTED);

  Mapper plain;
  const tagTRANSFORMMATRIX2D swap{0, 1, 1, 0, 0, 0};
  const RECT square{0, 0, 10, 10};
  RECT box{};
  plain.mapper->TransformRects(&square, &box, 1, &swap, nullptr, kMapBoundingBox);
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.bottom, 10);
  plain.mapper->TransformRects(&square, &box, 1, nullptr, nullptr, kMapToDocument | kMapGrow);
  EXPECT_EQ(box.left, -1);
  EXPECT_EQ(box.right, 11);
}

TEST(Mapper, GridSnapsFromTheUserOrigin) {
  Mapper m;
  POINT out{}, delta{};
  const POINT p{17, -17};
  EXPECT_EQ(m.mapper->SnapToGrid(&p, &out, &delta, 1, 1), S_FALSE) << "no grid";
  m.mapper->Apply(1, POINT{0, 0}, POINT{0, 0}, 10);
  m.mapper->SetUserOrigin(POINT{3, 3});
  // The grid lines lie at 3 plus multiples of 10, and the result is not simply the nearest one: 17
  // goes up to 23 although 13 is closer, and -17, already on a line, moves a whole step to -7.
  ASSERT_EQ(m.mapper->SnapToGrid(&p, &out, &delta, 1, 1), S_OK);
  EXPECT_EQ(out.x, 23);  // a = 17 − 3 + 10 = 24: 3 + 24 − 4
  EXPECT_EQ(out.y, -7);  // a = −17 − 3 + 10 = −10: 3 − 10 − 0
  EXPECT_EQ(delta.x, 6);
  EXPECT_EQ(m.mapper->SnapToGrid(&p, &out, nullptr, 0, 0), S_FALSE);
}

TEST(Mapper, ClonesFollowUnlessDetached) {
  Mapper m;
  IOrvMapper* following = nullptr;
  IOrvMapper* detached = nullptr;
  ASSERT_EQ(m.mapper->Clone(&following, 0), S_OK);
  ASSERT_EQ(m.mapper->Clone(&detached, 1), S_OK);
  m.mapper->Apply(4, POINT{0, 0}, POINT{0, 0}, 0);
  const int one = 1;
  int out = 0;
  following->ConvertCoords(&one, &out, 1, 0);
  EXPECT_EQ(out, 4);
  detached->ConvertCoords(&one, &out, 1, 0);
  EXPECT_EQ(out, 1);
  following->Release();  // leaves its leader's list
  // Changing the leader after the release checks the unlinking: a clone still on the list would be
  // reached here after it had given up its last reference.
  m.mapper->Apply(2, POINT{0, 0}, POINT{0, 0}, 0);
  detached->Release();
}

}  // namespace
