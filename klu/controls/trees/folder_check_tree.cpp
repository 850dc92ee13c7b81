// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/trees/folder_check_tree.h"

#include "platform/gdi/objects.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/cursor.h"
#include "platform/ui/styles.h"
#include "platform/ui/keys.h"
#include "platform/ui/user.h"

namespace {

// Pixels of this grey become transparent in both folder images.
constexpr COLORREF kImageMask = RGB(192, 192, 192);
constexpr int kFolderBitmap = 4039;
constexpr int kFolderWithFilesBitmap = 4040;

HIMAGELIST LoadFolderImages() {
  HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 2, 0);
  if (!list) return nullptr;
  // The order fixes the image numbers InsertFolder uses: 0 for a folder without files of its own,
  // 1 for one with files.
  for (const int id : {kFolderBitmap, kFolderWithFilesBitmap}) {
    const HBITMAP bitmap = LoadBitmapW(AfxGetResourceHandle(), MAKEINTRESOURCEW(id));
    if (bitmap) {
      ImageList_AddMasked(list, bitmap, kImageMask);
      DeleteObject(bitmap);
    }
  }
  return list;
}

}  // namespace

CFolderCheckTreeCtrl::~CFolderCheckTreeCtrl() {
  // A tree control does not destroy its normal image list, so this class, which created it, does.
  if (images) ImageList_Destroy(images);
}

void CFolderCheckTreeCtrl::GetCounts(int* all, int* checked, int* folders, int* includedFolders) const {
  if (all) *all = counts[0];
  if (checked) *checked = counts[1];
  if (folders) *folders = counts[2];
  if (includedFolders) *includedFolders = counts[3];
}

// The records stay the caller's and must outlive the items, because each item keeps a pointer to
// its record. The images are loaded on the first call and reused afterwards.
void CFolderCheckTreeCtrl::Fill(FolderTreeData* treeData, BOOL showAll) {
  if (!images) images = LoadFolderImages();
  SetImageList(images, TVSIL_NORMAL);
  DeleteAllItems();
  // Taking the style away and setting it again must come before the inserts; check boxes added to
  // a tree that is already filled could lose the states given to its items.
  ModifyStyle(TVS_CHECKBOXES, 0);
  ModifyStyle(0, TVS_CHECKBOXES);
  data = treeData;
  if (data) {
    InsertFolder(data->root, TVI_ROOT, TVI_LAST, showAll);
    Expand(GetRootItem(), TVE_EXPAND);
  }
  Recount();
}

HTREEITEM CFolderCheckTreeCtrl::InsertFolder(FolderRecord* record, HTREEITEM parent, HTREEITEM after, BOOL showAll) {
  // Leaving out a record leaves out its whole branch, since the sub-folders are reached only
  // through the loop below.
  if (!record || (!record->included && !showAll)) return nullptr;
  const int image = record->fileCount > 0 ? 1 : 0;
  HTREEITEM const item =
      InsertItem(TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_STATE, record->name, image, image,
                 INDEXTOSTATEIMAGEMASK(record->checked ? 2 : 1), TVIS_STATEIMAGEMASK,
                 reinterpret_cast<LPARAM>(record), parent, after);
  for (int i = 0; item && i < record->childCount; ++i) InsertFolder(&record->children[i], item, TVI_LAST, showAll);
  return item;
}

HTREEITEM CFolderCheckTreeCtrl::FindChildItem(HTREEITEM parent, const FolderRecord* record) const {
  for (HTREEITEM child = GetChildItem(parent); child; child = GetNextSiblingItem(child)) {
    if (RecordOf(child) == record) return child;
  }
  return nullptr;
}

// Works on the item and, when recursive, on the items below it; the folders above are left to
// UpdateIncluded. The answer lets the caller one level up count its included children.
BOOL CFolderCheckTreeCtrl::SetFolderCheck(HTREEITEM item, BOOL recursiveCheck, BOOL state) {
  FolderRecord* const record = RecordOf(item);
  if (!record) return FALSE;
  // With filesOnly a folder without files of its own cannot be checked: state TRUE and fileCount 0
  // give FALSE, and SetCheck then clears the box the user has just ticked.
  record->checked = state && !(filesOnly && record->fileCount == 0);
  if (record->checked) record->included = TRUE;
  SetCheck(item, record->checked);
  int includedBelow = 0;
  for (int i = 0; i < record->childCount; ++i) {
    FolderRecord* const child = &record->children[i];
    if (!recursiveCheck) {
      // Without recursion the children keep their checks and only their present flags are counted.
      includedBelow += child->included ? 1 : 0;
    } else if (HTREEITEM const childItem = FindChildItem(item, child)) {
      includedBelow += SetFolderCheck(childItem, TRUE, state) ? 1 : 0;
    }
  }
  // Clearing waits until the children are done: an unchecked folder stays included while one below
  // it is, and drops out when the count is 0.
  if (includedBelow == 0 && !record->checked) record->included = FALSE;
  // Must follow the clearing above, which would otherwise drop an unchecked root.
  if (RootAlwaysIncluded() && data && record == data->root) record->included = TRUE;
  return record->included;
}

