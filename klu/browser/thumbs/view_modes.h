// SPDX-License-Identifier: GPL-3.0-or-later
// The thumbnail control's view modes and what an empty view says: the item-class type that
// draws each of the browser's view modes, and the text shown when the folder lists nothing.
#pragma once

#include "platform/win/types.h"

// View modes of the browser (stored by it as `ListMode`).
constexpr int kViewLargeIcons = 0;
constexpr int kViewSmallIcons = 1;
constexpr int kViewList = 2;
constexpr int kViewDetails = 3;
constexpr int kViewThumbnails = 4;
constexpr int kViewExtraLargeIcons = 5;
constexpr int kViewSizedIcons = 6;
constexpr int kViewTiles = 7;

// The item-class type that draws the view mode; -1 for a number outside 0 to 7.
int ItemTypeForViewMode(int mode);

// Texts of an empty view.
constexpr UINT kTextNoItemMatches = 30077;
constexpr UINT kTextFolderEmpty = 30078;

// What decides the text of a folder that lists no item.
struct EmptyFolderState {
  BOOL sourceAllowsText = FALSE;     // the folder's source flag answers 1
  BOOL searchResult = FALSE;         // the folder shows the results of a search
  BOOL searchRunning = FALSE;        // that search is still running
  BOOL catalogueQuery = FALSE;       // the folder's own item is an "index://" query
  BOOL filterHasConditions = FALSE;  // the browser's filter holds conditions
};

// The language text to show, or 0 for none.
UINT EmptyFolderTextId(const EmptyFolderState& state);
