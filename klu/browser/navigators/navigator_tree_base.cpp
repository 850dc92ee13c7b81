// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/navigators/navigator_tree_base.h"

#include <string>
#include <utility>

#include "kba/folder_api.h"
#include "klu/browser/navigator_window.h"
#include "klu/controls/menus/ext_menu.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/controls/themed/theme_scrollbar_install.h"
#include "klu/dialogs/command_table/command_table.h"
#include "klu/dialogs/command_table/menu_commands.h"
#include "klu/shell/panels/panel_context_menu.h"
#include "klu/shell/panels/panel_view.h"
#include "klu/utils/app_media_context.h"
#include "klu/utils/gdi_drawing.h"
#include "klu/utils/wait_cursor.h"
#include "platform/shell/file_info.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/image_list.h"
#include "platform/ui/keys.h"
#include "platform/ui/user.h"
#include "platform/win/files.h"

namespace {

// Items follow the pointer; there are no lines between them.
constexpr DWORD kHotTracking = 0x0200;
// TVS_LINESATROOT is what gives root items their expand button, even though no lines are drawn
// without TVS_HASLINES. TVS_DISABLEDRAGDROP keeps the control from sending begin-drag
// notifications.
constexpr DWORD kNavigatorTreeStyle =
    TVS_HASBUTTONS | TVS_LINESATROOT | TVS_DISABLEDRAGDROP | TVS_SHOWSELALWAYS | kHotTracking;
// The overlay image index sits in these bits of an item's state.
constexpr UINT kOverlayMask = 0x0F00;
constexpr int kOverlayShift = 8;

// The system image-list index of a folder's icon; any folder name gives the generic one.
int FolderIcon(UINT openFlag) {
  SHFILEINFOW info{};
  // With SHGFI_USEFILEATTRIBUTES the shell answers from the given attribute alone, so no folder of
  // that name has to exist.
  const UINT flags = SHGFI_USEFILEATTRIBUTES | SHGFI_SYSICONINDEX | SHGFI_SMALLICON | openFlag;
  if (!SHGetFileInfoW(L"folder", FILE_ATTRIBUTE_DIRECTORY, &info, sizeof info, flags)) return -1;
  return info.iIcon;
}

// The drop target comes before the selection, so that drawing and the keyboard's context menu
// agree on the item a command would act on.
HTREEITEM HighlightedItemOf(const CTreeCtrl& tree) {
  const HTREEITEM drop = tree.GetDropHilightItem();
  return drop ? drop : tree.GetSelectedItem();
}

bool IsModifierDown() {
  // GetKeyState reports a key that is down in the top bit of a SHORT, which makes the value
  // negative.
  return GetKeyState(VK_SHIFT) < 0 || GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0;
}

}  // namespace

CKluNavigatorTreeBase::NavigatorNodeBase::NavigatorNodeBase(IKluPath* location) : path(location) {
  // The hash is kept so that FindPathNode can rule out most nodes without a full comparison; a
  // plain node keeps 0.
  if (path) path->GetHash(&kindData);
}

BOOL CKluNavigatorTreeBase::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  if (!CTreeCtrl::Create((style & ~WS_BORDER) | kNavigatorTreeStyle, rect, parent, id)) return FALSE;
  InstallThemeScrollBars(this, kThemeScrollTree);
  ApplyColors(*this);
  if (const HIMAGELIST images = KdaFolderGetImageList(0)) {
    // Without a background colour the icons are drawn transparently and fit the row colours
    // OnCustomDraw chooses.
    ImageList_SetBkColor(images, CLR_NONE);
    SetImageList(images, TVSIL_NORMAL);
  }
  m_nClosedFolderIcon = FolderIcon(0);
  m_nOpenFolderIcon = FolderIcon(SHGFI_OPENICON);
  return TRUE;
}

void CKluNavigatorTreeBase::ApplyColors(CTreeCtrl& tree) {
  const ColorScheme* scheme = theThemeManager.GetColorScheme(TRUE);
  tree.SetBkColor(scheme->clrWindow);
  tree.SetTextColor(scheme->clrWindowText);
}

