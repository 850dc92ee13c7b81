// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/navigators/shell_navigator.h"

#include <algorithm>
#include <deque>
#include <stdexcept>
#include <string>

#include "kba/folder_api.h"
#include "kba/folder_items.h"
#include "kba/media_events.h"
#include "kba/removable_media.h"
#include "klu/browser/navigators/navigator_tree_base.h"
#include "klu/browser/navigators/shell_tree_drop.h"
#include "klu/controls/themed/theme_scrollbar_install.h"
#include "klu/dialogs/command_table/command_table.h"
#include "klu/shell/frame/module_tab_set.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/rename/rename_file_edit.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/app_media_context.h"
#include "klu/utils/system_info.h"
#include "klu/utils/wait_cursor.h"
#include "platform/shell/namespace.h"
#include "platform/ui/image_list.h"
#include "platform/ui/user.h"

namespace {

// Shows the folders of the shared folder tree and turns a selected item into a path for the host.
// Each tree item owns a record with its entry in the parent folder and, once the folder is known
// to the shared tree, that folder's node; two maps lead back from entries and nodes to items. The
// window must exist before SetOwner, which obtains the shared tree and its notifications, and
// SetRoot needs both. Expanding an item creates its node and collapsing may remove it, so a
// record's node can change during calls into the shared tree.
constexpr DWORD kShellTreeStyle = TVS_HASBUTTONS | TVS_HASLINES | TVS_EDITLABELS | TVS_SHOWSELALWAYS | TVS_TRACKSELECT;
constexpr int kOverlayShift = 8;
// The item object of an entry, shared with its folder.
constexpr uint32_t kEntryObjectKind = 5;
// Volume kinds whose folders drop their nodes when collapsed.
constexpr int32_t kReleasedVolumeKinds[] = {1, 3};

// The Computer folder as a shell path.
kp::ComPtr<IKluPath> ComputerPath() {
  kp::ComPtr<IKluPath> path;
  PIDLIST_ABSOLUTE list = nullptr;
  if (SUCCEEDED(SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, &list))) KluCreateShellPathFromPidl(list, 0, path.Put());
  return path;
}

// The coordinator's folder of a shell mode other than 1; FALSE without one.
bool ModeFolderPath(int mode, bool check, kp::ComPtr<IKluPath>& out) {
  CKluCoordinator* coordinator = GetCoordinator();
  if (!coordinator) return false;
  switch (mode) {
    case 2: return coordinator->GetDerivedShellPath1(out, check);
    case 3: return coordinator->GetMyPicturesShellPath(out, check);
    case 4: return coordinator->GetDerivedShellPath2(out, check);
    case 5: return coordinator->GetDerivedShellPath4(out, check);
    case 6: return coordinator->GetDataShellPath(out, check);
    case 7: return coordinator->GetDerivedShellPath3(out, check);
    default: return false;
  }
}

// Text, images and overlay of an item object. The children button is asked for by the control
// when it must know (OnGetChildren): whether a folder has sub-folders is read from its disk
// folder, and walking to a folder inserts all its siblings, most of them never drawn.
void DescribeItem(IKdaItem* object, TVITEMW& item, std::wstring& text) {
  item.mask |= TVIF_STATE | TVIF_CHILDREN;
  item.stateMask |= TVIS_OVERLAYMASK;
  wchar_t name[MAX_PATH] = {};
  if (SUCCEEDED(object->GetDisplayName(name, MAX_PATH))) {
    text = name;
    item.mask |= TVIF_TEXT;
    item.pszText = text.data();
  }
  item.cChildren = I_CHILDRENCALLBACK;
  int32_t image = -1, selected = -1, overlayIcon = -1, overlay = 0;
  if (SUCCEEDED(object->GetIconInfo(&image, &selected, &overlayIcon, &overlay))) {
    if (image != -1) item.mask |= TVIF_IMAGE;
    if (selected != -1) item.mask |= TVIF_SELECTEDIMAGE;
    item.iImage = image;
    item.iSelectedImage = selected;
    item.state = (static_cast<UINT>(overlay) << kOverlayShift) & TVIS_OVERLAYMASK;
  }
}

}  // namespace

