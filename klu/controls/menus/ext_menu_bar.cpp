// SPDX-License-Identifier: GPL-3.0-or-later
// A master in bar mode: the menu bar's items laid out in a row, painted in the scheme,
// highlighted under the pointer and dropping down their sub-menus, in a full layout or a
// compact one when the host is too narrow.
#include <cmath>

#include "klu/controls/menus/ext_menu.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/dialogs/command_table/command_table.h"
#include "klu/utils/gdi_drawing.h"
#include "klu/utils/image_drawing.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/user.h"

namespace {

// Turns the menu that CreateBar loads into a row of item rectangles and reacts to pointer and keys
// through them. LayoutBar is the centre: it refills pBarItems and rcBar from hBarMenu, and
// painting, hit tests and keyboard steps read that list. An item's index is also its position in
// hBarMenu, so the same number opens its sub-menu. OpenBarItem hangs a CExtMenuPopup under an
// item, while nHotBarItem and bPopupOpen decide how items are drawn. Reloading or expanding
// replaces hMenu, so popups are closed first and the layout runs again afterwards.
constexpr UINT kIconBarMenu = 2026;
constexpr int kSeparatorWidth = 6;
constexpr int kTextPadding = 12;
// Equals kIconTextLeft plus the 6 pixels DrawBarItem leaves on the right, 26 + 6 = 32; change them
// together.
constexpr int kIconTextPadding = 32;
constexpr int kIconOnlyWidth = 23;
constexpr int kIconTextLeft = 26;

// A menu without a row here gets all sixteen bits set, the listed ones a single bit.
uint16_t ModuleMaskOf(UINT menuId) {
  switch (menuId) {
    case 2001: return 8;
    case 2003: return 2;
    case 2017: return 4;
    case 2026: return 1;
    case 2042: return 16;
    default: return 0xFFFF;
  }
}

// Rounds halves upward, also below zero: 5 gives 3 and -5 gives -2.
int HalfUp(int value) { return static_cast<int>(std::floor(value / 2.0 + 0.5)); }

}  // namespace

// Depth-first search that leaves in path the item positions leading from root to target: a
// sub-menu at item 3 of the sub-menu at item 1 gives 1, 3. A null handle gives FALSE.
BOOL FindSubMenuPath(HMENU root, HMENU target, std::vector<int>* path) {
  if (!root || !target) return FALSE;
  for (int i = 0, count = GetMenuItemCount(root); i < count; ++i) {
    const HMENU sub = GetSubMenu(root, i);
    if (!sub) continue;
    path->push_back(i);
    if (sub == target || FindSubMenuPath(sub, target, path)) return TRUE;
    // Undoes the push for a branch without the target, so after FALSE the path is as the caller
    // passed it.
    path->pop_back();
  }
  return FALSE;
}

HMENU CExtMenuMaster::LoadBarMenu(const wchar_t* expand, HMENU* expanded, UINT options) const {
  return CCommandTable::LoadMenu(AfxGetResourceHandle(), MAKEINTRESOURCEW(nMenuId), expand, expanded, nModuleMask,
                                 options);
}

BOOL CExtMenuMaster::CreateBar(CWnd* owner, UINT menuId, int align, int /*reserved*/, BOOL allItems) {
  hWndBar = owner ? owner->m_hWnd : nullptr;
  nMenuId = menuId;
  nAlign = align;
  rcBar = RECT{};
  TakeHookReference();
  bIconBar = menuId == kIconBarMenu;
  // LoadBarMenu reads this field and nMenuId, so both are set before the menu is loaded.
  nModuleMask = ModuleMaskOf(menuId);
  hMenu = LoadBarMenu(nullptr, nullptr, allItems ? kMenuKeepHidden | kMenuExpandAtDepth2 : kMenuExpandAtDepth2);
  // Both layouts are measured here, so that GetBarWidth and OnBarSize can compare widths later.
  // The full pass comes last and leaves the bar in that state; with bAlwaysCompact it is skipped
  // and rcFull equals rcCompact.
  bCompact = TRUE;
  LayoutBar();
  rcCompact = rcBar;
  if (!bAlwaysCompact) {
    bCompact = FALSE;
    LayoutBar();
  }
  rcFull = rcBar;
  return TRUE;
}

int CExtMenuMaster::GetBarWidth(BOOL full) const {
  const RECT& r = full ? rcFull : rcCompact;
  return r.right - r.left;
}