CKluNavigatorTreeBase::NavigatorNodeBase* CKluNavigatorTreeBase::NodeOf(HTREEITEM item) const {
  return item ? reinterpret_cast<NavigatorNodeBase*>(GetItemData(item)) : nullptr;
}

HTREEITEM CKluNavigatorTreeBase::InsertNode(std::unique_ptr<NavigatorNodeBase> node, const wchar_t* text,
                                            HTREEITEM parent, HTREEITEM after) {
  if (!node || (!node->path && !text)) return nullptr;
  std::wstring caption = text ? text : L"";
  // These values stand for plain nodes and for paths that give no item object: the generic folder
  // icons and no overlay. An index of -1 leaves the matching image flag out of the mask below.
  int32_t image = m_nClosedFolderIcon, selected = m_nOpenFolderIcon, overlayIcon = -1, overlay = 0;
  kp::ComPtr<IKdaItem> item;
  if (node->path && SUCCEEDED(node->path->CreateItem(GetAppMediaContext(), item.Put(), 0, nullptr)) && item) {
    wchar_t name[MAX_PATH] = {};
    if (!text && SUCCEEDED(item->GetDisplayName(name, MAX_PATH))) caption = name;
    item->GetIconInfo(&image, &selected, &overlayIcon, &overlay);
  }
  TVINSERTSTRUCTW insert{};
  insert.hParent = parent;
  insert.hInsertAfter = after;
  insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_STATE | (image != -1 ? TVIF_IMAGE : 0) |
                     (selected != -1 ? TVIF_SELECTEDIMAGE : 0);
  insert.item.pszText = caption.data();
  insert.item.iImage = image;
  insert.item.iSelectedImage = selected;
  // Overlay 2 becomes 0x0200; the mask keeps larger numbers from spilling into the other state
  // bits.
  insert.item.state = (static_cast<UINT>(overlay) << kOverlayShift) & kOverlayMask;
  insert.item.stateMask = kOverlayMask;
  insert.item.lParam = reinterpret_cast<LPARAM>(node.get());
  const HTREEITEM inserted = InsertItem(&insert);
  // The tree owns the node from here on and gives it up through TVN_DELETEITEMW. After a failed
  // insertion the unique_ptr still holds the node and deletes it.
  if (inserted) node.release();
  return inserted;
}

HTREEITEM CKluNavigatorTreeBase::InsertPlainNode(const wchar_t* text, HTREEITEM parent, HTREEITEM after) {
  return InsertNode(std::make_unique<NavigatorNodeBase>(nullptr), text, parent, after);
}

HTREEITEM CKluNavigatorTreeBase::InsertPathNode(IKluPath* path, const wchar_t* text, HTREEITEM parent,
                                                HTREEITEM after) {
  if (!path) return nullptr;
  return InsertNode(std::make_unique<NavigatorNodeBase>(path), text, parent, after);
}

bool CKluNavigatorTreeBase::SelectPath(IKluPath* path) {
  bool selected = false;
  {
    // The guard's block ends before NotifyPathSelected, so the search runs with the host busy
    // while the final report is made after this guard is gone. The flag keeps OnSelectionChanged
    // from reporting the same node in between.
    OwnerGuard guard(m_pOwner);
    m_bSelectingPath = true;
    selected = SelectPathInTree(path);
    m_bSelectingPath = false;
  }
  if (selected) NotifyPathSelected(path);
  return selected;
}

bool CKluNavigatorTreeBase::SelectPathInTree(IKluPath* path) {
  if (!path || !GetRootItem()) return false;
  uint64_t kindData = 0;
  path->GetHash(&kindData);
  OwnerGuard guard(m_pOwner);
  // The search begins with the root's children, so the root itself is never found, nor are further
  // root items.
  const HTREEITEM found = FindPathNode(GetChildItem(GetRootItem()), path, kindData);
  if (found) {
    SelectItem(found);
  } else if (GetSelectedItem()) {
    // Clearing the selection when nothing matches avoids a highlight on a folder the browser no
    // longer shows.
    SelectItem(nullptr);
  }
  return found != nullptr;
}

