// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/thumbs/thumb_layout.h"

#include <algorithm>

namespace {

// Cells wrapped into lines: `along` cells in each line, `lines` lines in the view. The cross
// bar scrolls along the lines (a view shorter than one cell), the overflow bar across them
// (more lines than fit).
struct WrappedLines {
  int along = 0, lines = 0;
  BOOL crossBar = FALSE, overflowBar = FALSE;
};

// Serves both wrapped layouts, the columns by swapping the axes. Both steps must be above zero, as
// they are divisors. With 490 pixels along, a step of 120, three lines and 20 items, 4 x 3 = 12
// cells are too few, so a 17 pixel bar appears and 473 / 120 leaves 3 along.
WrappedLines WrapLines(int alongSpace, int alongStep, int linesSpace, int lineStep, int count, int crossBarSize,
                       int overflowBarSize) {
  WrappedLines wrap;
  wrap.along = alongSpace / alongStep;
  if (wrap.along == 0) {
    wrap.along = 1;
    wrap.crossBar = TRUE;
    // The cross bar takes its room from the lines, so it must come off before they are counted.
    linesSpace -= crossBarSize;
  }
  wrap.lines = linesSpace / lineStep;
  if (wrap.along * wrap.lines < count) {
    wrap.overflowBar = TRUE;
    if (!wrap.crossBar) {
      wrap.along = (alongSpace - overflowBarSize) / alongStep;
      // A view that loses its one cell to the bar still shows one cell per line.
      if (wrap.along <= 0) {
        wrap.along = 1;
        wrap.crossBar = TRUE;
      }
    }
  }
  return wrap;
}

// Moving along a line is 1, across it a line's cells; a page is every line but one.
void WrappedSteps(const WrappedLines& wrap, int* back, int* forward, int* lineBack, int* lineForward, int* pageBack,
                  int* pageForward) {
  // With 4 cells in each of 3 lines a page is 8 items; with a single line it is 4, so a page key
  // still moves.
  const int page = wrap.along * std::max(wrap.lines - 1, 1);
  *back = -1;
  *forward = 1;
  *lineBack = -wrap.along;
  *lineForward = wrap.along;
  *pageBack = -page;
  *pageForward = page;
}

// The offset that takes a point from space `space` to space `space` + 1.
POINT OffsetToNextSpace(const ThumbSpaceOrigins& origins, int space, const SThumbLayoutEntry* cell) {
  // Each space needs just the offset to its neighbour; longer conversions add these up. The scroll
  // position is added because content coordinates grow as the view moves on.
  switch (space) {
    case kThumbSpaceScreen:
      return POINT{-origins.clientOnScreen.x, -origins.clientOnScreen.y};
    case kThumbSpaceClient:
      return POINT{-origins.viewInClient.x, -origins.viewInClient.y};
    case kThumbSpaceView:
      return origins.scroll;
    default:
      return POINT{-cell->left, -cell->top};
  }
}


}  // namespace

ThumbBarPlan PlanThumbScrollBars(const ThumbLayoutMetrics& metrics, int width, int height, int itemCount,
                                 int verticalBarWidth, int horizontalBarHeight) {
  ThumbBarPlan plan;
  const int cx = metrics.spacingX + metrics.columnWidth;
  const int cy = metrics.rowHeight + metrics.spacingY;
  // Guards the divisions below. The plan then has no bars and zero steps, with which the keys
  // leave a focused item where it is.
  if (cx <= 0 || cy <= 0) return plan;
  ThumbKeySteps& s = plan.steps;
  switch (metrics.kind) {
    case kThumbLayoutRows: {
      const WrappedLines rows = WrapLines(width, cx, height, cy, itemCount, horizontalBarHeight, verticalBarWidth);
      plan.horizontal = rows.crossBar;
      plan.vertical = rows.overflowBar;
      WrappedSteps(rows, &s.left, &s.right, &s.up, &s.down, &s.pageUp, &s.pageDown);
      break;
    }
    case kThumbLayoutList: {
      // Decided before the rows are counted, because the horizontal bar lowers the height they
      // share.
      if (width / cx == 0) {
        plan.horizontal = TRUE;
        height -= horizontalBarHeight;
      }
      const int rows = height / cy;
      if (rows < itemCount) {
        plan.vertical = TRUE;
        // The vertical bar can itself force the horizontal one: at width 130, step 120 and a bar
        // of 17, 113 pixels no longer hold a cell.
        if ((width - verticalBarWidth) / cx <= 0) plan.horizontal = TRUE;
      }
      const int page = std::max(rows - 1, 1);
      s = ThumbKeySteps{-1, 1, -1, 1, -page, page};
      break;
    }
    case kThumbLayoutColumns: {
      const WrappedLines columns = WrapLines(height, cy, width, cx, itemCount, verticalBarWidth, horizontalBarHeight);
      plan.vertical = columns.crossBar;
      plan.horizontal = columns.overflowBar;
      WrappedSteps(columns, &s.up, &s.down, &s.left, &s.right, &s.pageUp, &s.pageDown);
      break;
    }
    default:
      break;
  }
  return plan;
}

