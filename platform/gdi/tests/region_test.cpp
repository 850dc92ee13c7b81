// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/gdi/region.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

#include "platform/gdi/tests/dc_test_support.h"

namespace {

using kelvo::test::MakeCanvas32;
using kelvo::test::OwnedGdiObject;
using Rgn = OwnedGdiObject<HRGN>;

// Right and bottom are excluded, so Rect(0, 0, 0, 0) is an empty region. The tests use it as a
// destination, because CombineRgn and GetClipRgn write into a region that already exists.
Rgn Rect(int l, int t, int r, int b) { return Rgn(CreateRectRgn(l, t, r, b)); }

// Reads a region's rectangles in the order the region data lists them, and checks on the way that
// the data can be turned back into an equal region.
std::vector<RECT> RectsOf(HRGN region) {
  const DWORD size = GetRegionData(region, 0, nullptr);
  // The first call only asks for the size in bytes. It is rounded up to whole 32-bit words, 48
  // bytes giving 12, and the word type keeps the header and rectangles aligned.
  std::vector<uint32_t> storage((size + 3) / 4);
  auto* data = reinterpret_cast<RGNDATA*>(storage.data());
  EXPECT_EQ(GetRegionData(region, size, data), size);
  const auto* rects = reinterpret_cast<const RECT*>(data->Buffer);
  std::vector<RECT> list(rects, rects + data->rdh.nCount);
  // The data makes the same region again.
  const Rgn rebuilt(ExtCreateRegion(nullptr, size, data));
  EXPECT_TRUE(EqualRgn(rebuilt.get(), region));
  return list;
}

// Order counts as well as content: the same rectangles listed differently are not the same here.
// Lists of different lengths compare unequal.
bool Same(const std::vector<RECT>& a, const std::vector<RECT>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const RECT& x, const RECT& y) {
    return x.left == y.left && x.top == y.top && x.right == y.right && x.bottom == y.bottom;
  });
}

// The combine modes as logic on one pixel, a and b telling whether each source holds it. RGN_COPY
// falls to the default, which keeps the first source.
bool Apply(int mode, bool a, bool b) {
  switch (mode) {
    case RGN_AND:
      return a && b;
    case RGN_OR:
      return a || b;
    case RGN_XOR:
      return a != b;
    case RGN_DIFF:
      return a && !b;
    default:
      return a;
  }
}

// Unions of rectangles, built with CombineRgn, with a pixel test written from the rectangles.
struct RectSet {
  std::vector<RECT> rects;
  // Left and top are inside, right and bottom are not, matching the regions. Rectangles may
  // overlap; one hit is enough.
  bool Contains(int x, int y) const {
    return std::any_of(rects.begin(), rects.end(),
                       [&](const RECT& r) { return r.left <= x && x < r.right && r.top <= y && y < r.bottom; });
  }
  // Adds the rectangles one by one to an empty region that is both source and destination, so an
  // empty list gives an empty region.
  Rgn Make() const {
    Rgn region = Rect(0, 0, 0, 0);
    for (const RECT& r : rects) {
      const Rgn part = Rect(r.left, r.top, r.right, r.bottom);
      CombineRgn(region.get(), region.get(), part.get(), RGN_OR);
    }
    return region;
  }
};

TEST(Regions, CombineModesGiveTheirBandedRectangles) {
  const Rgn a = Rect(0, 0, 4, 4);
  const Rgn b = Rect(2, 2, 6, 6);
  struct Case {
    int mode;
    int result;
    std::vector<RECT> rects;
  };
  // Rectangles run from top to bottom, then left to right, in bands cut where the row's makeup
  // changes. For RGN_OR, rows 0 to 2 hold only a, rows 2 to 4 join both into 0 to 6, and rows 4 to
  // 6 hold only b. RGN_XOR takes the shared 2 to 4 out of the middle band, leaving two pieces.
  const Case cases[] = {
      {RGN_AND, SIMPLEREGION, {{2, 2, 4, 4}}},
      {RGN_OR, COMPLEXREGION, {{0, 0, 4, 2}, {0, 2, 6, 4}, {2, 4, 6, 6}}},
      {RGN_XOR, COMPLEXREGION, {{0, 0, 4, 2}, {0, 2, 2, 4}, {4, 2, 6, 4}, {2, 4, 6, 6}}},
      {RGN_DIFF, COMPLEXREGION, {{0, 0, 4, 2}, {0, 2, 2, 4}}},
      {RGN_COPY, SIMPLEREGION, {{0, 0, 4, 4}}},
  };
  for (const Case& c : cases) {
    const Rgn out = Rect(0, 0, 0, 0);
    EXPECT_EQ(CombineRgn(out.get(), a.get(), b.get(), c.mode), c.result) << c.mode;
    EXPECT_TRUE(Same(RectsOf(out.get()), c.rects)) << c.mode;
  }
}