// Out of line: the rename edit is known here only.
CKluNavigatorShell::CKluNavigatorShell() = default;

CKluNavigatorShell::~CKluNavigatorShell() {
  RevokeDropTarget();
  // The items' records go with the window, while this object can still hear of them.
  if (m_hWnd) DestroyWindow();
  // Both registrations end before the notification object is closed, and the tree is released only
  // after Unadvise has used it. OnNotify gets a bare pointer to this object, so no registration
  // may outlive it.
  if (m_pNotify) KdaMediumRemoveNotify(m_pNotify);
  if (m_pTree && m_pNotify) m_pTree->Unadvise(m_pNotify);
  if (m_pTree) m_pTree->Release();
  m_pTree = nullptr;
  m_pRootNode = nullptr;
  if (m_pNotify) KdaNotifyClose(m_pNotify);
  m_pNotify = nullptr;
  m_pContext = nullptr;
}

BOOL CKluNavigatorShell::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  DWORD treeStyle = (style & ~WS_BORDER) | kShellTreeStyle;
  if (IsVistaOrLater()) treeStyle &= ~TVS_HASLINES;
  if (!CTreeCtrl::Create(treeStyle, rect, parent, id)) return FALSE;
  InstallThemeScrollBars(this, kThemeScrollTree);
  CKluNavigatorTreeBase::ApplyColors(*this);
  return TRUE;
}

bool CKluNavigatorShell::SetOwner(CKluNavigator* owner) {
  CKluNavigatorBase::SetOwner(owner);
  m_pContext = GetAppMediaContext();
  IKdaTree* master = KdaContextGetMasterTree(m_pContext);
  if (!master) return false;
  const HRESULT hr = master->QueryInterface(IID_IKdaTree, reinterpret_cast<void**>(&m_pTree));
  // A missing interface is an accepted answer and makes SetOwner return false below; any other
  // failure throws, so the caller has to expect both.
  if (FAILED(hr) && hr != E_NOINTERFACE) throw std::runtime_error("the master folder tree refused its interface");
  if (!m_pTree) return false;
  const HIMAGELIST images = KdaFolderGetImageList(0);
  if (!images) return false;
  ImageList_SetBkColor(images, CLR_NONE);
  SetImageList(images, TVSIL_NORMAL);
  m_pNotify = KdaNotifyCreateFromCallback(m_pContext, &CKluNavigatorShell::OnNotify, this);
  // Returning false here leaves the tree without notifications and without drop target
  // registration, though m_pTree is already set.
  if (!m_pNotify) return false;
  m_pTree->Advise(m_pNotify);
  KdaMediumAddNotify(m_pNotify);
  RegisterDropTarget();
  return true;
}

HRESULT CKluNavigatorShell::OnNotify(void* self, tagKdaContext* /*context*/, int32_t code, KdaOperation* /*operation*/,
                                     void* data) {
  // `self` is the pointer SetOwner handed over when it created the notification; the result is
  // S_OK whatever the event was.
  static_cast<CKluNavigatorShell*>(self)->OnFolderTreeEvent(code, data);
  return S_OK;
}

bool CKluNavigatorShell::CanShowPath(IKluPath* path) {
  CLSID kind{};
  if (!path || FAILED(path->GetClassID(&kind))) return false;
  return IsEqualCLSID(kind, CLSID_KluPath_Shell) || IsEqualCLSID(kind, CLSID_KluPath_OfflineArchive);
}

// When no item is found, the null item clears the selection and the result is false.
bool CKluNavigatorShell::SelectPath(IKluPath* path) { return SelectItem(FindItemOfPath(path)); }

void CKluNavigatorShell::GetDefaultPath(kp::ComPtr<IKluPath>* out) {
  if (!out) return;
  out->Reset();
  if (m_nMode == kComputerMode) {
    *out = ComputerPath();
  } else if (!ModeFolderPath(m_nMode, false, *out)) {
    out->Reset();
  }
}

bool CKluNavigatorShell::IsEditing() const { return m_hWnd && GetEditControl() != nullptr; }