// A label 40 pixels wide takes 52 in a plain bar and 72 in the full icon bar; the compact icon bar
// does not measure its text.
int CExtMenuMaster::BarItemWidth(HDC dc, const ExtMenuItem& item) const {
  if (item.bSeparator) return kSeparatorWidth;
  if (bIconBar && bCompact) return kIconOnlyWidth;
  const int text = MeasureTextLine(dc, item.pszText.c_str()).cx;
  return text + (bIconBar ? kIconTextPadding : kTextPadding);
}

void CExtMenuMaster::LayoutBar() {
  pBarItems.clear();
  nBarWidth = 0;
  // A compact plain bar shows the top entries of hMenu itself; the other layouts show the entries
  // of its first sub-menu.
  hBarMenu = bCompact && !bIconBar ? hMenu : (hMenu ? GetSubMenu(hMenu, 0) : nullptr);
  if (!hBarMenu) return;  // a missing menu shows an empty bar
  const HDC dc = GetDC(hWndBar);
  const HGDIOBJ oldFont = SelectObject(dc, theThemeManager.GetMenuFont());
  const int height = theThemeManager.GetMenuMetric(8);
  int x = rcBar.left;
  for (int i = 0, count = GetMenuItemCount(hBarMenu); i < count; ++i) {
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_ID | MIIM_SUBMENU | MIIM_FTYPE;
    GetMenuItemInfoW(hBarMenu, static_cast<UINT>(i), TRUE, &info);
    ExtMenuItem item;
    item.bSeparator = (info.fType & MFT_SEPARATOR) != 0;
    item.bSubMenu = info.hSubMenu != nullptr;
    item.hSubMenu = info.hSubMenu;
    item.nCommand = item.bSubMenu ? 0 : info.wID;
    wchar_t text[256]{};
    if (!item.bSeparator) GetMenuStringW(hBarMenu, static_cast<UINT>(i), text, 256, MF_BYPOSITION);
    const std::wstring whole = text;
    item.pszText = whole.substr(0, whole.find(L'\t'));
    item.chMnemonic = MenuMnemonic(whole);
    const int width = BarItemWidth(dc, item);
    if (!item.bSeparator) nBarWidth += width;
    item.rcItem = RECT{x, rcBar.top, x + width, rcBar.top + height};
    x += width;
    pBarItems.push_back(std::move(item));
  }
  SelectObject(dc, oldFont);
  ReleaseDC(hWndBar, dc);
  // Items were laid out from the left edge and are now shifted as a block. With 300 pixels of bar
  // and 180 of items the room is 120: alignment 2 shifts by 120, 6 by 60, anything else by 0.
  const int room = rcBar.right - rcBar.left - nBarWidth;
  const int shift = nAlign == 2 ? room : nAlign == 6 ? HalfUp(room) : 0;
  for (ExtMenuItem& item : pBarItems) OffsetRect(&item.rcItem, shift, 0);
  // From here rcBar is the extent of the items, no longer the area they were placed in; an empty
  // menu leaves it alone.
  if (!pBarItems.empty()) {
    rcBar = RECT{pBarItems.front().rcItem.left, pBarItems.front().rcItem.top, pBarItems.back().rcItem.right,
                 pBarItems.back().rcItem.bottom};
  }
}

void CExtMenuMaster::OnBarSize(const RECT& client) {
  if (bAlwaysCompact) return;
  const BOOL compact = client.right - client.left < rcFull.right - rcFull.left;
  if (compact != bCompact) {
    bCompact = compact;
    // LayoutBar aligns inside rcBar, so it must hold the host's area before the call.
    rcBar = client;
    LayoutBar();
  }
  // The items then move to the host's edge, which also places a right-aligned bar whose
  // separators its laid-out width leaves out.
  if (pBarItems.empty() || nAlign == 6) return;
  const RECT& first = pBarItems.front().rcItem;
  const int dx = nAlign == 2 ? client.right - pBarItems.back().rcItem.right : client.left - first.left;
  const int dy = client.top - first.top;
  for (ExtMenuItem& item : pBarItems) OffsetRect(&item.rcItem, dx, dy);
  rcBar = RECT{pBarItems.front().rcItem.left, pBarItems.front().rcItem.top, pBarItems.back().rcItem.right,
               pBarItems.back().rcItem.bottom};
}