TEST(Regions, CombiningRandomRectangleSetsMatchesPixelLogic) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> coordinate(0, 20);
  const auto random_set = [&] {
    RectSet set;
    for (int i = 0; i < 5; ++i) {
      const int x = coordinate(random);
      const int y = coordinate(random);
      // Sides are 1 to 11 long, so no rectangle is empty and none reaches past 20 + 11 = 31. The
      // scan from -1 to 31 below thus sees a pixel beyond every edge.
      set.rects.push_back({x, y, x + 1 + coordinate(random) / 2, y + 1 + coordinate(random) / 2});
    }
    return set;
  };
  for (int round = 0; round < 40; ++round) {
    const RectSet sa = random_set();
    const RectSet sb = random_set();
    const Rgn a = sa.Make();
    const Rgn b = sb.Make();
    // Relies on the mode values being consecutive from RGN_AND to RGN_DIFF; RGN_COPY comes after
    // them and is left out.
    for (int mode = RGN_AND; mode <= RGN_DIFF; ++mode) {
      const Rgn out = Rect(0, 0, 0, 0);
      ASSERT_NE(CombineRgn(out.get(), a.get(), b.get(), mode), ERROR);
      for (int y = -1; y < 32; ++y) {
        for (int x = -1; x < 32; ++x) {
          ASSERT_EQ(PtInRegion(out.get(), x, y) != FALSE, Apply(mode, sa.Contains(x, y), sb.Contains(x, y)))
              << "round " << round << " mode " << mode << " at " << x << "," << y;
        }
      }
      // The rectangles, given back in any order, make the same region.
      std::vector<RECT> rects = RectsOf(out.get());
      std::reverse(rects.begin(), rects.end());
      EXPECT_TRUE(EqualRgn(RectSet{rects}.Make().get(), out.get()));
    }
  }
}

TEST(Regions, EqualPixelSetsAreEqualRegions) {
  const Rgn whole = Rect(0, 0, 10, 10);
  // The lower half is split at x = 4. Getting back one rectangle takes two merges: the two pieces
  // side by side, then the two bands of equal width.
  const Rgn built = RectSet{{{0, 0, 10, 5}, {0, 5, 4, 10}, {4, 5, 10, 10}}}.Make();
  EXPECT_TRUE(EqualRgn(whole.get(), built.get()));
  EXPECT_EQ(RectsOf(built.get()).size(), 1u);
  const Rgn other = Rect(0, 0, 10, 9);
  EXPECT_FALSE(EqualRgn(whole.get(), other.get()));
}

TEST(Regions, RectangleRegionsOrderCornersAndMove) {
  const Rgn region = Rect(8, 6, 2, 1);
  RECT box{};
  EXPECT_EQ(GetRgnBox(region.get(), &box), SIMPLEREGION);
  EXPECT_EQ(box.left, 2);
  EXPECT_EQ(box.top, 1);
  EXPECT_EQ(box.right, 8);
  EXPECT_EQ(box.bottom, 6);
  // The box 2, 1, 8, 6 becomes 0, 11, 6, 16, which the point and rectangle checks below use.
  EXPECT_EQ(OffsetRgn(region.get(), -2, 10), SIMPLEREGION);
  EXPECT_TRUE(PtInRegion(region.get(), 0, 11));
  EXPECT_FALSE(PtInRegion(region.get(), 6, 11));  // right edge excluded
  // Meets the region only at the corner (6, 11), which neither holds as a pixel, while the next
  // one shares pixel (5, 15).
  const RECT touching{6, 0, 9, 11};
  const RECT inside{5, 15, 7, 20};
  EXPECT_FALSE(RectInRegion(region.get(), &touching));
  EXPECT_TRUE(RectInRegion(region.get(), &inside));
  // No width makes the region empty although it is six high. The call still succeeds, and the box
  // then reads zero rather than 3.
  EXPECT_TRUE(SetRectRgn(region.get(), 3, 3, 3, 9));
  EXPECT_EQ(GetRgnBox(region.get(), &box), NULLREGION);
  EXPECT_EQ(box.right, 0);
}

