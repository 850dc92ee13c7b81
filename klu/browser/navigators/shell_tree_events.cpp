// SPDX-License-Identifier: GPL-3.0-or-later
// How the folder tree follows the master tree and the media: entries added, removed, changed
// and reordered, nodes made and released, media removed, requested or changed.
#include <string>
#include <unordered_map>

#include "kba/archive.h"
#include "kba/folder_api.h"
#include "kba/removable_media.h"
#include "klu/browser/archive/medium_request_dialog.h"
#include "klu/browser/navigators/shell_navigator.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

// The file-system path of an item object, with one separator at its end; empty without one.
std::wstring FolderPathOf(IKdaItem* object) {
  wchar_t path[MAX_PATH] = {};
  if (!object || FAILED(object->GetFilePath(path, MAX_PATH)) || !path[0]) return {};
  std::wstring folder = path;
  if (folder.back() != L'/') folder += L'/';
  return folder;
}

bool BeginsWithNoCase(const std::wstring& text, const wchar_t* prefix) {
  const std::wstring_view start(prefix);
  return text.size() >= start.size() && kp::EqualsNoCase(std::wstring_view(text).substr(0, start.size()), start);
}

// The place of every entry in its folder's current order, for SortChildren: an entry that
// comes first sorts first; entries the folder no longer holds keep their places after the rest.
using FolderOrder = std::unordered_map<KDAITEM, size_t>;

int CompareByFolderOrder(LPARAM first, LPARAM second, LPARAM order) {
  const auto& places = *reinterpret_cast<const FolderOrder*>(order);
  const auto placeOf = [&](LPARAM data) {
    const auto* record = reinterpret_cast<const CKluNavigatorShell::ItemRecord*>(data);
    const auto found = record ? places.find(record->entry) : places.end();
    return found == places.end() ? places.size() : found->second;
  };
  const size_t a = placeOf(first), b = placeOf(second);
  return a < b ? -1 : (a > b ? 1 : 0);
}

}  // namespace

void CKluNavigatorShell::OnFolderTreeEvent(int32_t code, void* data) {
  if (!data || !m_hWnd) return;
  const auto& change = *static_cast<const KdaTreeChange*>(data);
  switch (code) {
    case KDA_TREE_ITEM_ADDED: OnEntryAdded(change); break;
    case KDA_TREE_ITEM_REMOVED: OnEntryRemoved(change); break;
    case KDA_TREE_ITEM_CHANGED: OnEntryChanged(change); break;
    case KDA_TREE_ORDER_CHANGED: SortChildren(FindItemOfNode(static_cast<KdaTreeNode*>(data)), false); break;
    case KDA_TREE_NODE_CREATED: OnNodeCreated(change); break;
    case KDA_TREE_NODE_REMOVED: OnNodeReleased(change); break;
    case KDA_MEDIUM_REMOVED: OnMediumRemoved(static_cast<const KdaMediumEvent*>(data)->root); break;
    case KDA_EVENT_ARCHIVE_MEDIUM_WANTED: RequestMedium(m_hWnd, static_cast<IKdaMountMedium*>(data)); break;
    case KDA_MEDIUM_REMOVE_QUERY: OnMediumChanged(static_cast<const KdaMediumEvent*>(data)->root); break;
    default: break;
  }
}

void CKluNavigatorShell::OnEntryAdded(const KdaTreeChange& change) {
  const HTREEITEM parent = FindItemOfNode(change.node);
  IKdaFolder* folder = FolderOf(change.node);
  if (!parent || !folder) return;
  HTREEITEM after = TVI_FIRST;
  if (const KDAITEM previous = KdaFolderGetPrevItem(folder, change.key)) {
    const HTREEITEM sibling = FindItemOfChild(change.node, previous);
    after = sibling ? sibling : TVI_LAST;
  }
  const HTREEITEM inserted = InsertEntry(parent, after, change.node, change.key, change.other);
  if (!inserted) return;
  SelectRenamedItem(inserted);
  if (parent == GetRootItem() && !(GetItemState(parent, TVIS_EXPANDED) & TVIS_EXPANDED)) Expand(parent, TVE_EXPAND);
}

void CKluNavigatorShell::OnEntryRemoved(const KdaTreeChange& change) {
  const HTREEITEM item = FindItemOfChild(change.node, change.key);
  if (!item) return;
  const HTREEITEM parent = GetParentItem(item);
  // A folder renamed with the selection on it or below it leaves quietly: it comes back under its
  // new name and takes the selection again.
  for (HTREEITEM up = GetSelectedItem(); m_bRenameKeepsSelection && up; up = GetParentItem(up)) {
    if (up == item) m_bRenamedSelectionLost = true;
  }
  const bool quiet = m_bSuppressSelection;
  m_bSuppressSelection = quiet || m_bRenamedSelectionLost;
  CollapseReset(item);
  FreeRecord(item);
  const bool onlyChild = parent && GetChildItem(parent) == item && !GetNextSiblingItem(item);
  if (onlyChild) {
    CollapseReset(parent);
  } else {
    DeleteItem(item);
  }
  if (onlyChild) ReleaseCollapsedNode(parent);
  m_bSuppressSelection = quiet;
}

