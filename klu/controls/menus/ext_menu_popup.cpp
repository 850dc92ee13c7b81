// SPDX-License-Identifier: GPL-3.0-or-later
// One open level of a menu: its layout, painting, mouse and keys.
#include <algorithm>
#include <cmath>
#include <cwctype>

#include "kba/kim_info.h"
#include "klu/controls/menus/ext_menu.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/dialogs/command_table/menu_commands.h"
#include "klu/utils/gdi_drawing.h"
#include "klu/utils/image_drawing.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "platform/ui/cursor.h"
#include "platform/ui/keys.h"
#include "platform/ui/monitor.h"
#include "platform/ui/styles.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"

namespace {

// Each CExtMenuPopup is a window showing one menu level, and it owns the level opened from it
// through pChild, so open levels form a chain. Create lets the owner prepare the menu, measures it
// into pItems, places the window and takes the mouse capture; painting and hit tests then read
// pItems by menu position. The capture moves along the chain with the pointer, and points outside
// go to the master. Keys are offered to the deepest level first and come back up when it declines
// them. A choice goes to the master's OnItemChosen, which may destroy the level.
constexpr wchar_t kClassName[] = L"KLU_WND_EXTMENUPOPUP";
constexpr UINT_PTR kSubMenuTimer = 1;
constexpr size_t kMaxColumns = 511;

bool RegisterLevelClass() {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  if (GetClassInfoExW(nullptr, kClassName, &wc)) return true;
  // The failed query may have written to wc, so it starts from zero again.
  wc = WNDCLASSEXW{};
  wc.cbSize = sizeof wc;
  wc.style = CS_DROPSHADOW | CS_SAVEBITS;
  wc.lpfnWndProc = DefWindowProcW;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = kClassName;
  return RegisterClassExW(&wc) != 0;
}

RECT WorkAreaOf(HWND hwnd) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTOPRIMARY), &info);
  return info.rcWork;
}

int Half(int value) { return static_cast<int>(std::floor(value / 2.0 + 0.5)); }

// The swatch colour of a label command: white for "no label" (1924), else the colour of label
// command - 1925 of the bitmap core's table; -1 when the table has no such label.
COLORREF LabelColour(UINT command) {
  if (command == 1924) return RGB(255, 255, 255);
  constexpr int kRoom = 19;
  sLabelInfo labels[kRoom]{};
  int defined = 0, room = kRoom;
  // DrawItemIcon passes 1924 to 1943, so n runs from 0 to 18 here and stays inside the 19 entries.
  const int n = static_cast<int>(command) - 1925;
  // The first call fetches the count; the second, made if n is below it, fills the array.
  if (!KimInfoGetLabelInfo(&defined, nullptr) || n >= defined || !KimInfoGetLabelInfo(&room, labels)) {
    return static_cast<COLORREF>(-1);
  }
  return labels[n].color;
}

}  // namespace

// "Save &As" gives 'A'. Upper case lets the result be compared with key codes; a missing or
// trailing ampersand gives 0.
WCHAR MenuMnemonic(const std::wstring& text) {
  const size_t amp = text.find(L'&');
  if (amp == std::wstring::npos || amp + 1 >= text.size()) return 0;
  return static_cast<WCHAR>(std::towupper(text[amp + 1]));
}

CExtMenuPopup::CExtMenuPopup() {
  UINT delay = 400;
  if (SystemParametersInfoW(SPI_GETMENUSHOWDELAY, 0, &delay, 0)) nShowDelay = delay;
}

CExtMenuPopup::~CExtMenuPopup() {
  // The child's window is owned by this one and would be destroyed with it, so the child object
  // goes first.
  pChild.reset();
  if (m_hWnd && IsWindow(m_hWnd)) DestroyWindow();
  // Made by CreateMenuFont for this level; hFont comes from the theme manager and is left alone.
  if (hBoldFont) DeleteObject(hBoldFont);
  for (const auto& [image, dimmed] : mDimmedIcons) KIMDeleteImage(dimmed);
}