void CExtMenuMaster::PaintBar(HDC target) {
  if (pBarItems.empty()) return;
  ScopedMemDCBuffer buffer(target, rcBar);
  const HDC dc = buffer.dc();
  FillSolidRect(dc, RECT{rcBar.left, rcBar.top, rcBar.right + 1, rcBar.bottom + 1},
                theThemeManager.GetColorScheme(bUseScheme)->clrFace);
  for (int i = 0; i < BarItemCount(); ++i) {
    // 0 is a normal item, 1 the hot one, 2 the hot one while a drop-down is open.
    const int state = i != nHotBarItem ? 0 : bPopupOpen ? 2 : 1;
    DrawBarItem(dc, i, state, FALSE);
  }
}

void CExtMenuMaster::DrawBarItem(HDC dc, int index, int state, BOOL atOrigin) {
  const ExtMenuItem& item = BarItem(index);
  RECT rect = item.rcItem;
  if (atOrigin) OffsetRect(&rect, -rect.left, -rect.top);
  if (bIconBar) {
    const HIMAGE picture = theThemeManager.GetMenuImage(index == 1 ? 1 : 0);
    if (picture) DrawStateStripImage(dc, rect.left + 2, rect.top + HalfUp(rect.bottom - rect.top - 16), picture, 0, 0);
  }
  if (item.bSeparator) return;
  if (state != 0) theThemeManager.DrawButtonFace(dc, rect, state == 1 ? 2 : 3, bUseScheme);
  if (bIconBar && bCompact) return;  // pictures only
  RECT text{rect.left + (bIconBar ? kIconTextLeft : 6), rect.top, rect.right - 6, rect.bottom - 1};
  const ColorScheme& scheme = *theThemeManager.GetColorScheme(bUseScheme);
  theThemeManager.DrawLabelText(dc, item.pszText.c_str(), text, theThemeManager.GetMenuFont(),
                                DT_NOCLIP | DT_SINGLELINE | DT_VCENTER | DT_CENTER, scheme.clrMenuText,
                                theThemeManager.IsDarkScheme(TRUE) && state != 0);
}

void CExtMenuMaster::RedrawBar() {
  if (!hWndBar || !IsWindow(hWndBar)) return;
  const HDC dc = GetDC(hWndBar);
  if (!dc) return;
  PaintBar(dc);
  ReleaseDC(hWndBar, dc);
}

// PtInRect leaves out the right and bottom edges, so a point on the border of two neighbours
// belongs to the right-hand one. Separators count as hits.
int CExtMenuMaster::BarItemAt(POINT point) const {
  for (int i = 0; i < BarItemCount(); ++i) {
    if (PtInRect(&BarItem(i).rcItem, point)) return i;
  }
  return -1;
}

int CExtMenuMaster::BarItemWithMnemonic(UINT vk) const {
  for (int i = 0; i < BarItemCount(); ++i) {
    // Key codes of letters and digits equal their upper-case characters, the form MenuMnemonic
    // stores. Of two items with the same mnemonic the first wins; 0 marks an item that has none.
    if (BarItem(i).chMnemonic != 0 && BarItem(i).chMnemonic == static_cast<WCHAR>(vk)) return i;
  }
  return -1;
}

// The next or previous item that is no separator, wrapping.
int CExtMenuMaster::NeighbourBarItem(int step) const {
  const int count = BarItemCount();
  int index = nHotBarItem < 0 ? 0 : nHotBarItem;
  for (int tried = 0; tried < count; ++tried) {
    // Adding count keeps the remainder from going negative: from item 0 of 5, step -1 gives (0 - 1
    // + 5) % 5 = 4. An empty bar does not enter the loop, so nothing is divided by zero.
    index = (index + step + count) % count;
    if (!BarItem(index).bSeparator) return index;
  }
  return nHotBarItem;
}

void CExtMenuMaster::OnBarMouseMove(POINT point) {
  // Windows also sends mouse moves when the pointer has stayed put; reacting to one would take the
  // highlight away from an item chosen by key.
  if (point.x == ptLastMouse.x && point.y == ptLastMouse.y) return;
  ptLastMouse = point;
  const int hit = BarItemAt(point);
  if (hit >= 0 && hit != nHotBarItem) {
    nHotBarItem = hit;
    if (bPopupOpen) OpenBarItem(hit);
    RedrawBar();
  } else if (hit < 0 && nHotBarItem >= 0 && !bPopupOpen && !bKeyboardMode) {
    SetHotBarItem(-1);
  }
}

