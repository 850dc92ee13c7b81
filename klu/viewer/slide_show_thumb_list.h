// SPDX-License-Identifier: GPL-3.0-or-later
// The slide show's thumbnail strip: a band of cells, one per photo of the show, that highlights
// the current photo, scrolls with the show and jumps to a photo on a click. Thumbnails are held
// only for the cells in view and one on each side.
//
// This file holds the strip's geometry so far: the width of a column for its thumbnail, which
// columns are in view, where a thumbnail sits in its cell, which cell a click hits and how far
// the strip scrolls when a photo becomes current. The window that uses them follows with the
// slide show window.
#pragma once

#include <vector>

#include "platform/win/types.h"

namespace thumb_strip {

constexpr int kDefaultColumnWidth = 100;
constexpr int kMargin = 3;         // inner margin of a cell around its thumbnail
constexpr int kColumnPadding = 10;  // added to the thumbnail's width for its column

// The first and last column in view; both -1 without columns.
struct VisibleRange {
  int first = -1;
  int last = -1;
};

// The column width that fits a thumbnail: its own width when it is lower than the client height
// less twice the margin, else its width scaled to that height; plus the padding.
int ColumnWidth(int thumbWidth, int thumbHeight, int clientHeight, int margin = kMargin);

// The columns in view, from their cells' left edges in client coordinates (in column order):
// the last is the rightmost whose left edge lies left of the client's right edge, the first the
// nearest one to its left whose left edge is negative (or column 0).
VisibleRange FindVisibleColumns(const std::vector<LONG>& lefts, LONG clientRight);

// Where a thumbnail is drawn in its cell: the cell shrunk by the margin, the thumbnail unscaled and
// centred when it is smaller in both directions, else scaled by the smaller ratio (whole pixels)
// and centred.
RECT ThumbnailRect(const RECT& cell, int thumbWidth, int thumbHeight, int margin = kMargin);

// The column whose cell holds x, looked for from the last column down; -1 when none does.
int HitColumn(const std::vector<RECT>& cells, LONG x);

// How far the strip scrolls (positive moves the cells left) when the column of `cell` becomes
// current after `oldCurrent`: towards the cell's left edge at the parent's middle, going back
// only when that scrolls left or the cell lies beyond the parent's right edge, going forward only
// when that scrolls right or the cell lies left of the client area; 0 for no scrolling.
LONG SelectScroll(const RECT& cell, int position, int oldCurrent, LONG parentWidth);

// Whether column `column` keeps its thumbnail with the given columns in view: from one column
// before the first to one after the last.
bool KeepsThumbnail(int column, VisibleRange visible);

}  // namespace thumb_strip