void PlaceThumbCells(const ThumbLayoutMetrics& metrics, int viewWidth, int viewHeight, int count,
                     std::vector<SThumbLayoutEntry>* cells, RECT* extent) {
  cells->clear();
  *extent = RECT{};
  const int sx = metrics.spacingX, sy = metrics.spacingY, w = metrics.itemWidth, h = metrics.itemHeight;
  int x = 0, y = 0;
  for (int i = 0; i < count; ++i) {
    SThumbLayoutEntry entry;
    // Half the gap, rounded up, goes before the cell and the rest after it. With a gap of 5 and a
    // width of 100 the cells span 3 to 102 and 108 to 207, and the extent after the first ends at
    // 104.
    entry.left = (sx + 1) / 2 + x;
    entry.top = (sy + 1) / 2 + y;
    entry.right = entry.left + w - 1;
    entry.bottom = entry.top + h - 1;
    cells->push_back(entry);
    extent->right = std::max<LONG>(extent->right, x + sx + w - 1);
    extent->bottom = std::max<LONG>(extent->bottom, y + sy + h - 1);
    switch (metrics.kind) {
      case kThumbLayoutRows:
        // Asks whether the next cell, with its gap, still fits. At a step of 105 in a view of 300,
        // the second cell sits at 105 and 315 is too far, so the line ends at two. The test
        // follows the placing, so every line gets at least one cell.
        if (x + 2 * (sx + w) > viewWidth) {
          x = 0;
          y += sy + h;
        } else {
          x += sx + w;
        }
        break;
      case kThumbLayoutList:
        y += sy + h;
        break;
      case kThumbLayoutColumns:
        if (y + 2 * (sy + h) > viewHeight) {
          y = 0;
          x += sx + w;
        } else {
          y += sy + h;
        }
        break;
      default:
        break;
    }
  }
}

// Two binary searches, so the cells must be in the order they were placed. With rows at 3 to 102,
// 108 to 207 and 213 to 312, an area from 110 to 200 yields the middle row alone. Its cells may
// still miss the area sideways.
ThumbCellSpan ThumbCellsAcross(int kind, const std::vector<SThumbLayoutEntry>& cells, const RECT& area) {
  // Cells of one size grow along one axis in order, so neither their near nor their far edges
  // ever go back along it.
  const bool columns = kind == kThumbLayoutColumns;
  const auto before = [&](const SThumbLayoutEntry& cell) {
    return columns ? cell.right < area.left : cell.bottom < area.top;
  };
  const auto notAfter = [&](const SThumbLayoutEntry& cell) {
    return columns ? cell.left <= area.right : cell.top <= area.bottom;
  };
  const auto first = std::partition_point(cells.begin(), cells.end(), before);
  const auto end = std::partition_point(first, cells.end(), notAfter);
  return ThumbCellSpan{static_cast<size_t>(first - cells.begin()), static_cast<size_t>(end - cells.begin())};
}