HTREEITEM CKluNavigatorTreeBase::FindPathNode(HTREEITEM first, IKluPath* path, uint64_t kindData) const {
  for (HTREEITEM item = first; item; item = GetNextSiblingItem(item)) {
    const NavigatorNodeBase* node = NodeOf(item);
    // Equal hashes do not prove equal paths, so IsEqual has the last word; it must answer S_OK,
    // since S_FALSE would also count as success.
    if (node && node->path && node->kindData == kindData && path->IsEqual(node->path.Get()) == S_OK) return item;
    if (const HTREEITEM below = FindPathNode(GetChildItem(item), path, kindData)) return below;
  }
  return nullptr;
}

CKluNavigatorTreeBase::~CKluNavigatorTreeBase() {
  // DeactivateWatching sets the pointer to null after closing, so a monitor is not closed a second
  // time here.
  if (m_pMonitor) KluJournalCloseMonitor(m_pMonitor);
}

void CKluNavigatorTreeBase::ActivateWatching(const wchar_t* location, const std::function<void()>& fill) {
  if (m_bActive) return;
  WaitCursor wait;
  // Filling comes before the tree is marked active, so NotifyPathSelected turns down whatever gets
  // selected meanwhile.
  fill();
  // A failed open is no error for the caller: the tree is shown and the timer runs, but a handler
  // of the tick must expect a null monitor.
  if (FAILED(KluJournalOpenMonitor(location, &m_pMonitor, 0))) m_pMonitor = nullptr;
  SetTimer(kWatchTimer, kWatchInterval, nullptr);
  // The class is named on purpose. A virtual call would reach the derived Activate, which leads
  // back here while m_bActive is still false, and would not end.
  CKluNavigatorTreeBase::Activate();
}

void CKluNavigatorTreeBase::DeactivateWatching() {
  if (!m_bActive) return;
  KillTimer(kWatchTimer);
  if (m_pMonitor) KluJournalCloseMonitor(m_pMonitor);
  m_pMonitor = nullptr;
  // Named for the same reason as in ActivateWatching: the derived Deactivate calls this method,
  // and m_bActive is still true at this point.
  CKluNavigatorTreeBase::Deactivate();
}

void CKluNavigatorTreeBase::Deactivate() {
  // The active flag falls first, so selection changes caused by deleting the items are not
  // reported to the host.
  CKluNavigatorBase::Deactivate();
  if (!m_hWnd) return;
  OwnerGuard guard(m_pOwner);
  // Drawing is held back so that the items do not vanish one by one on the screen.
  SendMessage(WM_SETREDRAW, FALSE);
  DeleteAllItems();
  SendMessage(WM_SETREDRAW, TRUE);
}