BOOL CExtMenuMaster::OnBarLButtonDown(POINT point) {
  const int hit = BarItemAt(point);
  if (hit < 0) return FALSE;
  if (bPopupOpen) {
    // A click on the bar closes an open drop-down, whichever item it hits.
    if (pPopup && pPopup->IsUpdating()) return TRUE;
    ClosePopups();
    // ClosePopups does not touch this flag, and with it still set the next move along the bar
    // would drop a menu down again.
    bPopupOpen = FALSE;
    nHotBarItem = hit;
  } else {
    nHotBarItem = hit;
    OpenBarItem(hit);
  }
  RedrawBar();
  return TRUE;
}

void CExtMenuMaster::OnBarMouseLeave() {
  if (bPopupOpen) return;
  if (nHotBarItem >= 0) SetHotBarItem(-1);
}

BOOL CExtMenuMaster::OpenBarItem(int index) {
  // A bar that was expanded is shortened again when a drop-down opens afresh; moving from one
  // open drop-down to another keeps it whole.
  if (!ClosePopups() && bExpanded && !bReopening) bNeedReload = TRUE;
  // An item without a sub-menu gives FALSE, yet the previous drop-down has been closed by then.
  if (index < 0 || index >= BarItemCount() || !BarItem(index).bSubMenu) return FALSE;
  if (bNeedReload) {
    ReloadMenu();
    bNeedReload = FALSE;
    if (index >= BarItemCount() || !BarItem(index).bSubMenu) return FALSE;
  }
  auto level = std::make_unique<CExtMenuPopup>();
  const RECT anchor = BarItem(index).rcItem;
  if (!level->Create(hWndBar, this, &anchor, GetSubMenu(hBarMenu, index), TRUE, FALSE, FALSE, TRUE, FALSE)) {
    return FALSE;
  }
  pPopup = std::move(level);
  // ClosePopups clears the active master, so the bar claims the keys again.
  MakeActive();
  bPopupOpen = TRUE;
  return TRUE;
}

void CExtMenuMaster::OpenBarItemFromKey(int index) {
  if (index < 0 || index >= BarItemCount() || BarItem(index).bSeparator) return;
  if (OpenBarItem(index)) {
    pPopup->HandleKey(VK_DOWN);  // the first item becomes hot
  } else {
    // An item without a drop-down keeps the keyboard on the bar, so the arrows go on.
    bPopupOpen = FALSE;
    bKeyboardMode = TRUE;
    MakeActive();
  }
  SetHotBarItem(index);
}

void CExtMenuMaster::SetHotBarItem(int index) {
  nHotBarItem = index;
  RedrawBar();
}

void CExtMenuMaster::CancelMenu() {
  ClosePopups();
  bAltDown = bPopupOpen = bKeyboardMode = FALSE;
  if (ActiveMaster() == this) LeaveKeyboardMode();
  SetHotBarItem(-1);
}

void CExtMenuMaster::ReloadMenu() {
  // The levels hold handles of sub-menus that DestroyMenu destroys along with hMenu, so they go
  // first.
  ClosePopups();
  if (hMenu) DestroyMenu(hMenu);
  hMenu = LoadBarMenu(nullptr, nullptr, kMenuExpandAtDepth2);
  bExpanded = FALSE;
  LayoutBar();
}

// The expander item: the bar's menu is built again with that sub-menu whole, and the path
// down to it opened again.
void CExtMenuMaster::ExpandMenu(const std::wstring& number) {
  // The argument can refer to the text of an item in the open popup, which ClosePopups destroys;
  // the copy outlives it.
  const std::wstring text = number;
  ClosePopups();
  if (hMenu) DestroyMenu(hMenu);
  HMENU expanded = nullptr;
  hMenu = LoadBarMenu(text.c_str(), &expanded, kMenuExpandAtDepth2);
  LayoutBar();
  std::vector<int> path;
  if (FindSubMenuPath(hBarMenu, expanded, &path)) {
    // Keeps OpenBarItem from reloading the short menu, as bExpanded may still be set from an
    // earlier expansion.
    bReopening = TRUE;
    if (OpenBarItem(path.front())) {
      nHotBarItem = path.front();
      CExtMenuPopup* level = pPopup.get();
      // The first entry of path is the bar item, the rest are positions in successive levels. A
      // level that fails to open ends the walk and leaves those above it open.
      for (size_t i = 1; i < path.size() && level; ++i) level = level->OpenSubMenuAt(path[i]);
    }
    bReopening = FALSE;
    RedrawBar();
  }
  bExpanded = TRUE;
}
