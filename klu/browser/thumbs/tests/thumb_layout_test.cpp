// SPDX-License-Identifier: GPL-3.0-or-later
// The thumbnail control's geometry: the bars each layout kind needs (with exactly as many
// items as fit and one more), the key steps, the flow of cells with their gaps, the set-up of
// a shown bar and where the view scrolls to bring a cell in.
#include "klu/browser/thumbs/thumb_layout.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The space a shown bar takes from the view: the vertical bar its width, the horizontal bar its
// height.
constexpr int kBarWidth = 17, kBarHeight = 15;

// Lets the test compare the six steps at once; the values are then printed by hand in the failure
// message.
bool operator==(const ThumbKeySteps& a, const ThumbKeySteps& b) {
  return a.left == b.left && a.right == b.right && a.up == b.up && a.down == b.down && a.pageUp == b.pageUp &&
         a.pageDown == b.pageDown;
}

TEST(ThumbLayout, BarsAndKeyStepsFollowTheLayoutKindAndTheItemsThatFit) {
  // Cells of 170 x 152 in rows, 300 x 20 in a list, 100 x 20 in columns.
  const ThumbLayoutMetrics rows{kThumbLayoutRows, 2, 2, 168, 150, 168, 150};
  const ThumbLayoutMetrics list{kThumbLayoutList, 0, 0, 300, 20, 300, 20};
  const ThumbLayoutMetrics columns{kThumbLayoutColumns, 4, 0, 96, 20, 96, 20};
  struct Case {
    const char* name;
    ThumbLayoutMetrics metrics;
    int width, height, count;
    BOOL horizontal, vertical;
    ThumbKeySteps steps;
  };
  // A cell counts with its gap: 680 / 170 = 4 across and 456 / 152 = 3 down hold 12, and a page is
  // (3 - 1) x 4 = 8. A thirteenth item brings the vertical bar, 663 / 170 leaves 3 across and the
  // page becomes 6. Counts never fall below one, so a view narrower than a cell still steps by 1.
  // In the 310 wide list the bar leaves 293, under 300, so the second bar comes too, yet the page
  // stays 200 / 20 - 1 = 9, counted without that bar's height.
  const Case cases[] = {
      {"rows, 4 x 3 fit exactly", rows, 680, 456, 12, FALSE, FALSE, {-1, 1, -4, 4, -8, 8}},
      // One more: the bar takes its width, so only 3 columns remain.
      {"rows, one more", rows, 680, 456, 13, FALSE, TRUE, {-1, 1, -3, 3, -6, 6}},
      {"rows, wide enough for 4 beside the bar", rows, 800, 456, 13, FALSE, TRUE, {-1, 1, -4, 4, -8, 8}},
      {"rows, view narrower than a cell", rows, 100, 456, 5, TRUE, TRUE, {-1, 1, -1, 1, -1, 1}},
      {"rows, one row: a page is one row", rows, 680, 200, 2, FALSE, FALSE, {-1, 1, -4, 4, -4, 4}},
      {"rows, one cell beside the bar is no cell", rows, 180, 200, 2, TRUE, TRUE, {-1, 1, -1, 1, -1, 1}},
      {"list, 10 fit", list, 400, 200, 10, FALSE, FALSE, {-1, 1, -1, 1, -9, 9}},
      {"list, one more", list, 400, 200, 11, FALSE, TRUE, {-1, 1, -1, 1, -9, 9}},
      {"list, narrower than a row", list, 250, 215, 3, TRUE, FALSE, {-1, 1, -1, 1, -9, 9}},
      {"list, the bar leaves no row width", list, 310, 200, 11, TRUE, TRUE, {-1, 1, -1, 1, -9, 9}},
      {"columns, 5 x 4 fit", columns, 400, 100, 20, FALSE, FALSE, {-5, 5, -1, 1, -15, 15}},
      {"columns, one more", columns, 400, 100, 21, TRUE, FALSE, {-4, 4, -1, 1, -12, 12}},
      {"columns, lower than a cell", columns, 400, 10, 2, FALSE, TRUE, {-1, 1, -1, 1, -2, 2}},
      {"no layout kind", ThumbLayoutMetrics{0, 2, 2, 10, 10, 10, 10}, 400, 100, 999, FALSE, FALSE, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Called with the view's size before bars; the plan has to take their space off itself where
    // one bar makes the other necessary or reduces the cells that fit.
    const ThumbBarPlan plan = PlanThumbScrollBars(c.metrics, c.width, c.height, c.count, kBarWidth, kBarHeight);
    EXPECT_EQ(plan.horizontal, c.horizontal);
    EXPECT_EQ(plan.vertical, c.vertical);
    EXPECT_TRUE(plan.steps == c.steps) << plan.steps.left << " " << plan.steps.right << " " << plan.steps.up << " "
                                       << plan.steps.down << " " << plan.steps.pageUp << " " << plan.steps.pageDown;
  }
}

TEST(ThumbLayout, CellsFlowWithHalfTheGapBeforeThemAndWrapByTheLayoutKind) {
  // Cells of 10 x 8 with gaps of 3 and 2: a cell step of 13 x 10, cells set in by 2 and 1.
  struct Case {
    const char* name;
    int kind, viewWidth, viewHeight, count;
    // The expected top-left corner of each cell in item order. Right and bottom follow from the
    // cell size, so they are not listed.
    std::vector<POINT> corners;
    RECT extent;
  };
  // Three steps of 13 take 39 of the 40 pixels, so the fourth cell wraps to the second row. The
  // extent ends on the last pixel of the last step: 3 x 13 - 1 = 38 across and 2 x 10 - 1 = 19
  // down, which leaves the other half of the gap after the cells. In a height of 25 two steps of
  // 10 fit, so the third cell opens a new column at 2 + 13 = 15.
  const Case cases[] = {
      {"rows wrap after 3 in 40 pixels", kThumbLayoutRows, 40, 100, 4, {{2, 1}, {15, 1}, {28, 1}, {2, 11}},
       {0, 0, 38, 19}},
      {"rows narrower than a cell hold one each", kThumbLayoutRows, 5, 100, 3, {{2, 1}, {2, 11}, {2, 21}},
       {0, 0, 12, 29}},
      {"a list is one per row", kThumbLayoutList, 400, 100, 3, {{2, 1}, {2, 11}, {2, 21}}, {0, 0, 12, 29}},
      {"columns wrap after 2 in 25 pixels", kThumbLayoutColumns, 400, 25, 3, {{2, 1}, {2, 11}, {15, 1}},
       {0, 0, 25, 19}},
      {"no items", kThumbLayoutRows, 400, 100, 0, {}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<SThumbLayoutEntry> cells;
    // Starts at -1 so that an extent which was never written fails, which matters for the case
    // with no items, where zeros are expected.
    RECT extent{-1, -1, -1, -1};
    PlaceThumbCells(ThumbLayoutMetrics{c.kind, 3, 2, 10, 8, 10, 8}, c.viewWidth, c.viewHeight, c.count, &cells,
                    &extent);
    // Fatal, because the loop below indexes the corners by cell.
    ASSERT_EQ(cells.size(), c.corners.size());
    for (size_t i = 0; i < cells.size(); ++i) {
      EXPECT_EQ(cells[i].left, c.corners[i].x) << i;
      EXPECT_EQ(cells[i].top, c.corners[i].y) << i;
      // Right and bottom are the last pixels inside the cell: a width of 10 from x = 2 ends at 11,
      // and a height of 8 from y = 1 ends at 8.
      EXPECT_EQ(cells[i].right, c.corners[i].x + 9) << i;
      EXPECT_EQ(cells[i].bottom, c.corners[i].y + 7) << i;
      // A freshly placed cell carries no marks.
      EXPECT_EQ(cells[i].flags, 0u);
    }
    EXPECT_EQ(extent.left, 0);
    EXPECT_EQ(extent.top, 0);
    // The left and top of the extent are zero in each case and are checked as such above, so only
    // the far corner is taken from the table.
    EXPECT_EQ(extent.right, c.extent.right);
    EXPECT_EQ(extent.bottom, c.extent.bottom);
  }
}

TEST(ThumbLayout, TheSpanAcrossAnAreaHoldsEveryCellMeetingItAndNoneWhollyBeforeOrAfter) {
  struct Case {
    const char* name;
    int kind, viewWidth, viewHeight;
    RECT area;
  };
  // Row r covers y from 1 + 10r to 8 + 10r. The area from 25 to 44 meets rows 2, 3 and 4, which
  // are cells 6 to 14; the one from 11 to 18 is exactly row 1; the one from 9 to 10 falls between
  // rows and gives an empty span. The list area from 95 to 130 takes cells 9 to 12. In columns two
  // cells stand above each other, and x from 20 to 60 meets columns 1 to 4, cells 2 to 9.
  const Case cases[] = {
      {"rows, an area inside", kThumbLayoutRows, 40, 100, {5, 25, 30, 44}},
      {"rows, an area on cell edges", kThumbLayoutRows, 40, 100, {0, 11, 39, 18}},
      {"rows, an area in a gap", kThumbLayoutRows, 40, 100, {0, 9, 39, 10}},
      {"rows, an area before all", kThumbLayoutRows, 40, 100, {0, -50, 39, -1}},
      {"rows, an area past the end", kThumbLayoutRows, 40, 100, {0, 5000, 39, 6000}},
      {"a list", kThumbLayoutList, 400, 100, {0, 95, 400, 130}},
      {"columns", kThumbLayoutColumns, 400, 25, {20, 0, 60, 25}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<SThumbLayoutEntry> cells;
    RECT extent{};
    // A hundred cells in three columns end in a 34th row holding one cell, so the search also
    // works on a list whose last row is not full.
    PlaceThumbCells(ThumbLayoutMetrics{c.kind, 3, 2, 10, 8, 10, 8}, c.viewWidth, c.viewHeight, 100, &cells, &extent);
    const ThumbCellSpan span = ThumbCellsAcross(c.kind, cells, c.area);
    // The span runs from first up to but not including end. Equal ends mean that nothing is met,
    // and that is a valid answer.
    ASSERT_LE(span.first, span.end);
    ASSERT_LE(span.end, cells.size());
    const bool columns = c.kind == kThumbLayoutColumns;
    for (size_t i = 0; i < cells.size(); ++i) {
      const SThumbLayoutEntry& cell = cells[i];
      // Both comparisons include the edges, since cells and area alike name their last pixel:
      // touching by one pixel is meeting.
      const bool acrossX = cell.right >= c.area.left && cell.left <= c.area.right;
      const bool acrossY = cell.bottom >= c.area.top && cell.top <= c.area.bottom;
      // The span is one run of indices, so it is cut by whole rows, or by whole columns in the
      // columns layout. It may therefore hold cells that lie beside the area in the other
      // direction.
      const bool across = columns ? acrossX : acrossY;
      if (acrossX && acrossY) EXPECT_TRUE(span.Holds(i)) << i;
      EXPECT_EQ(span.Holds(i), across) << i;
    }
  }
}

TEST(ThumbLayout, ShownBarsStepByLinesOf75AndPagesOfTheViewLessALine) {
  struct Case {
    BOOL needed;
    // The position the bar had before, which is carried over as far as the new range allows.
    int view, extent, previous;
    ThumbBarSetup expected;
  };
  // The page is the view less a line, 400 - 75 = 325, but at least a line: 140 - 75 = 65 becomes
  // 75. The old position is held between 0 and the extent, so 2000 becomes 1000 and -5 becomes 0;
  // the page is not taken off that upper limit. A bar that is not needed has zeros throughout.
  const Case cases[] = {
      {TRUE, 400, 1000, 120, {TRUE, 75, 325, 1000, 400, 120}},
      {TRUE, 140, 1000, 2000, {TRUE, 75, 75, 1000, 140, 1000}},  // a low view pages by a line
      {TRUE, 400, 1000, -5, {TRUE, 75, 325, 1000, 400, 0}},
      {FALSE, 400, 1000, 120, {FALSE, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const ThumbBarSetup bar = SetUpThumbBar(c.needed, c.view, c.extent, c.previous);
    EXPECT_EQ(bar.shown, c.expected.shown);
    EXPECT_EQ(bar.lineStep, c.expected.lineStep);
    EXPECT_EQ(bar.pageStep, c.expected.pageStep);
    EXPECT_EQ(bar.maximum, c.expected.maximum);
    EXPECT_EQ(bar.page, c.expected.page);
    EXPECT_EQ(bar.position, c.expected.position);
  }
}

TEST(ThumbLayout, ScrollTargetsBringACellInWithItsGap) {
  struct Case {
    const char* name;
    // A cell's first and last pixel along one axis, both inside it, and the view's start and size.
    // A target of -1 means that the view stays where it is.
    int first, last, viewFirst, viewSize, spacing, target;
  };
  // A cell from 300 to 699 fills the view of 400 exactly and counts as inside. A cell taller than
  // the view is left alone while part of it shows, as scrolling could not show the whole. Wholly
  // below, its end is brought in: 1300 + 2 - 400 = 902, which leaves its top at 800 above the
  // view.
  const Case cases[] = {
      // Below: the cell's bottom plus the gap meets the view's bottom (651 = 251 + 400).
      {"below", 500, 649, 0, 400, 2, 251},
      {"crossing the bottom", 300, 449, 0, 400, 2, 51},
      // Above: its top less half the gap, rounded up, meets the view's top.
      {"above", 100, 249, 300, 400, 3, 98},
      {"crossing the top", 250, 399, 300, 400, 3, 248},
      {"inside", 310, 459, 300, 400, 2, -1},
      {"touching both edges", 300, 699, 300, 400, 2, -1},
      {"taller than the view, crossing", 200, 900, 300, 400, 2, -1},
      {"taller than the view, wholly below", 800, 1300, 300, 400, 2, 902},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The same function serves both axes, as it sees one dimension at a time.
    EXPECT_EQ(ThumbScrollTarget(c.first, c.last, c.viewFirst, c.viewSize, c.spacing), c.target);
  }
}

TEST(ThumbSpaces, PointsAndRectanglesConvertStepByStepBetweenAnySpaces) {
  // Client area at (100, 50) on the screen, a 20-pixel header, scrolled by (0, 300); a cell
  // at (40, 310).
  const ThumbSpaceOrigins origins{{100, 50}, {0, 20}, {0, 300}};
  SThumbLayoutEntry cell;
  cell.left = 40;
  cell.top = 310;
  const POINT screen{150, 100};
  // One point in the five spaces, in the order of their constants, because the loops index it by
  // them. From the screen, take off the client's corner: (50, 50); take off the header: (50, 30);
  // add the scroll: (50, 330); take off the cell's corner: (10, 20).
  const POINT expected[] = {{150, 100}, {50, 50}, {50, 30}, {50, 330}, {10, 20}};
  // Goes through the 25 pairs, including a space to itself and both directions, so a step undone
  // with the wrong sign is noticed.
  for (int from = kThumbSpaceScreen; from <= kThumbSpaceItem; ++from) {
    for (int to = kThumbSpaceScreen; to <= kThumbSpaceItem; ++to) {
      SCOPED_TRACE(testing::Message() << from << " to " << to);
      POINT point = expected[from];
      ASSERT_TRUE(ConvertThumbPoint(origins, &point, from, to, &cell));
      EXPECT_EQ(point.x, expected[to].x);
      EXPECT_EQ(point.y, expected[to].y);
    }
  }
  // Both corners move by the same offset, so the size is kept: 10 + 9 = 19 and 20 + 4 = 24.
  RECT rect{screen.x, screen.y, screen.x + 9, screen.y + 4};
  ASSERT_TRUE(ConvertThumbRect(origins, &rect, kThumbSpaceScreen, kThumbSpaceItem, &cell));
  EXPECT_EQ(rect.left, 10);
  EXPECT_EQ(rect.top, 20);
  EXPECT_EQ(rect.right, 19);
  EXPECT_EQ(rect.bottom, 24);
}

TEST(ThumbSpaces, TheItemSpaceNeedsACellAndUnknownSpacesAreRefused) {
  const ThumbSpaceOrigins origins{{100, 50}, {0, 20}, {0, 300}};
  struct Case {
    int from, to;
    BOOL ok;
  };
  // Without a cell, a way into or out of the item space is refused, but item to item has no step
  // to make and succeeds. Numbers on either side of the known range are refused too.
  const Case cases[] = {{kThumbSpaceClient, kThumbSpaceItem, FALSE}, {kThumbSpaceItem, kThumbSpaceView, FALSE},
                        {kThumbSpaceItem, kThumbSpaceItem, TRUE},    {kThumbSpaceClient, 5, FALSE},
                        {-1, kThumbSpaceView, FALSE},                {kThumbSpaceView, kThumbSpaceView, TRUE}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " to " << c.to);
    POINT point{7, 8};
    EXPECT_EQ(ConvertThumbPoint(origins, &point, c.from, c.to, nullptr), c.ok);
    // One check serves both outcomes: a refusal must not leave the point half converted, and the
    // two conversions that succeed go from a space to itself.
    EXPECT_EQ(point.x, 7);
    EXPECT_EQ(point.y, 8);
    RECT rect{1, 2, 3, 4};
    EXPECT_EQ(ConvertThumbRect(origins, &rect, c.from, c.to, nullptr), c.ok);
  }
}

TEST(ThumbScrolling, BarRequestsGiveThePositionAndOnlyTheEndIsFinal) {
  SCROLLINFO info{};
  info.nMin = 0;
  info.nMax = 2000;
  info.nPage = 400;
  info.nPos = 500;
  // Unlike nPos, so that the thumb requests show which of the two they take.
  info.nTrackPos = 1234;
  struct Case {
    int code, position;
    BOOL final;
  };
  // Lines and pages are counted from nPos: 500 - 75 = 425 and 500 + 325 = 825. The bottom is nMax
  // itself, without the page taken off. The end request and an unknown code both keep 500, but
  // only the end request is final.
  const Case cases[] = {{SB_LINEUP, 425, FALSE},  {SB_LINEDOWN, 575, FALSE},       {SB_PAGEUP, 175, FALSE},
                        {SB_PAGEDOWN, 825, FALSE}, {SB_THUMBPOSITION, 1234, FALSE}, {SB_THUMBTRACK, 1234, FALSE},
                        {SB_TOP, 0, FALSE},        {SB_BOTTOM, 2000, FALSE},        {SB_ENDSCROLL, 500, TRUE},
                        {9, 500, FALSE}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // Neither TRUE nor FALSE, so a flag that was not written fails the comparison.
    BOOL final = -1;
    EXPECT_EQ(ThumbScrollRequest(c.code, info, kThumbLineStep, 325, &final), c.position);
    EXPECT_EQ(final, c.final);
  }
}

}  // namespace