BOOL CKluNavigatorShell::PreTranslateMessage(MSG* message) {
  const bool isKey = message->message == WM_KEYDOWN || message->message == WM_KEYUP ||
                     message->message == WM_SYSKEYDOWN || message->message == WM_SYSKEYUP;
  // While a label is edited the keys belong to the edit control, so a hot key such as a plain
  // letter or Delete must not be taken from it.
  if (isKey && !IsEditing() && CCommandTable::TranslateHotkey(m_hWnd, message, kShellTreeHotkeyContext)) return TRUE;
  return CTreeCtrl::PreTranslateMessage(message);
}

// ---- Building ----

bool CKluNavigatorShell::SetRoot(int mode) {
  // Deleting the items moves the selection from one to the next; the flag keeps OnSelectionChanged
  // from sending those folders to the host.
  m_bSuppressSelection = true;
  DeleteAllItems();
  m_bSuppressSelection = false;
  // The old node must not survive the mode change, since a failed lookup below would otherwise
  // build the new tree on it.
  m_pRootNode = nullptr;
  m_nMode = mode;
  if (!m_pTree) return false;
  if (mode == kComputerMode) {
    m_pTree->GetRoot(&m_pRootNode);
  } else if (mode > kComputerMode && mode <= kLastMode) {
    kp::ComPtr<IKluPath> folder;
    // When the folder cannot be had, m_pRootNode stays null and the method returns false with an
    // empty tree.
    if (ModeFolderPath(mode, true, folder)) m_pTree->GetNodeForPath(folder.Get(), &m_pRootNode, nullptr);
  } else {
    // A mode outside the known range counts as success and simply leaves the tree empty.
    return true;
  }
  return m_pRootNode && InsertRootItem();
}

IKdaFolder* CKluNavigatorShell::FolderOf(KdaTreeNode* node) const {
  IKdaFolder* folder = nullptr;
  if (node && m_pTree) m_pTree->GetFolder(node, &folder);
  return folder;
}

IKdaFolder* CKluNavigatorShell::ParentFolderOf(HTREEITEM item) const {
  const HTREEITEM parent = item ? GetParentItem(item) : nullptr;
  const ItemRecord* record = RecordOf(parent);
  return record ? FolderOf(record->node) : nullptr;
}

CKluNavigatorShell::ItemRecord* CKluNavigatorShell::RecordOf(HTREEITEM item) const {
  return item ? reinterpret_cast<ItemRecord*>(GetItemData(item)) : nullptr;
}

bool CKluNavigatorShell::InsertRootItem() {
  // The 0 answers ReleasesOnCollapse in advance: the root never gives up its node when it is
  // collapsed.
  auto* record = new ItemRecord{nullptr, nullptr, 0};
  std::wstring text = L"ROOT";
  TVINSERTSTRUCTW insert{};
  insert.hParent = TVI_ROOT;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_CHILDREN;
  insert.item.pszText = text.data();
  insert.item.cChildren = 1;
  insert.item.lParam = reinterpret_cast<LPARAM>(record);
  kp::ComPtr<IKdaItem> object;
  if (IKdaFolder* folder = FolderOf(m_pRootNode);
      folder && SUCCEEDED(folder->GetItem(nullptr, object.Put(), kEntryObjectKind)) && object) {
    DescribeItem(object.Get(), insert.item, text);
    // DescribeItem asked for the button by callback; the root is given one at once, as its
    // children are inserted right below.
    insert.item.cChildren = 1;
  }
  const HTREEITEM root = InsertItem(&insert);
  if (!root) {
    delete record;
    return false;
  }
  // The record is reached through the item's data, so the node can be set only after the
  // insertion.
  SetItemNode(root, m_pRootNode);
  // If listing the children fails, the result is false but the root item remains until the next
  // SetRoot or the end of the window.
  if (!InsertChildren(root, m_pRootNode)) return false;
  ExpandInitial();
  return true;
}