ThumbBarSetup SetUpThumbBar(BOOL needed, int viewSize, int extentSize, int previousPosition) {
  if (!needed) return ThumbBarSetup{};
  ThumbBarSetup bar;
  bar.shown = TRUE;
  bar.lineStep = kThumbLineStep;
  // A page keeps one line step of the old view in sight: 325 for a view of 400, but never less
  // than 75.
  bar.pageStep = std::max(viewSize - kThumbLineStep, kThumbLineStep);
  bar.maximum = extentSize;
  bar.page = viewSize;
  // The old position is kept as far as the new extent allows. The inner maximum keeps the upper
  // bound from falling below the lower one, which clamp requires.
  bar.position = std::clamp(previousPosition, 0, std::max(extentSize, 0));
  return bar;
}

int ThumbScrollTarget(int cellFirst, int cellLast, int viewFirst, int viewSize, int spacing) {
  const int viewLast = viewFirst + viewSize - 1;
  const bool outside = cellLast < viewFirst || cellFirst > viewLast;
  // A cell that only touches an edge is wholly shown and stays.
  const bool crossing = cellFirst < viewFirst || cellLast > viewLast;
  const bool narrower = cellLast - cellFirst + 1 < viewSize;
  // A cell at least as large as the view stays once part of it shows, since no position could show
  // it whole with room to spare.
  if (!outside && !(narrower && crossing)) return -1;
  // Goes back to the start of the gap before the cell: with a gap of 5, a cell at 108 gives 105
  // and the first cell, at 3, gives 0.
  if (cellFirst < viewFirst) return cellFirst - (spacing + 1) / 2;
  // Lines up the far edge: a cell ending at 522 in a view of 400 with a gap of 5 gives 127, so the
  // view ends at 526.
  return cellLast - viewSize + spacing;
}

BOOL ConvertThumbPoint(const ThumbSpaceOrigins& origins, POINT* point, int from, int to,
                       const SThumbLayoutEntry* cell) {
  const auto valid = [](int space) { return space >= kThumbSpaceScreen && space <= kThumbSpaceItem; };
  if (!valid(from) || !valid(to)) return FALSE;
  // Converting the item space to itself needs no cell, as neither loop below runs.
  if ((from == kThumbSpaceItem || to == kThumbSpaceItem) && from != to && !cell) return FALSE;
  POINT moved = *point;
  // At most one of the two loops runs. With the client area at 100, 50, a header of 20 and a
  // vertical scroll of 75, the screen point 130, 200 becomes 30, 150, then 30, 130, then 30, 205
  // in the content. The way back subtracts the same offsets.
  for (int space = from; space < to; ++space) {
    const POINT offset = OffsetToNextSpace(origins, space, cell);
    moved.x += offset.x;
    moved.y += offset.y;
  }
  for (int space = from; space > to; --space) {
    const POINT offset = OffsetToNextSpace(origins, space - 1, cell);
    moved.x -= offset.x;
    moved.y -= offset.y;
  }
  *point = moved;
  return TRUE;
}

BOOL ConvertThumbRect(const ThumbSpaceOrigins& origins, RECT* rect, int from, int to, const SThumbLayoutEntry* cell) {
  POINT corners[2] = {{rect->left, rect->top}, {rect->right, rect->bottom}};
  if (!ConvertThumbPoint(origins, &corners[0], from, to, cell)) return FALSE;
  // Needs no check: failure depends on the spaces and the cell, which the first corner has already
  // passed.
  ConvertThumbPoint(origins, &corners[1], from, to, cell);
  *rect = RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
  return TRUE;
}

int ThumbScrollRequest(int code, const SCROLLINFO& info, int lineStep, int pageStep, BOOL* final) {
  *final = code == SB_ENDSCROLL;
  // The result is not held to the bar's range: a line up from position 30 with a step of 75 gives
  // -45.
  switch (code) {
    case SB_LINEUP:
      return info.nPos - lineStep;
    case SB_LINEDOWN:
      return info.nPos + lineStep;
    case SB_PAGEUP:
      return info.nPos - pageStep;
    case SB_PAGEDOWN:
      return info.nPos + pageStep;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
      // The 32-bit position from the bar's information, which must have been fetched with
      // SIF_TRACKPOS; the message itself carries just 16 bits.
      return info.nTrackPos;
    case SB_TOP:
      return info.nMin;
    case SB_BOTTOM:
      return info.nMax;
    default:
      return info.nPos;
  }
}
