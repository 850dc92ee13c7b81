// SPDX-License-Identifier: GPL-3.0-or-later
// The favourite folders as a navigator: a root node with one node per favourite in list order.
// While active it listens to the folder journal and rebuilds the tree whenever the favourites
// list was saved (by any window); its context menu removes the favourite under the pointer and
// opens the favourites' organiser.
#pragma once

#include "klu/browser/navigators/navigator_tree_base.h"
#include "klu/shell/favorite_folders.h"

class CKluNavigatorFavorites : public CKluNavigatorTreeBase {
 public:
  static constexpr UINT_PTR kRebuildTimer = kWatchTimer;
  static constexpr UINT kRebuildInterval = kWatchInterval;

  // Fills the tree, opens the journal monitor and starts the rebuild timer; nothing when
  // already active.
  void Activate() override;
  // Stops the timer, closes the monitor and empties the tree; nothing when inactive.
  void Deactivate() override;
  int GetBrowseFlags() const override { return 8; }
  bool CanShowPath(IKluPath* path) override { return path != nullptr; }

  // Builds the tree from the stored list: the expanded root, nothing selected. Null, with the
  // tree left empty, when there is no favourite.
  HTREEITEM Fill();

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

 private:
  void OnRebuildTimer();
  void Rebuild();
  void OnContextMenu(POINT screen);
  void RemoveFavorite();
};