HTREEITEM CKluNavigatorShell::InsertEntry(HTREEITEM parent, HTREEITEM after, KdaTreeNode* parentNode, KDAITEM entry,
                                          KdaTreeNode* node) {
  IKdaFolder* folder = FolderOf(parentNode);
  kp::ComPtr<IKdaItem> object;
  if (!folder || FAILED(folder->GetItem(entry, object.Put(), kEntryObjectKind)) || !object) return nullptr;
  // The record belongs to this method until InsertItem succeeds; after that OnDeleteItem deletes
  // it.
  auto* record = new ItemRecord{nullptr, entry};
  std::wstring text;
  TVINSERTSTRUCTW insert{};
  insert.hParent = parent;
  insert.hInsertAfter = after;
  insert.item.mask = TVIF_PARAM;
  // DescribeItem adds its flags to the mask, so the record's flag and data set before it are kept.
  // `text` must live until InsertItem, because the structure points into it.
  insert.item.lParam = reinterpret_cast<LPARAM>(record);
  DescribeItem(object.Get(), insert.item, text);
  const HTREEITEM inserted = InsertItem(&insert);
  if (!inserted) {
    delete record;
    return nullptr;
  }
  m_entryItems[entry] = inserted;
  SetItemNode(inserted, node);
  return inserted;
}

// Goes down only where the shared tree already has a node for the child. Folders without one get
// their item but no children, and are listed when the user expands them.
bool CKluNavigatorShell::InsertChildren(HTREEITEM parent, KdaTreeNode* node) {
  IKdaFolder* folder = FolderOf(node);
  kp::ComPtr<IKdaFolderEnum> entries;
  if (!folder || FAILED(folder->EnumItems(KDA_LIST_ITEMS, TRUE, entries.Put())) || !entries) return false;
  HTREEITEM after = TVI_FIRST;
  KDAITEM entry = nullptr;
  while (entries->Next(&entry) == S_OK && entry) {
    KdaTreeNode* child = nullptr;
    m_pTree->FindChild(node, entry, &child);
    // Each item is placed after the one before it, which keeps the order of the enumeration:
    // TVI_FIRST for the first, then the item just inserted.
    after = InsertEntry(parent, after, node, entry, child);
    if (!after) return false;
    // A folder another window expanded before comes with its known subtree at once.
    if (child && !InsertChildren(after, child)) return false;
  }
  return true;
}

void CKluNavigatorShell::ExpandInitial() {
  KdaCheckForEvents(0);
  const HTREEITEM root = GetRootItem();
  if (m_nMode != kComputerMode) {
    Expand(root, TVE_EXPAND);
    return;
  }
  const kp::ComPtr<IKluPath> computer = ComputerPath();
  // The Computer item is looked up by path; if it is not found, the root's first child is expanded
  // instead, and an empty root is left as it is.
  if (const HTREEITEM item = computer ? FindItemOfPath(computer.Get()) : nullptr) {
    Expand(item, TVE_EXPAND);
    EnsureVisible(item);
  } else if (const HTREEITEM first = GetChildItem(root)) {
    Expand(first, TVE_EXPAND);
  }
}

void CKluNavigatorShell::RefreshItem(HTREEITEM item) {
  const ItemRecord* record = RecordOf(item);
  kp::ComPtr<IKdaItem> object;
  if (!record || FAILED(GetItemObject(item, object.Put(), kEntryObjectKind)) || !object) return;
  std::wstring text;
  TVITEMW values{};
  values.hItem = item;
  values.mask = TVIF_HANDLE;
  DescribeItem(object.Get(), values, text);
  // With a node the shared tree can tell about children, so its answer replaces the callback;
  // without one the control asks OnGetChildren when it needs to know.
  if (record->node) values.cChildren = m_pTree->HasChildren(record->node) == S_OK ? 1 : 0;
  SetItem(&values);
}

// ---- Items and their folders ----

HRESULT CKluNavigatorShell::GetItemPath(HTREEITEM item, IKluPath** out) const {
  if (!item || !out) return E_INVALIDARG;
  *out = nullptr;
  const ItemRecord* record = RecordOf(item);
  if (!record) return E_FAIL;
  // An entry means something only to the folder that lists it, so the parent's folder is asked.
  // The root has no entry, and its folder gives its own path for null.
  if (record->entry && GetParentItem(item)) {
    IKdaFolder* folder = ParentFolderOf(item);
    return folder ? folder->GetItemPath(record->entry, out) : E_FAIL;
  }
  IKdaFolder* folder = FolderOf(m_pRootNode);
  return folder ? folder->GetItemPath(nullptr, out) : E_FAIL;
}