// Normal items in the scheme's window colours; the highlighted one in the selection colours
// while the tree has the focus or it is the drop target, else on a paler selection colour.
LRESULT CKluNavigatorTreeBase::OnCustomDraw(const CTreeCtrl& tree, NMTVCUSTOMDRAW& draw) {
  // Without this answer the control would not send the ITEMPREPAINT stage, and the colours below
  // would never be set.
  if (draw.nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
  if (draw.nmcd.dwDrawStage != CDDS_ITEMPREPAINT) return CDRF_DODEFAULT;
  const ColorScheme* scheme = theThemeManager.GetColorScheme(TRUE);
  const auto item = reinterpret_cast<HTREEITEM>(draw.nmcd.dwItemSpec);
  draw.clrText = scheme->clrWindowText;
  draw.clrTextBk = scheme->clrWindow;
  if (item == HighlightedItemOf(tree)) {
    if (::GetFocus() == tree.m_hWnd || item == tree.GetDropHilightItem()) {
      draw.clrText = scheme->clrSelectionText;
      draw.clrTextBk = scheme->clrSelection;
    } else {
      draw.clrTextBk = MixColors(scheme->clrSelection, scheme->clrFace, 0.5);
    }
  }
  // Tells the control that the colours in the structure were changed and are to be used for this
  // item.
  return CDRF_NEWFONT;
}

void CKluNavigatorTreeBase::OnSelectionChanged(HTREEITEM item) {
  if (!item) {
    UpdateCaption(nullptr);
    return;
  }
  const NavigatorNodeBase* node = NodeOf(item);
  IKluPath* path = node ? node->path.Get() : nullptr;
  // A node selected for SelectPath is reported once, when the search is over.
  if (!m_bSelectingPath) NotifyPathSelected(path);
  UpdateCaption(path);
}

// A tree that selects an item on taking the focus would open its folder: that selection is
// taken back when there was none before.
LRESULT CKluNavigatorTreeBase::OnSetFocus(CTreeCtrl& tree, CKluNavigator* owner,
                                          const std::function<LRESULT()>& control) {
  LRESULT result = 0;
  {
    // The guard spans the control's own handling, so a selection it makes and the one that undoes
    // it both happen while the host is busy.
    OwnerGuard guard(owner);
    const HTREEITEM before = tree.GetSelectedItem();
    result = control();
    if (!before && tree.GetSelectedItem()) tree.SelectItem(nullptr);
  }
  RedrawParentPanel(tree.m_hWnd);
  return result;
}

// Tab leads from the navigator to the active Manager tab's browser.
void CKluNavigatorTreeBase::OnKeyDown(WPARAM key) {
  // Combinations such as Ctrl+Tab or Shift+Tab are left to others; only the bare key moves the
  // focus.
  if (key != VK_TAB || IsModifierDown()) return;
  const IPanelMenuHost* host = GetPanelMenuHost();
  if (const HWND browser = host ? host->GetActiveBrowserWindow() : nullptr) ::SetFocus(browser);
}

bool CKluNavigatorTreeBase::OnCommonMessage(CTreeCtrl& tree, CKluNavigator* owner, UINT message, WPARAM wParam,
                                            const std::function<LRESULT()>& control, LRESULT* result) {
  switch (message) {
    case WM_SETFOCUS: *result = OnSetFocus(tree, owner, control); return true;
    case WM_KILLFOCUS:
      *result = control();
      RedrawParentPanel(tree.m_hWnd);
      return true;
    // The key is still passed on to the control, so arrows, Enter and the rest keep their usual
    // effect.
    case WM_KEYDOWN: OnKeyDown(wParam); return false;
    case WM_CHAR:
      *result = 0;
      // The focus change was already made on WM_KEYDOWN; the character that follows is swallowed
      // so that the control does not treat it as typed search text.
      return wParam == L'\t';
    case WM_SYSCOLORCHANGE:
    case WM_KLU_SCHEMECHANGED: ApplyColors(tree); return false;
    default: return false;
  }
}

bool CKluNavigatorTreeBase::OnCommonNotify(CTreeCtrl& tree, LPARAM lParam, LRESULT* answer) {
  switch (reinterpret_cast<const NMHDR*>(lParam)->code) {
    case NM_RCLICK:
      // The control reports right clicks as a notification; the menu message is sent with the
      // pointer's screen position at that message. The answer 1 stops the control's default
      // handling, which could bring up a second menu.
      tree.SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(tree.m_hWnd), static_cast<LPARAM>(GetMessagePos()));
      *answer = 1;
      return true;
    case NM_CUSTOMDRAW: *answer = OnCustomDraw(tree, *reinterpret_cast<NMTVCUSTOMDRAW*>(lParam)); return true;
    default: return false;
  }
}