// A bar's menu starts enabled and unchecked, then the owner's update handlers set every item.
void CExtMenuPopup::RunUpdateHandlers() {
  for (int i = 0, count = GetMenuItemCount(hMenu); i < count; ++i) {
    EnableMenuItem(hMenu, static_cast<UINT>(i), MF_BYPOSITION | MF_ENABLED);
    CheckMenuItem(hMenu, static_cast<UINT>(i), MF_BYPOSITION | MF_UNCHECKED);
  }
  bUpdating = TRUE;
  UpdateMenuCommands(hMenu, pMaster->GetOwner());
  bUpdating = FALSE;
}

HIMAGE CExtMenuPopup::DimmedIcon(HIMAGE image) const {
  const auto found = mDimmedIcons.find(image);
  // Grey copies are kept until the destructor, so repainting does not make them anew. A failed
  // copy is not stored and is tried again next time.
  if (found != mDimmedIcons.end()) return found->second;
  const HIMAGE dimmed = CreateDimmedImage(image, -160);
  if (dimmed) mDimmedIcons.emplace(image, dimmed);
  return dimmed;
}

BOOL CExtMenuPopup::Create(HWND parent, CExtMenuMaster* master, const RECT* anchor, HMENU menu, BOOL below,
                           BOOL rightAligned, BOOL noNotify, BOOL useScheme, BOOL contextMenu) {
  bUseScheme = useScheme;
  // The owner may still change the menu in response, so this comes before anything is read from
  // it.
  if (!noNotify && master->GetOwner()) {
    ::SendMessageW(master->GetOwner(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
  }
  if (!RegisterLevelClass()) return FALSE;
  hWndParent = parent;
  pMaster = master;
  hMenu = menu;
  // A position, or -1 when the menu has no default item, which then matches no index.
  nDefaultItem = static_cast<int>(GetMenuDefaultItem(menu, TRUE, 0));
  // Must run before Measure, which copies the states the handlers set. A context menu shows the
  // states its caller gave.
  if (!master->PopupMode()) RunUpdateHandlers();
  // A placeholder size: Measure sets the real one and Place the position before the window is
  // shown.
  if (!CreateEx(0, kClassName, L"ExtMenuPopup", WS_POPUP, 0, 0, 100, 100, parent, nullptr)) return FALSE;
  hFont = theThemeManager.GetMenuFont();
  hBoldFont = theThemeManager.CreateMenuFont(0, TRUE, FALSE, FALSE);
  // No visual styles: the menu height of the non-client metrics, at least 22.
  NONCLIENTMETRICSW metrics{};
  // The size without the last field is accepted by versions of Windows that do not know the field
  // as well as by newer ones.
  metrics.cbSize = offsetof(NONCLIENTMETRICSW, iPaddedBorderWidth);
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, metrics.cbSize, &metrics, 0);
  nItemHeight = nCheckWidth = nArrowWidth = std::max(22, metrics.iMenuHeight);
  Measure();
  RECT screen_anchor = anchor ? *anchor : RECT{};
  MapWindowPoints(parent, nullptr, reinterpret_cast<POINT*>(&screen_anchor), 2);
  Place(screen_anchor, below, rightAligned, contextMenu);
  ::SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  ::ShowWindow(m_hWnd, SW_SHOWNA);
  ::UpdateWindow(m_hWnd);
  ::SetCapture(m_hWnd);
  SetCursor(LoadCursorW(nullptr, IDC_ARROW));
  return TRUE;
}

void CExtMenuPopup::Measure() {
  const int count = GetMenuItemCount(hMenu);
  pItems.assign(static_cast<size_t>(std::max(count, 0)), ExtMenuItem{});
  int x = nBorderX, y = nBorderY, w = 0, tallest = 0;
  bool accel = false;
  size_t column_start = 0;
  const HDC dc = ::GetDC(m_hWnd);
  const auto finish_column = [&](size_t end) {
    // The items of a column share one width, set when the column ends because the widest text is
    // known then. With a text of 80 and 22 each for check and arrow that is 124 plus gutter and
    // margins, and 10 more if the column has accelerators.
    const int width = w + nCheckWidth + nArrowWidth + nGutterWidth + 2 * nTextMargin + (accel ? 10 : 0);
    for (size_t i = column_start; i < end; ++i) pItems[i].rcItem.right = pItems[i].rcItem.left + width;
    tallest = std::max(tallest, y);
    return width;
  };
  for (int i = 0; i < count; ++i) {
    ExtMenuItem& item = pItems[static_cast<size_t>(i)];
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_CHECKMARKS | MIIM_DATA | MIIM_BITMAP | MIIM_FTYPE;
    GetMenuItemInfoW(hMenu, static_cast<UINT>(i), TRUE, &info);
    item.dwItemData = info.dwItemData;
    item.bSubMenu = info.hSubMenu != nullptr;
    item.hSubMenu = info.hSubMenu;
    // A break on the very first item would close an empty column, so it is ignored.
    if ((info.fType & MFT_MENUBARBREAK) && static_cast<size_t>(i) > column_start) {
      const int width = finish_column(static_cast<size_t>(i));
      if (anColumnX.size() < kMaxColumns) anColumnX.push_back(x + width);
      bHasColumns = TRUE;
      x += width + nBorderX;
      y = nBorderY;
      w = 0;
      accel = false;
      column_start = static_cast<size_t>(i);
    }
    if (info.fType & MFT_SEPARATOR) {
      item.bSeparator = TRUE;
      item.rcItem = RECT{x, y, x, y + nSeparatorHeight};
      y += nSeparatorHeight;
      continue;
    }
    item.bOwnerDraw = (info.fType & MFT_OWNERDRAW) != 0;
    item.hBitmap = info.hbmpItem;
    item.nCommand = item.bSubMenu ? 0 : info.wID;
    // The expander can be chosen even when the menu marks it grey.
    item.bGrayed = (info.fState & MFS_GRAYED) != 0 && info.wID != kMenuExpanderCommand;
    item.bChecked = (info.fState & MFS_CHECKED) != 0;
    item.bRadio = (info.fType & MFT_RADIOCHECK) || info.hbmpChecked || info.hbmpUnchecked;
    wchar_t text[512]{};
    GetMenuStringW(hMenu, static_cast<UINT>(i), text, 512, MF_BYPOSITION);
    const std::wstring whole = text;
    int width = 0;
    if (item.bOwnerDraw && pMaster->GetOwner()) {
      MEASUREITEMSTRUCT measure{ODT_MENU, 0, info.wID, 0, 0, info.dwItemData};
      ::SendMessageW(pMaster->GetOwner(), WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&measure));
      // finish_column adds the check column again, so it is taken off the owner's width: 100
      // reported becomes 78 with a column of 22. The reported height is not used.
      width = static_cast<int>(measure.itemWidth) - nCheckWidth;
    } else if (info.wID == kMenuExpanderCommand) {
      // The expander's text is the key passed to ExpandMenu and is not shown; a glyph takes its
      // place.
      width = 40;
    } else {
      // GetItemFont reads the command and item data, so both must be filled in by now. The text is
      // measured with its accelerator, which leaves room for the two side by side.
      const HGDIOBJ previous = SelectObject(dc, GetItemFont(i));
      SIZE extent{};
      GetTextExtentPoint32W(dc, whole.c_str(), static_cast<int>(whole.size()), &extent);
      SelectObject(dc, previous);
      width = extent.cx;
    }
    item.rcItem = RECT{x, y, x, y + nItemHeight};
    y += nItemHeight;
    item.chMnemonic = MenuMnemonic(whole);
    const size_t tab = whole.find(L'\t');
    item.pszText = whole.substr(0, tab);
    if (tab != std::wstring::npos) {
      item.pszAccel = whole.substr(tab + 1);
      accel = true;
    }
    w = std::max(w, width);
  }
  ::ReleaseDC(m_hWnd, dc);
  // The last column has no break after it to close it.
  const int width = finish_column(pItems.size());
  ::SetWindowPos(m_hWnd, nullptr, 0, 0, x + width + nBorderX, tallest + nBorderY, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CExtMenuPopup::Place(const RECT& a, BOOL below, BOOL rightAligned, BOOL contextMenu) {
  RECT window{};
  ::GetWindowRect(m_hWnd, &window);
  const int w = window.right - window.left, h = window.bottom - window.top;
  const RECT wa = WorkAreaOf(hWndParent);
  RECT p{};
  if (rightAligned) {
    p = RECT{a.right - w, a.top, a.right, a.top + h};
  } else if (below || contextMenu) {
    p = RECT{a.left, a.bottom, a.left + w, a.bottom + h};
    // With a work area ending at 1000, an anchor from 950 to 990 and a width of 200, the right
    // edge would be 1150; the menu is then lined up with the anchor's right edge and starts at
    // 790.
    if (p.right > wa.right) {
      const int left = a.right - w;
      OffsetRect(&p, (contextMenu && left < wa.left ? wa.left : left) - p.left, 0);
    }
    if (p.bottom > wa.bottom) {
      // Flips above the anchor if that fits: anchor top 700 and height 300 give a top of 400.
      // Otherwise the menu slides up until its bottom touches the end of the work area.
      const int top = a.top - h;
      OffsetRect(&p, 0, top < wa.top ? -(p.bottom - wa.bottom) : top - p.top);
    }
  } else {
    p = RECT{a.right, a.top, a.right + w, a.top + h};
    // A sub-menu that does not fit on the right goes to the left of its parent's item, but not
    // past the left end of the work area.
    if (p.right > wa.right) OffsetRect(&p, std::max<LONG>(a.left - w, wa.left) - p.left, 0);
    if (p.bottom > wa.bottom) {
      // Here the bottom edges are lined up instead of the tops, with the same slide if that leaves
      // the work area.
      const int top = a.bottom - h;
      OffsetRect(&p, 0, top < wa.top ? -(p.bottom - wa.bottom) : top - p.top);
    }
  }
  ::SetWindowPos(m_hWnd, nullptr, p.left, p.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---- Painting ----

HFONT CExtMenuPopup::GetItemFont(int index) const {
  const ExtMenuItem& item = pItems[static_cast<size_t>(index)];
  const bool bold = index == nDefaultItem || (item.nCommand >= 1624 && item.nCommand <= 1723 && item.dwItemData);
  return bold && hBoldFont ? hBoldFont : hFont;
}

void CExtMenuPopup::DrawGutter(HDC dc, const RECT& rect) const {
  const ColorScheme& s = *theThemeManager.GetColorScheme(bUseScheme);
  GradientFillH(dc, rect, OffsetColor(s.clrMenu, 9), OffsetColor(s.clrMenu, -9));
  DrawSolidLine(dc, rect.right - 1, rect.top, rect.right - 1, rect.bottom, OffsetColor(s.clrMenu, 18));
}

bool CExtMenuPopup::HasIcon(int index) const {
  const UINT command = pItems[static_cast<size_t>(index)].nCommand;
  return command >= 1924 && command <= 1943;  // the command table gives no icons yet
}

void CExtMenuPopup::DrawItemIcon(HDC dc, int index) const {
  const ExtMenuItem& item = pItems[static_cast<size_t>(index)];
  const RECT& r = item.rcItem;
  // For a check column of 22 the icon starts 3 pixels in, and the 14-pixel swatch below starts 4
  // in.
  const int x = r.left + Half(nCheckWidth - 16), y = r.top + Half(r.bottom - r.top - 16);
  const ColorScheme& s = *theThemeManager.GetColorScheme(bUseScheme);
  if (item.nCommand >= 2925 && item.nCommand <= 3223 && item.dwItemData) {
    theThemeManager.DrawStockIcon(dc, x, y, 162, !item.bGrayed, FALSE, FALSE, 255);
  } else if (item.nCommand >= 1924 && item.nCommand <= 1943) {
    const int sx = r.left + Half(nCheckWidth - 14), sy = r.top + Half(r.bottom - r.top - 14);
    DrawColorSwatch(dc, RECT{sx, sy, sx + 14, sy + 14}, LabelColour(item.nCommand), s.clrMenu, !item.bGrayed,
                    item.nCommand == 1924, FALSE);
  } else if (item.nCommand >= 3324 && item.nCommand <= 3423 && item.dwItemData) {
    const auto image = static_cast<HIMAGE>(item.dwItemData);
    if (!item.bGrayed) {
      DrawStripImageTransparent(dc, image, 0, x, y, 16, 16);
    } else if (const HIMAGE grey = DimmedIcon(image)) {
      DrawStripImageTransparent(dc, grey, 0, x, y, 16, 16);
    }
  }
}

void CExtMenuPopup::DrawItem(HDC target, int index, BOOL hot, BOOL buffered) {
  const ExtMenuItem& item = pItems[static_cast<size_t>(index)];
  const RECT& r = item.rcItem;
  std::unique_ptr<ScopedMemDCBuffer> buffer;
  HDC dc = target;
  // A single item redrawn on the window gets a buffer of its own; Paint passes FALSE because it
  // draws into one already.
  if (buffered) {
    buffer = std::make_unique<ScopedMemDCBuffer>(target, r);
    dc = buffer->dc();
  }
  const ColorScheme& s = *theThemeManager.GetColorScheme(bUseScheme);
  const RECT gutter{r.left, r.top, r.left + nCheckWidth + 1, r.bottom};
  RECT fill = r;
  fill.right -= 1;
  fill.bottom -= 1;
  FillSolidRectInclusive(dc, fill, s.clrMenu);
  if (item.bSeparator) {
    DrawGutter(dc, gutter);
    DrawSolidLine(dc, gutter.right + 1, r.top + 2, r.right, r.top + 2, OffsetColor(s.clrMenu, -18));
    DrawSolidLine(dc, gutter.right + 1, r.top + 3, r.right, r.top + 3, OffsetColor(s.clrMenu, 18));
    return;
  }
  if (item.bOwnerDraw && pMaster->GetOwner()) {
    SetBkMode(dc, TRANSPARENT);
    const HGDIOBJ previous = SelectObject(dc, hFont);
    SetTextColor(dc, hot ? s.clrSelectionText : s.clrMenuText);
    SetBkColor(dc, hot ? s.clrSelection : s.clrMenu);
    DRAWITEMSTRUCT draw{ODT_MENU, 0, item.nCommand, ODA_DRAWENTIRE, 0x20, reinterpret_cast<HWND>(m_hWnd), dc, r,
                        item.dwItemData};
    ::SendMessageW(pMaster->GetOwner(), WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&draw));
    SelectObject(dc, previous);
    return;
  }
  // The hot face spans the whole row, and a gutter drawn after it would cover its left part, so it
  // is one or the other.
  if (hot) {
    theThemeManager.DrawButtonFace(dc, r, 2, bUseScheme);
  } else {
    DrawGutter(dc, gutter);
  }
  const bool shadow = hot && !item.bGrayed && s.bDark;
  const COLORREF text_colour = item.bGrayed ? s.clrGrayText : s.clrMenuText;
  const int glyph = nItemHeight - 2;
  // A checked item with a swatch shows it on a button face, as both would share the space of a
  // tick. An item with a bitmap of its own gets no mark.
  if (item.bChecked && HasIcon(index)) {
    theThemeManager.DrawButtonFace(dc, gutter, 3, bUseScheme);
  } else if (item.bChecked && !item.hBitmap) {
    DrawMarlettGlyph(dc, RECT{r.left + 2, r.top + 2, r.left + nCheckWidth, r.bottom - 2}, item.bRadio ? L'h' : L'a',
                     glyph, text_colour, shadow);
  }
  DrawItemIcon(dc, index);
  // Label and accelerator share this rectangle, the accelerator at its right end; Measure took the
  // width of both together.
  const RECT text{r.left + nTextMargin + nGutterWidth + nCheckWidth, r.top, r.right - nArrowWidth, r.bottom};
  if (item.nCommand == kMenuExpanderCommand) {
    DrawMarlettGlyph(dc, r, L'u', glyph, s.clrMenuText, FALSE);
  } else {
    const UINT format = DT_NOCLIP | DT_SINGLELINE | DT_VCENTER;
    theThemeManager.DrawLabelText(dc, item.pszText.c_str(), text, GetItemFont(index), format, text_colour, shadow);
    if (!item.pszAccel.empty()) {
      theThemeManager.DrawLabelText(dc, item.pszAccel.c_str(), text, GetItemFont(index), format | DT_RIGHT, text_colour,
                                    shadow);
    }
  }
  if (item.bSubMenu) DrawMarlettGlyph(dc, RECT{text.right, r.top, r.right, r.bottom}, L'8', glyph, s.clrMenuText, shadow);
}

void CExtMenuPopup::Paint(HDC target) {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  const ScopedMemDCBuffer buffer(target, client);
  const HDC dc = buffer.dc();
  const ColorScheme& s = *theThemeManager.GetColorScheme(bUseScheme);
  RECT fill{client.left, client.top, client.right - 1, client.bottom - 1};
  FillSolidRectInclusive(dc, fill, s.clrMenu);
  DrawGutter(dc, RECT{client.left, client.top, client.left + nBorderX + nCheckWidth + 1, client.bottom});
  DrawFrameRect(dc, client, PS_SOLID, 1, s.clrShadow);
  for (int x : anColumnX) {
    DrawSolidLine(dc, x + 1, client.top + nBorderY, x + 1, client.bottom - nBorderY, theThemeManager.GetSysColor(COLOR_BTNSHADOW, -1));
    DrawSolidLine(dc, x + 2, client.top + nBorderY, x + 2, client.bottom - nBorderY, theThemeManager.GetSysColor(COLOR_BTNHIGHLIGHT, -1));
  }
  for (int i = 0; i < ItemCount(); ++i) DrawItem(dc, i, i == nHotItem, FALSE);
}

// ---- Highlight, sub-menus, choosing ----

void CExtMenuPopup::SetHotItem(int index) {
  // Past this check the two items concerned are redrawn straight to the window and nothing else
  // is. -1 means no highlight, and the range checks skip it.
  if (index == nHotItem) return;
  const int old = nHotItem;
  nHotItem = index;
  const HDC dc = ::GetDC(m_hWnd);
  if (old >= 0 && old < ItemCount()) DrawItem(dc, old, FALSE, TRUE);
  if (index >= 0 && index < ItemCount()) DrawItem(dc, index, TRUE, TRUE);
  ::ReleaseDC(m_hWnd, dc);
}

void CExtMenuPopup::KillItemTimer() {
  if (nTimerId) ::KillTimer(m_hWnd, nTimerId);
  nTimerId = 0;
}

void CExtMenuPopup::OpenSubMenu(int index) {
  // Closed first, so a failed Create leaves no sub-menu open and the fields cleared.
  CloseSubMenu();
  const ExtMenuItem& item = pItems[static_cast<size_t>(index)];
  if (!item.bSubMenu) return;
  auto child = std::make_unique<CExtMenuPopup>();
  // In client coordinates of this window, which is passed as the parent and from which Create maps
  // to the screen.
  RECT anchor = item.rcItem;
  if (!child->Create(m_hWnd, pMaster, &anchor, item.hSubMenu, FALSE, FALSE, FALSE, TRUE, FALSE)) return;
  pChild = std::move(child);
  bSubMenuOpen = TRUE;
  nOpenSubItem = index;
}

CExtMenuPopup* CExtMenuPopup::OpenSubMenuAt(int index) {
  SetHotItem(index);
  OpenSubMenu(index);
  return pChild.get();
}

void CExtMenuPopup::CloseSubMenu() {
  if (pChild) pChild.reset();
  nOpenSubItem = -1;
  bSubMenuOpen = FALSE;
  // The capture is lost with the child's window. Without taking it back this level would miss
  // moves and presses outside it.
  if (m_hWnd && IsWindow(m_hWnd)) ::SetCapture(m_hWnd);
}

void CExtMenuPopup::ActivateItem(int index) {
  if (index < 0 || index >= ItemCount()) return;
  const ExtMenuItem& item = pItems[static_cast<size_t>(index)];
  if (item.bSubMenu) {
    if (nOpenSubItem != index) {
      KillItemTimer();
      OpenSubMenu(index);
    }
    return;
  }
  const bool choosable = item.nCommand == kMenuExpanderCommand || (!item.bSeparator && item.nCommand && !item.bGrayed);
  // Nothing may follow this call: choosing can close the menu and with it this level and the item.
  if (choosable) pMaster->OnItemChosen(item.nCommand, item.pszText);
}

// ---- Mouse ----

int CExtMenuPopup::ItemAt(POINT client) const {
  for (int i = 0; i < ItemCount(); ++i) {
    if (PtInRect(&pItems[static_cast<size_t>(i)].rcItem, client)) return i;
  }
  return -1;
}

BOOL CExtMenuPopup::ContainsPoint(POINT screen) const {
  RECT window{};
  ::GetWindowRect(m_hWnd, &window);
  return PtInRect(&window, screen) || (pChild && pChild->ContainsPoint(screen));
}

void CExtMenuPopup::OnMouseMove(POINT p) {
  POINT screen = p;
  ::ClientToScreen(m_hWnd, &screen);
  // An open child is asked first, as it may lie over this level.
  if (pChild && pChild->ForwardMouseMove(screen)) return;
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  if (!PtInRect(&client, p)) {
    pMaster->OnMouseOutside(WM_MOUSEMOVE, screen);
    return;
  }
  bMouseInside = TRUE;
  if (p.x == ptLastMouse.x && p.y == ptLastMouse.y) return;
  const bool first = ptLastMouse.x == -1 && ptLastMouse.y == -1;
  ptLastMouse = p;
  if (first) return;  // a pointer that has not moved since the level opened highlights nothing
  const int item = ItemAt(p);
  if (item >= 0 && item != nHotItem) {
    SetHotItem(item);
    KillItemTimer();
    // With a sub-menu open a plain item starts the timer too, so that OnTimer can close the
    // sub-menu.
    if (pItems[static_cast<size_t>(item)].bSubMenu || bSubMenuOpen) {
      nTimerId = ::SetTimer(m_hWnd, kSubMenuTimer, nShowDelay, nullptr);
      nTimerItem = item;
    }
  } else if (item < 0 && !pChild) {
    // With a child open the highlight stays instead, marking the item it came from.
    SetHotItem(-1);
  }
}

BOOL CExtMenuPopup::ForwardMouseMove(POINT screen) {
  POINT p = screen;
  ::ScreenToClient(m_hWnd, &p);
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  // The level under the pointer takes the capture, so the next mouse messages go straight to it.
  if (PtInRect(&client, p)) {
    ::SetCapture(m_hWnd);
    OnMouseMove(p);
    return TRUE;
  }
  // A level the pointer had not been in keeps a highlight set by the keys.
  if (!pChild && bMouseInside) SetHotItem(-1);
  if (pChild) pChild->ForwardMouseMove(screen);
  bMouseInside = FALSE;
  return FALSE;
}

void CExtMenuPopup::OnTimer() {
  POINT cursor{};
  GetCursorPos(&cursor);
  RECT child{};
  if (pChild) ::GetWindowRect(pChild->m_hWnd, &child);
  // On the way into the sub-menu the pointer may have crossed other items; the sub-menu stays open
  // and its own item becomes hot again.
  if (bSubMenuOpen && pChild && PtInRect(&child, cursor)) {
    KillItemTimer();
    SetHotItem(nOpenSubItem);
    return;
  }
  // Opens if the item that started the timer is still hot. The timer is stopped on all three ways
  // out, as SetTimer would go on repeating.
  if (nTimerItem == nHotItem && nTimerItem >= 0 && nTimerItem < ItemCount() &&
      pItems[static_cast<size_t>(nTimerItem)].bSubMenu) {
    KillItemTimer();
    OpenSubMenu(nTimerItem);
    return;
  }
  KillItemTimer();
  CloseSubMenu();
}

void CExtMenuPopup::OnButtonDown(POINT p, UINT message) {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  // The capture brings presses from outside the window here as well. The master may close this
  // level in response, so the method returns at once.
  if (!PtInRect(&client, p)) {
    POINT screen = p;
    ::ClientToScreen(m_hWnd, &screen);
    pMaster->OnMouseOutside(message, screen);
    return;
  }
  // A right press inside the menu is swallowed without a choice.
  if (message != WM_LBUTTONDOWN) return;
  const int item = ItemAt(p);
  if (item >= 0) ActivateItem(item);
}

// ---- Keys ----

int CExtMenuPopup::NextSelectable(int from, int step) const {
  const int count = ItemCount();
  if (count == 0) return -1;
  int index = from;
  for (int tries = 0; tries < count; ++tries) {
    // From -1 with step 1 the first try is item 0; from 0 with step -1 in a menu of four it is (0
    // - 1 + 4) % 4 = 3. Greyed items are not skipped.
    index = (index + step + count) % count;
    if (!pItems[static_cast<size_t>(index)].bSeparator) return index;
  }
  return -1;
}

BOOL CExtMenuPopup::HandleKey(UINT vk) {
  if (pChild && pChild->HandleKey(vk)) return TRUE;
  switch (vk) {
    case VK_RETURN:
      if (nHotItem >= 0) {
        ActivateItem(nHotItem);
        return TRUE;
      }
      break;
    case VK_ESCAPE:
      // One Escape closes one level: the deepest declines and the level above closes it. A top
      // level without a child declines to the master, which closes the menu.
      if (!pChild) return FALSE;
      CloseSubMenu();
      return TRUE;
    case VK_DOWN: SetHotItem(NextSelectable(nHotItem < 0 ? -1 : nHotItem, 1)); return TRUE;
    case VK_UP: SetHotItem(NextSelectable(nHotItem < 0 ? 0 : nHotItem, -1)); return TRUE;
    case VK_RIGHT:
      if (pChild) {
        // Declined when the child has a highlight of its own, so that the key can reach the bar
        // and open the next drop-down.
        if (pChild->HotItem() >= 0) return FALSE;
        pChild->SetHotItem(pChild->NextSelectable(-1, 1));
        return TRUE;
      }
      if (nHotItem >= 0 && pItems[static_cast<size_t>(nHotItem)].bSubMenu) {
        ActivateItem(nHotItem);
        return TRUE;
      }
      return FALSE;
    case VK_LEFT:
      // With three levels open the deepest declines, the second closes it, and the first has
      // nothing left to do. A lone level declines, and a bar then moves to its neighbour.
      if (!pChild || pChild->Child()) return FALSE;
      CloseSubMenu();
      return TRUE;
    default: break;
  }
  // Mnemonics compare with the key code taken as a signed 8-bit value.
  const int key = static_cast<signed char>(static_cast<unsigned char>(vk));
  for (int i = 0; i < ItemCount(); ++i) {
    // 'A' is 65 and can match; a code such as 0xBA becomes -70 and is ruled out by the test for a
    // positive key.
    if (pItems[static_cast<size_t>(i)].chMnemonic == key && key > 0) {
      SetHotItem(i);
      // May destroy this level, so the loop is left without another look at pItems.
      ActivateItem(i);
      break;
    }
  }
  // Keys that match nothing are swallowed as well while a level is open.
  return TRUE;
}

LRESULT CExtMenuPopup::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  const POINT p{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      const HDC dc = ::BeginPaint(m_hWnd, &ps);
      if (dc) Paint(dc);
      ::EndPaint(m_hWnd, &ps);
      return 0;
    }
    // Paint fills the whole client area, so erasing first would just flicker.
    case WM_ERASEBKGND: return 1;
    case WM_MOUSEMOVE: OnMouseMove(p); return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: OnButtonDown(p, message); return 0;
    // Items are chosen on the press, so the release has nothing to do.
    case WM_LBUTTONUP: return 0;
    case WM_TIMER:
      if (wParam == kSubMenuTimer) {
        OnTimer();
        return 0;
      }
      break;
    // A click must not activate the popup, or the owner's window would lose its activation.
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    default: break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