HRESULT CKluNavigatorShell::GetItemObject(HTREEITEM item, IKdaItem** out, uint32_t kind) const {
  if (!item || !out) return E_INVALIDARG;
  *out = nullptr;
  const ItemRecord* record = RecordOf(item);
  if (!record) return E_FAIL;
  // As with the path, a child is described by its parent's folder, while the root's own folder
  // describes itself through a null entry.
  IKdaFolder* folder = GetParentItem(item) ? ParentFolderOf(item) : FolderOf(record->node);
  if (!folder) return E_FAIL;
  return folder->GetItem(GetParentItem(item) ? record->entry : nullptr, out, kind);
}

bool CKluNavigatorShell::ReleasesOnCollapse(HTREEITEM item) const {
  ItemRecord* record = RecordOf(item);
  if (!record) return false;
  // A negative value means not asked yet. The answer is kept in the record, so the volume kind is
  // asked for at most once per item.
  if (record->releaseOnCollapse < 0) {
    kp::ComPtr<IKdaItem> object;
    int32_t kind = 0;
    // Set before the query, so that a failed one counts as "no" and is not repeated at every
    // collapse.
    record->releaseOnCollapse = 0;
    if (SUCCEEDED(GetItemObject(item, object.Put(), kEntryObjectKind)) && object && SUCCEEDED(object->GetDriveType(&kind))) {
      record->releaseOnCollapse = std::find(std::begin(kReleasedVolumeKinds), std::end(kReleasedVolumeKinds), kind) !=
                                  std::end(kReleasedVolumeKinds);
    }
  }
  return record->releaseOnCollapse != 0;
}

void CKluNavigatorShell::OnGetChildren(TVITEMW& item) const {
  if (!(item.mask & TVIF_CHILDREN)) return;
  item.cChildren = 0;
  // Makes the control store the answer and not ask again. It is set before the lookup, so an item
  // whose object cannot be had is stored without a button.
  item.mask |= TVIF_DI_SETITEM;
  kp::ComPtr<IKdaItem> object;
  if (FAILED(GetItemObject(item.hItem, object.Put(), kEntryObjectKind)) || !object) return;
  uint32_t flags = 0;
  object->TestFlags(KDA_ITEM_HAS_SUBFOLDERS, &flags);
  item.cChildren = (flags & KDA_ITEM_HAS_SUBFOLDERS) ? 1 : 0;
}

bool CKluNavigatorShell::IsVirtualItem(HTREEITEM item) const {
  // In this mode every item counts as virtual, without asking for its object.
  if (m_nMode == kArchiveMode) return true;
  kp::ComPtr<IKdaItem> object;
  if (FAILED(GetItemObject(item, object.Put(), kEntryObjectKind)) || !object) return false;
  uint32_t flags = 0;
  object->TestFlags(KDA_ITEM_NO_FILE_PATH, &flags);
  return (flags & KDA_ITEM_NO_FILE_PATH) != 0;
}

// ---- Selecting ----

bool CKluNavigatorShell::SelectItem(HTREEITEM item) {
  // While the button is down the control is about to select the clicked item itself; a selection
  // from outside would get in its way, so it is refused.
  if (m_bButtonDown) return false;
  // Selecting the current item again brings no TVN_SELCHANGEDW, so the caption has to be refreshed
  // by hand.
  if (item && item == GetSelectedItem()) {
    kp::ComPtr<IKluPath> path;
    GetItemPath(item, path.Put());
    UpdateCaption(path.Get());
  }
  Select(item, TVGN_CARET);
  // A one-time request: the first real item selected uses it up, while a null item leaves it
  // pending.
  if (item && m_bExpandOnce) {
    Expand(item, TVE_EXPAND);
    m_bExpandOnce = false;
  }
  return item != nullptr;
}

void CKluNavigatorShell::OnSelectionChanged(HTREEITEM item) {
  if (m_bSuppressSelection) return;
  if (!item) {
    UpdateCaption(nullptr);
    return;
  }
  kp::ComPtr<IKluPath> path;
  GetItemPath(item, path.Put());
  // When the item gives no path, the null path is turned down by NotifyPathSelected and clears the
  // caption.
  NotifyPathSelected(path.Get());
  UpdateCaption(path.Get());
}

