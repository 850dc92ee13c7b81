// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/thumbs/view_modes.h"

int ItemTypeForViewMode(int mode) {
  // Large, small, list, details, thumbnails, extra large, sized icons, tiles.
  constexpr int kTypes[] = {2, 0, 8, 4, 5, 3, 6, 7};
  return mode >= kViewLargeIcons && mode <= kViewTiles ? kTypes[mode] : -1;
}

UINT EmptyFolderTextId(const EmptyFolderState& state) {
  if (!state.sourceAllowsText) return 0;
  if (state.searchResult && state.searchRunning) return 0;
  if (state.searchResult || state.catalogueQuery || state.filterHasConditions) return kTextNoItemMatches;
  return kTextFolderEmpty;
}