// A folder left without items to show gives its node up, so that its next expansion lists it
// afresh. The root keeps its node: the whole tree hangs on it.
void CKluNavigatorShell::ReleaseCollapsedNode(HTREEITEM item) {
  const ItemRecord* record = RecordOf(item);
  if (!record || !record->node || item == GetRootItem()) return;
  if (GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED) return;
  m_pTree->RemoveNode(record->node);
}

void CKluNavigatorShell::OnEntryChanged(const KdaTreeChange& change) {
  RefreshItem(FindItemOfChild(change.node, change.key));
}

void CKluNavigatorShell::OnNodeCreated(const KdaTreeChange& change) {
  if (const HTREEITEM item = FindItemOfChild(change.node, change.key)) SetItemNode(item, change.other);
}

void CKluNavigatorShell::OnNodeReleased(const KdaTreeChange& change) {
  const HTREEITEM item = FindItemOfNode(change.other);
  ItemRecord* record = RecordOf(item);
  if (!record) return;
  // The root item keeps its place; its record forgets the node only with the item.
  if (item == GetRootItem()) {
    m_bSuppressSelection = true;
    DeleteAllItems();
    m_bSuppressSelection = false;
    m_pRootNode = nullptr;
    return;
  }
  CollapseReset(item);
  SetItemNode(item, nullptr);
}

void CKluNavigatorShell::OnMediumRemoved(const wchar_t* root) {
  HTREEITEM selected = GetSelectedItem();
  kp::ComPtr<IKdaItem> object;
  if (!selected || FAILED(GetItemObject(selected, object.Put(), 0)) ||
      !BeginsWithNoCase(FolderPathOf(object.Get()), root)) {
    return;
  }
  for (HTREEITEM item = selected; item; item = GetParentItem(item)) {
    kp::ComPtr<IKluPath> path;
    if (SUCCEEDED(GetItemPath(item, path.Put())) && KdaFolderIsPathMounted(m_pContext, path.Get())) {
      SelectItem(item);
      return;
    }
  }
}

void CKluNavigatorShell::OnMediumChanged(const wchar_t* root) {
  kp::ComPtr<IKluPath> path;
  KdaTreeNode* parentNode = nullptr;
  KDAITEM entry = nullptr;
  if (FAILED(KluCreateShellPathFromPath(root, path.Put())) ||
      FAILED(m_pTree->GetNodeForPath(path.Get(), &parentNode, &entry))) {
    return;
  }
  const HTREEITEM item = FindItemOfChild(parentNode, entry);
  if (!item) return;
  for (HTREEITEM up = GetSelectedItem(); up; up = GetParentItem(up)) {
    if (up == item) {
      SelectItem(GetParentItem(item));
      break;
    }
  }
  CollapseReset(item);
  const ItemRecord* record = RecordOf(item);
  if (record && record->node && ReleasesOnCollapse(item)) m_pTree->RemoveNode(record->node);
}

void CKluNavigatorShell::SortChildren(HTREEITEM item, bool recursive) {
  const ItemRecord* record = RecordOf(item);
  IKdaFolder* folder = record ? FolderOf(record->node) : nullptr;
  if (!folder) return;
  const HTREEITEM firstVisible = GetFirstVisibleItem();
  // Turning the drawing back on shows the window: a tree hidden under another navigator stays as it is.
  const bool shown = IsWindowVisible() != FALSE;
  if (shown) SendMessage(WM_SETREDRAW, FALSE);
  FolderOrder order;
  for (KDAITEM entry = KdaFolderGetNextItem(folder, nullptr); entry; entry = KdaFolderGetNextItem(folder, entry)) {
    order.emplace(entry, order.size());
  }
  TVSORTCB sort{item, &CompareByFolderOrder, reinterpret_cast<LPARAM>(&order)};
  SortChildrenCB(&sort);
  if (recursive) {
    for (HTREEITEM child = GetChildItem(item); child; child = GetNextSiblingItem(child)) SortChildren(child, true);
  }
  if (shown) SendMessage(WM_SETREDRAW, TRUE);
  if (firstVisible && GetRootItem()) Select(firstVisible, TVGN_FIRSTVISIBLE);
}