void CKluNavigatorShell::OnDeleteItem(HTREEITEM item, LPARAM data) {
  auto* record = reinterpret_cast<ItemRecord*>(data);
  // FreeRecord sets the data to 0, so the later deletion of such an item ends here and the record
  // is not deleted twice.
  if (!record) return;
  if (record->node && record->node == m_pRootNode && !record->entry) m_pRootNode = nullptr;
  // The entry may by now be mapped to a newer item; then the mapping stays, because it no longer
  // belongs to this one.
  if (const auto known = m_entryItems.find(record->entry); known != m_entryItems.end() && known->second == item) {
    m_entryItems.erase(known);
  }
  // Removes the item from the node map. It must come before the delete, since SetItemNode reads
  // the same record.
  SetItemNode(item, nullptr);
  delete record;
}

void CKluNavigatorShell::SetItemNode(HTREEITEM item, KdaTreeNode* node) {
  ItemRecord* record = reinterpret_cast<ItemRecord*>(GetItemData(item));
  if (!record) return;
  // The old node's mapping goes only if it still leads to this item. Null is never stored as a
  // key, so a record without a node finds nothing here.
  if (const auto known = m_nodeItems.find(record->node); known != m_nodeItems.end() && known->second == item) {
    m_nodeItems.erase(known);
  }
  record->node = node;
  if (node) m_nodeItems[node] = item;
}

void CKluNavigatorShell::FreeRecord(HTREEITEM item) {
  OnDeleteItem(item, static_cast<LPARAM>(GetItemData(item)));
  SetItemData(item, 0);
}

// ---- Expanding and collapsing ----

bool CKluNavigatorShell::OnItemExpanding(HTREEITEM item, UINT action) {
  ItemRecord* record = RecordOf(item);
  if (action != TVE_EXPAND || !record) return false;
  bool created = false;
  const ItemRecord* parent = RecordOf(GetParentItem(item));
  // Only an item without a node needs one, and it can get it only through a parent that has one.
  // The child returned is not stored here.
  if (!record->node && parent && parent->node) {
    KdaTreeNode* child = nullptr;
    created = SUCCEEDED(m_pTree->GetOrCreateChild(parent->node, record->entry, &child));
  }
  // `created` implies that the record had no node before the call, so a node found now was set
  // while GetOrCreateChild ran.
  if (record->node && created) {
    WaitCursor wait;
    KdaCheckForEvents(0);
  }
  // The listing may have dropped the item; a refused expansion leaves it alone.
  record = RecordOf(item);
  // True refuses the expansion: without a node there is nothing to show below the item.
  return !record || !record->node;
}

void CKluNavigatorShell::OnItemExpanded(HTREEITEM item, UINT action) {
  const ItemRecord* record = RecordOf(item);
  if (action != TVE_COLLAPSE || !record || !record->node || !ReleasesOnCollapse(item)) return;
  m_pTree->RemoveNode(record->node);
  // The children are deleted only if RemoveNode led to the record losing its node; a node that is
  // still set keeps its items.
  if (!RecordOf(item)->node) DeleteChildren(item);
}

void CKluNavigatorShell::DeleteChildren(HTREEITEM item) {
  while (const HTREEITEM child = GetChildItem(item)) DeleteItem(child);
}

// Collapsed with its children gone: the next expansion lists the folder afresh.
void CKluNavigatorShell::CollapseReset(HTREEITEM item) {
  if (!item) return;
  TVITEMW values{};
  values.hItem = item;
  values.mask = TVIF_HANDLE | TVIF_STATE;
  // The state value stays 0, so the item becomes collapsed. Setting the bit directly avoids the
  // expand notifications, and with them OnItemExpanded, which might remove the node.
  values.stateMask = TVIS_EXPANDED;
  SetItem(&values);
  DeleteChildren(item);
}