void CFolderCheckTreeCtrl::UpdateIncluded(FolderRecord* record) {
  if (!record) return;
  BOOL anyBelow = FALSE;
  for (int i = 0; i < record->childCount; ++i) {
    // Called outside the || below, which stops evaluating at the first included child; each
    // child's branch must be updated all the same.
    UpdateIncluded(&record->children[i]);
    anyBelow = anyBelow || record->children[i].included;
  }
  if (anyBelow) {
    record->included = TRUE;
  } else if (!record->checked) {
    record->included = FALSE;
  }
  if (RootAlwaysIncluded() && data && record == data->root) record->included = TRUE;
}

// Walks the records and not the items, so folders the tree does not show are counted too.
void CFolderCheckTreeCtrl::CountBelow(const FolderRecord& record) {
  for (int i = 0; i < record.childCount; ++i) CountBelow(record.children[i]);
  CountFolder(record);
}

void CFolderCheckTreeCtrl::Recount() {
  // CountFolder only adds, so the counts must start at zero. Without data they stay zero.
  for (int& count : counts) count = 0;
  if (!data || !data->root) return;
  CountBelow(*data->root);
  data->checkedFiles = counts[1];
  data->includedFolders = counts[3];
}

BOOL CFolderCheckTreeCtrl::IsHighlighted(HTREEITEM item) const {
  HTREEITEM const drop = GetDropHilightItem();
  return drop ? item == drop : item == GetSelectedItem();
}

// Redraws the whole tree, as a change to one folder can recolour others. The message is posted, so
// the parent handles it later, when the totals are already up to date.
void CFolderCheckTreeCtrl::AfterChange() {
  ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE);
  Recount();
  ::PostMessageW(::GetParent(m_hWnd), WM_FOLDERTREE_CHANGED, 0, 0);
}

void CFolderCheckTreeCtrl::CheckRoot(BOOL state) {
  SetFolderCheck(GetRootItem(), TRUE, state);
  AfterChange();
}

void CFolderCheckTreeCtrl::OnCheckChanged(HTREEITEM item) {
  if (!RecordOf(item)) return;
  // The box has been toggled by now, so GetCheck gives the new state.
  SetFolderCheck(item, recursive, GetCheck(item));
  // Starts at the root so that the folders above the item follow the change, and before
  // AfterChange, which counts the included flags.
  if (data) UpdateIncluded(data->root);
  AfterChange();
}

LRESULT CFolderCheckTreeCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_KEYDOWN && wParam == VK_SPACE) return 0;  // check boxes change by mouse only
  if (message == WM_FOLDERTREE_CHECKCHANGED) {
    OnCheckChanged(reinterpret_cast<HTREEITEM>(lParam));
    return 0;
  }
  return CTreeCtrl::WindowProc(message, wParam, lParam);
}

// A click on a check box selects its item and leaves the change to a posted message, which
// comes after the tree has toggled the box. The second click of a double click toggles the
// box too, so it is handled alike (and still reaches the parent), or the box and the folder's
// check would part.
BOOL CFolderCheckTreeCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (message != WM_NOTIFY || !header) return CTreeCtrl::OnChildNotify(message, wParam, lParam, pResult);
  if (header->code == NM_CLICK || header->code == NM_DBLCLK) {
    // The click notification carries no position, so the message's own is used. The casts to SHORT
    // keep the sign on a monitor left of or above the primary one: 0xFFF6 becomes -10.
    const DWORD position = GetMessagePos();
    POINT point{static_cast<SHORT>(LOWORD(position)), static_cast<SHORT>(HIWORD(position))};
    ScreenToClient(&point);
    UINT flags = 0;
    HTREEITEM const item = HitTest(point, &flags);
    if (item && (flags & TVHT_ONITEMSTATEICON)) {
      SelectItem(item);
      PostMessage(WM_FOLDERTREE_CHECKCHANGED, 0, reinterpret_cast<LPARAM>(item));
    }
    // Zero lets the tree carry on with its own handling, including the toggling that the posted
    // message relies on.
    if (pResult) *pResult = 0;
    return header->code == NM_CLICK;
  }
  if (header->code == NM_CUSTOMDRAW) {
    const LRESULT answer = OnCustomDraw(*reinterpret_cast<NMTVCUSTOMDRAW*>(lParam));
    if (pResult) *pResult = answer;
    return TRUE;
  }
  return CTreeCtrl::OnChildNotify(message, wParam, lParam, pResult);
}
