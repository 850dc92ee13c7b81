// SPDX-License-Identifier: GPL-3.0-or-later
// The geometry of the thumbnail control, apart from any window: which scroll bars a layout
// needs and how far the arrow and page keys move the focus, where each cell lies, how a
// shown bar is set up, and where to scroll so that a cell comes into view.
#pragma once

#include <cstdint>
#include <vector>

#include "kba/folder_items.h"
#include "platform/ui/scroll.h"
#include "platform/win/types.h"

namespace klu::browser {
class CKluBrowserItem;
}

// Layout kinds of the item classes.
constexpr int kThumbLayoutRows = 1;     // rows of cells filled left to right and wrapped
constexpr int kThumbLayoutList = 2;     // one cell per row
constexpr int kThumbLayoutColumns = 3;  // cells filled top to bottom and wrapped into columns

// The control's own state bit of a layout entry: the item lies under the rubber band.
constexpr uint32_t kThumbEntryBanded = 0x10000;

// One laid-out item: its cell (content coordinates, right and bottom inclusive), the item, the
// item class that laid it out and the control's state flags (the high 16 bits).
struct SThumbLayoutEntry {
  int left = 0, top = 0, right = 0, bottom = 0;
  KDAITEM item = nullptr;
  klu::browser::CKluBrowserItem* itemClass = nullptr;
  uint32_t flags = 0;
};

// What the layout asks of the current item class.
struct ThumbLayoutMetrics {
  int kind = kThumbLayoutRows;
  int spacingX = 0, spacingY = 0;
  int itemWidth = 0, itemHeight = 0;
  int columnWidth = 0, rowHeight = 0;
};

// Signed numbers of items by which the focus moves.
struct ThumbKeySteps {
  int left = 0, right = 0, up = 0, down = 0, pageUp = 0, pageDown = 0;
};

struct ThumbBarPlan {
  BOOL horizontal = FALSE, vertical = FALSE;
  ThumbKeySteps steps;
};

// The bars needed to show the items in the available size (the view area with the room of the
// bars already shown), given the widths of a vertical and the height of a horizontal bar.
ThumbBarPlan PlanThumbScrollBars(const ThumbLayoutMetrics& metrics, int width, int height, int itemCount,
                                 int verticalBarWidth, int horizontalBarHeight);

// Places cells for up to `count` items in a view of that size, in order; the content extent
// (left and top 0) is the bounding box of all cells with their gaps.
void PlaceThumbCells(const ThumbLayoutMetrics& metrics, int viewWidth, int viewHeight, int count,
                     std::vector<SThumbLayoutEntry>* cells, RECT* extent);

// The index range [first, end) of the cells of a layout (as placed above) that can meet the
// rectangle (content coordinates, inclusive): the cells outside it lie wholly before or after
// the rectangle along the direction the layout grows in.
struct ThumbCellSpan {
  size_t first = 0, end = 0;
  bool Holds(size_t index) const { return index >= first && index < end; }
};
ThumbCellSpan ThumbCellsAcross(int kind, const std::vector<SThumbLayoutEntry>& cells, const RECT& area);

// How one scroll bar is set up after a layout.
struct ThumbBarSetup {
  BOOL shown = FALSE;
  int lineStep = 0, pageStep = 0;
  int maximum = 0, page = 0, position = 0;
};
constexpr int kThumbLineStep = 75;
ThumbBarSetup SetUpThumbBar(BOOL needed, int viewSize, int extentSize, int previousPosition);

// The scroll position along one axis that brings the cell [cellFirst, cellLast] into the view
// [viewFirst, viewFirst + viewSize) (content coordinates), or -1 to stay.
int ThumbScrollTarget(int cellFirst, int cellLast, int viewFirst, int viewSize, int spacing);

// The coordinate spaces of the control, each converted to the next step by step.
enum ThumbSpace {
  kThumbSpaceScreen = 0,
  kThumbSpaceClient = 1,
  kThumbSpaceView = 2,     // below the column header when it is shown
  kThumbSpaceContent = 3,  // the laid-out content: view plus the positions of the shown bars
  kThumbSpaceItem = 4,     // one item's cell
};

// Where the spaces lie against each other at one moment.
struct ThumbSpaceOrigins {
  POINT clientOnScreen{};  // the client area's top left on the screen
  POINT viewInClient{};    // the view area's top left in the client area
  POINT scroll{};          // the scroll positions, 0 for a hidden bar
};

// Converts between any two spaces; FALSE (the point unchanged) for a space out of range or
// the item space without a cell.
BOOL ConvertThumbPoint(const ThumbSpaceOrigins& origins, POINT* point, int from, int to,
                       const SThumbLayoutEntry* cell);
BOOL ConvertThumbRect(const ThumbSpaceOrigins& origins, RECT* rect, int from, int to, const SThumbLayoutEntry* cell);

// The position a scroll-bar request asks for, from the bar's current information and the
// control's steps; `final` is set only for the end of a scroll. Unknown codes keep the position.
int ThumbScrollRequest(int code, const SCROLLINFO& info, int lineStep, int pageStep, BOOL* final);
