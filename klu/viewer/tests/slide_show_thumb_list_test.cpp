// SPDX-License-Identifier: GPL-3.0-or-later
// The thumbnail strip's geometry as tables: column widths for thumbnails lower and higher than
// the strip, the columns in view at several scroll offsets, thumbnails placed in their cells,
// clicks on cells, the scrolling when a photo becomes current and the thumbnails kept.
#include "klu/viewer/slide_show_thumb_list.h"

#include <gtest/gtest.h>

#include <vector>

#include "kba/media_context.h"
#include "kba/runtime.h"

namespace {

using namespace thumb_strip;

// The references a path object has.
ULONG References(IKluPath* path) {
  path->AddRef();
  return path->Release();
}

// Left edges of columns of the given widths, the strip scrolled by `offset` pixels.
std::vector<LONG> Lefts(const std::vector<int>& widths, LONG offset) {
  std::vector<LONG> lefts;
  LONG left = -offset;
  for (const int width : widths) {
    lefts.push_back(left);
    left += width;
  }
  return lefts;
}

TEST(ThumbStripGeometry, AColumnFitsItsThumbnailToTheStripHeight) {
  struct Case {
    int width, height, clientHeight, expected;
  };
  // A 100-pixel strip leaves 94 pixels for the thumbnail.
  for (const Case& c : {Case{160, 90, 100, 170}, Case{80, 93, 100, 90}, Case{160, 94, 100, 170},
                        Case{160, 120, 100, 135}, Case{120, 160, 100, 81}, Case{300, 200, 100, 151},
                        Case{1, 1000, 100, 10}}) {
    EXPECT_EQ(ColumnWidth(c.width, c.height, c.clientHeight), c.expected) << c.width << "x" << c.height;
  }
}

TEST(ThumbStripGeometry, TheColumnsInViewFollowTheScrollOffset) {
  const std::vector<int> widths(10, 100);
  struct Case {
    std::vector<int> widths;
    LONG offset, clientRight;
    int first, last;
  };
  for (const Case& c : {
           Case{widths, 0, 450, 0, 4},       // the fifth column is cut at the right edge
           Case{widths, 0, 500, 0, 4},       // a left edge on the right edge is out of view
           Case{widths, 150, 450, 1, 5},     // the second column cut at the left edge
           Case{widths, 200, 450, 1, 6},     // the first is the nearest column with a negative left edge
           Case{widths, 700, 450, 6, 9},     // scrolled to the end
           Case{{100}, 0, 800, 0, 0},        // one photo, one column
           Case{{170, 60, 135, 100, 90, 151}, 120, 300, 0, 3},  // widths fitted to their thumbnails
           Case{{170, 60, 135, 100, 90, 151}, 240, 300, 2, 4},
       }) {
    const VisibleRange range = FindVisibleColumns(Lefts(c.widths, c.offset), c.clientRight);
    EXPECT_EQ(range.first, c.first) << "offset " << c.offset << " right " << c.clientRight;
    EXPECT_EQ(range.last, c.last) << "offset " << c.offset << " right " << c.clientRight;
  }
  const VisibleRange none = FindVisibleColumns({}, 400);
  EXPECT_EQ(none.first, -1);
  EXPECT_EQ(none.last, -1);
}

TEST(ThumbStripGeometry, AThumbnailIsCentredInItsCellAndScaledOnlyWhenItDoesNotFit) {
  const RECT cell{200, 0, 300, 100};  // a 94x94 area from (203, 3)
  struct Case {
    int width, height;
    RECT expected;
  };
  for (const Case& c : {Case{60, 40, {220, 30, 280, 70}}, Case{93, 93, {203, 3, 296, 96}},
                        Case{94, 50, {203, 25, 297, 75}}, Case{188, 94, {203, 26, 297, 73}},
                        Case{160, 240, {218, 3, 281, 97}}, Case{400, 100, {203, 38, 297, 62}}}) {
    const RECT shown = ThumbnailRect(cell, c.width, c.height);
    EXPECT_EQ(shown.left, c.expected.left) << c.width << "x" << c.height;
    EXPECT_EQ(shown.top, c.expected.top) << c.width << "x" << c.height;
    EXPECT_EQ(shown.right, c.expected.right) << c.width << "x" << c.height;
    EXPECT_EQ(shown.bottom, c.expected.bottom) << c.width << "x" << c.height;
  }
}

TEST(ThumbStripGeometry, AClickHitsTheCellUnderItOrNone) {
  const std::vector<RECT> cells = {{-50, 0, 50, 100}, {50, 0, 220, 100}, {220, 0, 320, 100}};
  struct Case {
    LONG x;
    int column;
  };
  for (const Case& c : {Case{0, 0}, Case{49, 0}, Case{50, 1}, Case{219, 1}, Case{220, 2}, Case{319, 2},
                        Case{320, -1}, Case{-51, -1}}) {
    EXPECT_EQ(HitColumn(cells, c.x), c.column) << c.x;
  }
  EXPECT_EQ(HitColumn({}, 10), -1);
}

TEST(ThumbStripGeometry, ANewCurrentPhotoScrollsTheStripOnlyTowardsIt) {
  constexpr LONG kParent = 800;
  struct Case {
    RECT cell;
    int position, oldCurrent;
    LONG dx;
  };
  for (const Case& c : {
           Case{{500, 0, 600, 100}, 5, 4, 100},    // forward past the middle: scrolls on
           Case{{300, 0, 400, 100}, 3, 2, 0},      // forward, still left of the middle: stays
           Case{{-300, 0, -200, 100}, 9, 2, -700}, // forward to a cell left of the strip: brought back
           Case{{100, 0, 200, 100}, 1, 2, -300},   // back towards the start: scrolls back
           Case{{500, 0, 600, 100}, 5, 6, 0},      // back, still right of the middle: stays
           Case{{900, 0, 1000, 100}, 9, 12, 500},  // back to a cell beyond the right edge: brought in
           Case{{400, 0, 500, 100}, 4, 4, 0},      // the same photo again, at the middle
       }) {
    EXPECT_EQ(SelectScroll(c.cell, c.position, c.oldCurrent, kParent), c.dx)
        << c.oldCurrent << " -> " << c.position << " at " << c.cell.left;
  }
}

TEST(ThumbStripGeometry, OnlyTheColumnsInViewAndOneOnEachSideKeepTheirThumbnails) {
  const VisibleRange view{3, 6};
  for (int column = 0; column < 10; ++column) {
    EXPECT_EQ(KeepsThumbnail(column, view), column >= 2 && column <= 7) << column;
  }
  EXPECT_FALSE(KeepsThumbnail(0, VisibleRange{}));
}

TEST(ThumbStripList, RemovalWhileLockedOnlyMarksAndTheLastUnlockLetsGo) {
  KbaInit();
  ASSERT_EQ(KdaInit(), 1);
  std::vector<kp::ComPtr<IKluPath>> paths(4);
  ThumbStripList list;
  for (int i = 0; i < 4; ++i) {
    const std::wstring path = L"/photos/" + std::to_wstring(i) + L".jpg";
    ASSERT_EQ(KluCreateShellPathFromPath(path.c_str(), paths[i].Put()), S_OK);
    list.Append(path, paths[i].Get(), i + 1);
  }
  for (const auto& path : paths) EXPECT_EQ(References(path.Get()), 2u) << "each entry holds its own reference";
  ASSERT_EQ(list.Count(), 4);
  ThumbStripEntry* second = list.At(1);
  ASSERT_NE(second, nullptr);
  second->thumbnail = KIMCreateImage(16, 12, 24);
  second->ownsThumbnail = TRUE;
  KdaOperation* const pending = reinterpret_cast<KdaOperation*>(&list);
  list.At(2)->request = pending;
  EXPECT_EQ(list.FindRequest(pending), list.At(2));
  EXPECT_EQ(list.FindRequest(nullptr), nullptr);

  list.Lock();
  list.Remove(second);
  EXPECT_EQ(second->path, L"/photos/1.jpg") << "a marked entry stays while the list is locked";
  EXPECT_EQ(second->thumbnail, 0) << "its owned thumbnail is freed at once";
  EXPECT_EQ(References(paths[1].Get()), 1u);
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(list.At(1)->path, L"/photos/2.jpg") << "columns count only entries not removed";
  EXPECT_TRUE(list.hasRemoved);
  list.Unlock();
  EXPECT_FALSE(list.hasRemoved);
  EXPECT_EQ(list.At(3), nullptr);
  EXPECT_EQ(list.At(-1), nullptr);

  list.RemoveAll();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.At(0), nullptr);
  for (const auto& path : paths) EXPECT_EQ(References(path.Get()), 1u) << "every reference given back";
  paths.clear();
  KdaDone();
  KbaDone();
}

}  // namespace
