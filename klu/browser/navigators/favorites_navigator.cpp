// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/navigators/favorites_navigator.h"

#include <string>
#include <vector>

#include "klu/dialogs/command_table/command_table.h"
#include "klu/dialogs/favorites/favorite_organizer_dialog.h"
#include "klu/shell/favorite_folders.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/afx/afxmsg.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

// Shows the stored favourite folders as a two-level tree and keeps it in step with the saved list.
// Activation fills the tree and starts the inherited journal watch; a timer tick reads the
// changes, and a save of the list makes the tree be built anew. Removing a favourite just writes a
// shorter list and leaves the tree alone, which then follows through the journal like any other
// save. Nodes are matched to list entries by position, so the tree must keep the order of the
// list.
constexpr UINT kRootCaption = 30917;
constexpr wchar_t kFavoritesLocation[] = L"favr://";
// The text the favourites list posts with every save, for the list format in use.
constexpr wchar_t kFavoritesValidation[] = L"klu13";

// The location is compared without regard to case, the posted text exactly; a change that fails
// one of the tests does not touch the tree.
bool IsFavoritesValidation(const tagKluJournalChange& change) {
  return change.kind == KLU_CHANGE_VALIDATE && kp::EqualsNoCase(change.scheme, kFavoritesLocation) &&
         std::wstring_view(change.path) == kFavoritesValidation;
}

// The position of the item among its siblings, from 0.
int SiblingIndex(const CTreeCtrl& tree, HTREEITEM item) {
  int index = 0;
  for (HTREEITEM before = tree.GetPrevSiblingItem(item); before; before = tree.GetPrevSiblingItem(before)) ++index;
  return index;
}

}  // namespace

void CKluNavigatorFavorites::Activate() {
  ActivateWatching(kFavoritesLocation, [this] { Fill(); });
}

void CKluNavigatorFavorites::Deactivate() { DeactivateWatching(); }

HTREEITEM CKluNavigatorFavorites::Fill() {
  CFavoriteFolders favorites;
  if (!favorites.Load() || favorites.GetCount() == 0) return nullptr;
  const std::wstring caption = LoadText(kRootCaption);
  const HTREEITEM root = InsertPlainNode(caption.c_str(), TVI_ROOT, TVI_LAST);
  if (!root) return nullptr;
  SFavoriteFolder entry;
  for (int index = 0; favorites.GetAt(index, &entry); ++index) {
    // The node holds its own reference to the path, so `entry` can be filled again for the next
    // favourite.
    InsertPathNode(entry.path.Get(), entry.name.c_str(), root, TVI_LAST);
  }
  Expand(root, TVE_EXPAND);
  SelectItem(nullptr);
  return root;
}

void CKluNavigatorFavorites::OnRebuildTimer() {
  std::vector<tagKluJournalChange> changes;
  if (!m_pMonitor || KluJournalReadMonitorChanges(m_pMonitor, &changes) != S_OK) return;
  for (const tagKluJournalChange& change : changes) {
    if (IsFavoritesValidation(change)) Rebuild();
  }
}

// The tree is built anew from the list; the root keeps its expansion.
void CKluNavigatorFavorites::Rebuild() {
  // Deleting and inserting can move the selection; with the host busy that does not move the
  // browser.
  OwnerGuard guard(m_pOwner);
  const HTREEITEM old = GetRootItem();
  // Read before DeleteItem, because the state goes with the item. Fill leaves the new root
  // expanded, so a root that was collapsed has to be collapsed again afterwards.
  const bool expanded = old && (GetItemState(old, TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
  if (old) DeleteItem(old);
  const HTREEITEM root = Fill();
  if (root) Expand(root, expanded ? TVE_EXPAND : TVE_COLLAPSE);
}

// The right-clicked item is the one the menu acts on, the selected one included: unless the
// control marked it already, it is the drop target while the menu is open.
void CKluNavigatorFavorites::OnContextMenu(POINT screen) {
  RunContextMenu(*this, screen, GetDropHilightItem(), [this](POINT at) {
    return TrackTreeMenu(*this, kFavoritesMenu, kContextNavigator, kAddFavoriteCommand, at);
  });
}

// The list entry at the node's place goes when it still is the node's location.
void CKluNavigatorFavorites::RemoveFavorite() {
  const HTREEITEM item = GetDropHilightItem();
  const NavigatorNodeBase* node = NodeOf(item);
  if (!item || item == GetRootItem() || !node || !node->path) return;
  // The third favourite has two siblings before it and gives 2, which is its index in the list.
  const int position = SiblingIndex(*this, item);
  CFavoriteFolders favorites;
  if (!favorites.Load()) return;
  const SFavoriteFolder* entry = favorites.GetAt(position, nullptr);
  // The list was loaded just now and may have changed since the tree was filled, so the position
  // alone could hit another favourite. Of two entries with the same location, the position decides
  // which one goes.
  if (!entry || !entry->path || entry->path->IsEqual(node->path.Get()) != S_OK) return;
  CFavoriteFolders kept;
  SFavoriteFolder other;
  for (int index = 0; favorites.GetAt(index, &other); ++index) {
    if (index != position) kept.Add(other);
  }
  kept.Save();
}

BOOL CKluNavigatorFavorites::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  // With handler information passed, the framework is only looking for a handler, so nothing may
  // be run here.
  if (nID == kOrganizeFavoritesCommand && pHandlerInfo == nullptr) {
    if (nCode == CN_UPDATE_COMMAND_UI) {
      static_cast<CCmdUI*>(pExtra)->Enable(TRUE);
      return TRUE;
    }
    if (nCode == CN_COMMAND) {
      OrganizeFavorites();
      return TRUE;
    }
  }
  if (nID == kRemoveFavoriteCommand && pHandlerInfo == nullptr) {
    if (nCode == CN_UPDATE_COMMAND_UI) {
      const HTREEITEM drop = GetDropHilightItem();
      static_cast<CCmdUI*>(pExtra)->Enable(drop && drop != GetRootItem());
      return TRUE;
    }
    if (nCode == CN_COMMAND) {
      RemoveFavorite();
      return TRUE;
    }
  }
  return CKluNavigatorTreeBase::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

LRESULT CKluNavigatorFavorites::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER && wParam == kRebuildTimer) {
    OnRebuildTimer();
    return 0;
  }
  if (message == WM_CONTEXTMENU) {
    // The signed casts keep negative coordinates of screens left of or above the main one, and
    // turn 0xFFFF into the -1 that RunContextMenu takes for the keyboard.
    OnContextMenu(POINT{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))});
    return 0;
  }
  return CKluNavigatorTreeBase::WindowProc(message, wParam, lParam);
}