void CKluNavigatorShell::ExpandAncestors(HTREEITEM item) {
  std::deque<HTREEITEM> chain;
  // The item itself is part of the chain: for C below B below A the order is A, B, C. Outer items
  // come first because an inner one can be listed only when its parent has a node.
  for (HTREEITEM up = item; up; up = GetParentItem(up)) chain.push_front(up);
  for (const HTREEITEM each : chain) Expand(each, TVE_EXPAND);
}

// ---- Messages ----

LRESULT CKluNavigatorShell::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  const auto control = [&] { return CTreeCtrl::WindowProc(message, wParam, lParam); };
  if (CKluNavigatorTreeBase::OnCommonMessage(*this, m_pOwner, message, wParam, control, &result)) return result;
  switch (message) {
    // The control selects a clicked item when the button comes up: the press lasts until then.
    case WM_LBUTTONDOWN: m_bButtonDown = true; break;
    case WM_LBUTTONUP:
      // The control gives up the mouse capture while it handles the release. The flag tells
      // WM_CAPTURECHANGED that this is no lost press, so m_bButtonDown holds until the control has
      // made its selection.
      m_bReleasingButton = true;
      result = control();
      m_bReleasingButton = false;
      m_bButtonDown = false;
      return result;
    case WM_CAPTURECHANGED:
      // Capture lost in another way means that no button-up will follow; without this SelectItem
      // would go on refusing.
      if (!m_bReleasingButton) m_bButtonDown = false;
      break;
    case WM_CONTEXTMENU:
      OnContextMenu(POINT{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))});
      return 0;
    case WM_KLU_TABACTIVATED:
      if (const HTREEITEM selected = GetSelectedItem()) EnsureVisible(selected);
      return 0;
    case WM_DESTROY:
      RevokeDropTarget();
      // The edit window is detached before its object is destroyed, so that no message reaches a
      // deleted object.
      if (m_pRenameEdit) m_pRenameEdit->UnsubclassWindow();
      m_pRenameEdit.reset();
      m_bSuppressSelection = true;
      // Done while the window still handles notifications, so that each item's record is freed
      // through OnDeleteItem, with the selection changes kept from the host.
      DeleteAllItems();
      m_bSuppressSelection = false;
      break;
    default: break;
  }
  return control();
}

BOOL CKluNavigatorShell::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (message != WM_NOTIFY || !header) return CTreeCtrl::OnChildNotify(message, wParam, lParam, pResult);
  LRESULT answer = 0;
  if (!CKluNavigatorTreeBase::OnCommonNotify(*this, lParam, &answer)) {
    const auto* tree = reinterpret_cast<const NMTREEVIEWW*>(lParam);
    switch (header->code) {
      // For this notification 1 stops the expansion, which matches the result of OnItemExpanding.
      case TVN_ITEMEXPANDINGW: answer = OnItemExpanding(tree->itemNew.hItem, tree->action) ? 1 : 0; break;
      case TVN_ITEMEXPANDEDW: OnItemExpanded(tree->itemNew.hItem, tree->action); break;
      case TVN_DELETEITEMW: OnDeleteItem(tree->itemOld.hItem, tree->itemOld.lParam); break;
      case TVN_SELCHANGEDW: OnSelectionChanged(tree->itemNew.hItem); break;
      case TVN_GETDISPINFOW: OnGetChildren(reinterpret_cast<NMTVDISPINFOW*>(lParam)->item); break;
      case TVN_BEGINLABELEDITW:
        // Turned round, because here a nonzero answer cancels the edit while OnBeginLabelEdit
        // returns true to allow it.
        answer = OnBeginLabelEdit(reinterpret_cast<const NMTVDISPINFOW*>(lParam)->item.hItem) ? 0 : 1;
        break;
      // The answer stays 0, so the control drops the typed text and the label does not change by
      // itself.
      case TVN_ENDLABELEDITW: OnEndLabelEdit(reinterpret_cast<const NMTVDISPINFOW*>(lParam)->item); break;
      case TVN_BEGINDRAGW:
      case TVN_BEGINRDRAGW: OnBeginDrag(tree->itemNew.hItem); break;
      default: return CTreeCtrl::OnChildNotify(message, wParam, lParam, pResult);
    }
  }
  if (pResult) *pResult = answer;
  return TRUE;
}