// Moving a region by offsets near the ends of LONG keeps it within the range instead of
// wrapping round; what is pushed against an end loses its area.
TEST(Regions, HugeOffsetsStayWithinRange) {
  const Rgn region = Rect(0, 0, 10, 10);
  EXPECT_EQ(OffsetRgn(region.get(), 0x7FFFFFF0, 0), SIMPLEREGION);
  RECT box{};
  EXPECT_EQ(GetRgnBox(region.get(), &box), SIMPLEREGION);
  EXPECT_EQ(box.left, 0x7FFFFFF0);
  EXPECT_EQ(box.right, 0x7FFFFFFA);
  // Both edges would now pass the largest LONG, so both stop at the same end and no width is left.
  EXPECT_EQ(OffsetRgn(region.get(), 0x7FFFFFF0, 0), NULLREGION);
  EXPECT_FALSE(PtInRegion(region.get(), -16, 5));
}

TEST(Regions, BadArgumentsFail) {
  const Rgn a = Rect(0, 0, 1, 1);
  EXPECT_EQ(CombineRgn(a.get(), a.get(), a.get(), 9), ERROR);
  EXPECT_EQ(CombineRgn(a.get(), a.get(), nullptr, RGN_AND), ERROR);
  // RGN_COPY reads the first source only, so the missing second one matters to RGN_AND but not
  // here.
  EXPECT_EQ(CombineRgn(a.get(), a.get(), nullptr, RGN_COPY), SIMPLEREGION);
  EXPECT_EQ(OffsetRgn(nullptr, 1, 1), ERROR);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(ClipRegions, ClipOperationsWorkInDeviceCoordinates) {
  const auto canvas = MakeCanvas32(20, 20);
  HDC dc = canvas.dc.get();
  RECT box{};
  EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
  EXPECT_EQ(box.right, 20);
  const Rgn none = Rect(0, 0, 0, 0);
  // Returns 0 while no clip region is set, though GetClipBox already reports the whole surface;
  // with a clip set it returns 1.
  EXPECT_EQ(GetClipRgn(dc, none.get()), 0);

  SetWindowOrgEx(dc, 5, 0, nullptr);  // logical x 5 is device x 0
  EXPECT_EQ(IntersectClipRect(dc, 5, 0, 15, 10), SIMPLEREGION);
  // Logical 7 to 9 is device 2 to 4, a hole inside the device clip 0 to 10.
  EXPECT_EQ(ExcludeClipRect(dc, 7, 2, 9, 4), COMPLEXREGION);
  const Rgn clip = Rect(0, 0, 0, 0);
  EXPECT_EQ(GetClipRgn(dc, clip.get()), 1);
  const Rgn expected = RectSet{{{0, 0, 10, 2}, {0, 2, 2, 4}, {4, 2, 10, 4}, {0, 4, 10, 10}}}.Make();
  EXPECT_TRUE(EqualRgn(clip.get(), expected.get()));
  EXPECT_EQ(GetClipBox(dc, &box), COMPLEXREGION);
  // GetClipBox answers in logical units, 0 + 5 = 5, whereas GetClipRgn gave device units.
  EXPECT_EQ(box.left, 5);
  EXPECT_EQ(box.right, 15);
  EXPECT_FALSE(PtVisible(dc, 7, 2));
  EXPECT_TRUE(PtVisible(dc, 9, 2));

  // The clip stays where it is on the device when the origin moves.
  SetWindowOrgEx(dc, 0, 0, nullptr);
  EXPECT_TRUE(PtVisible(dc, 0, 0));
  EXPECT_FALSE(PtVisible(dc, 10, 0));

  const Rgn region = Rect(1, 1, 3, 3);
  // Fills only pixel (2, 2) of the hole, so the clip stays complex.
  EXPECT_EQ(ExtSelectClipRgn(dc, region.get(), RGN_OR), COMPLEXREGION);
  EXPECT_EQ(SelectClipRgn(dc, region.get()), SIMPLEREGION);
  EXPECT_EQ(OffsetClipRgn(dc, 2, 0), SIMPLEREGION);
  EXPECT_TRUE(PtVisible(dc, 4, 1));
  EXPECT_EQ(SelectClipRgn(dc, nullptr), SIMPLEREGION);
  EXPECT_EQ(GetClipRgn(dc, clip.get()), 0);
  EXPECT_EQ(ExtSelectClipRgn(dc, nullptr, RGN_AND), ERROR);
  // Selecting a region object is selecting it as the clip region.
  EXPECT_EQ(SelectObject(dc, region.get()), reinterpret_cast<HGDIOBJ>(SIMPLEREGION));
  // OffsetClipRgn moved the clip and not the region object, which still ends at x = 3, so this
  // point is outside again.
  EXPECT_FALSE(PtVisible(dc, 4, 1));
}

}  // namespace