void CKluNavigatorTreeBase::RunContextMenu(CTreeCtrl& tree, POINT screen, HTREEITEM unmarked,
                                           const std::function<UINT(POINT)>& track) {
  HTREEITEM marked = nullptr;
  // The menu goes to the middle of the label: one from (20, 40) to (100, 60) gives (60, 50) before
  // the change to screen coordinates. Without a highlighted item the point stays at (-1, -1).
  if (screen.x == -1 && screen.y == -1) {
    RECT label{};
    const HTREEITEM item = HighlightedItemOf(tree);
    if (item && tree.GetItemRect(item, &label, TRUE)) {
      screen = POINT{(label.left + label.right) / 2, (label.top + label.bottom) / 2};
      tree.ClientToScreen(&screen);
    }
  } else {
    POINT client = screen;
    tree.ScreenToClient(&client);
    const HTREEITEM item = tree.HitTest(client);
    // An item that was already marked is not recorded in `marked`, so the mark its owner set
    // survives the menu.
    if (item && item != unmarked) {
      tree.SelectDropTarget(item);
      marked = item;
    }
  }
  const UINT command = track(screen);
  // Sent rather than posted: the handler must run while the item is still marked, because commands
  // find their item through the drop target.
  if (command != 0 && command != static_cast<UINT>(-1)) tree.SendMessage(WM_COMMAND, command, 0);
  // The command may have changed the tree or moved the mark, so it is taken away only when it is
  // still the one set here.
  if (marked && tree.GetDropHilightItem() == marked) tree.SelectDropTarget(nullptr);
}

UINT CKluNavigatorTreeBase::TrackTreeMenu(CTreeCtrl& tree, UINT menuId, uint32_t hotkeyContext, UINT removed,
                                          POINT screen) {
  const HMENU root = CCommandTable::LoadMenu(AfxGetResourceHandle(), MAKEINTRESOURCEW(menuId), nullptr, nullptr,
                                             hotkeyContext, 0);
  const HMENU menu = root ? GetSubMenu(root, 0) : nullptr;
  UINT command = 0;
  if (menu) {
    // The entry is deleted before the update, so that no state is worked out for a command this
    // tree does not offer.
    if (removed != 0) DeleteMenu(menu, removed, MF_BYCOMMAND);
    UpdateMenuCommands(menu, tree.m_hWnd);
    command =
        ExtTrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, screen.x, screen.y, 0, tree.m_hWnd, nullptr, TRUE);
  }
  // Destroying the root also destroys the popup, which is its submenu; by then the chosen command
  // is already a plain number.
  if (root) DestroyMenu(root);
  return command;
}

LRESULT CKluNavigatorTreeBase::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  const auto control = [&] { return CTreeCtrl::WindowProc(message, wParam, lParam); };
  if (OnCommonMessage(*this, m_pOwner, message, wParam, control, &result)) return result;
  switch (message) {
    // The virtual call lets a watching tree stop its timer and close its monitor while the window
    // still exists.
    case WM_DESTROY:
      // The control drops what is left without telling of each item: the nodes go here.
      if (m_bActive) Deactivate();
      DeleteAllItems();
      break;
    default: break;
  }
  return CTreeCtrl::WindowProc(message, wParam, lParam);
}

BOOL CKluNavigatorTreeBase::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  // A command the host routes ends here; commands a derived tree keeps for itself must be tested
  // before it calls this method.
  if (m_pOwner && m_pOwner->RouteBrowserCommand(nID, nCode, pHandlerInfo)) return TRUE;
  return CTreeCtrl::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CKluNavigatorTreeBase::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (message != WM_NOTIFY || !header) return CTreeCtrl::OnChildNotify(message, wParam, lParam, pResult);
  LRESULT answer = 0;
  if (OnCommonNotify(*this, lParam, &answer)) {
    if (pResult) *pResult = answer;
    return TRUE;
  }
  switch (header->code) {
    case TVN_SELCHANGEDW:
      OnSelectionChanged(reinterpret_cast<const NMTREEVIEWW*>(lParam)->itemNew.hItem);
      break;
    case TVN_DELETEITEMW:
      // The data comes from itemOld, which describes the item being deleted; itemNew is not filled
      // for this notification. This is where nodes handed over by InsertNode end.
      delete reinterpret_cast<NavigatorNodeBase*>(reinterpret_cast<const NMTREEVIEWW*>(lParam)->itemOld.lParam);
      break;
    default: return CTreeCtrl::OnChildNotify(message, wParam, lParam, pResult);
  }
  if (pResult) *pResult = answer;
  return TRUE;
}
