// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/panels/panel_list.h"

#include <algorithm>

#include "klu/controls/menus/ext_menu.h"
#include "klu/controls/panels/panel_container.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/utils/control_window.h"
#include "klu/utils/gdi_drawing.h"
#include "platform/gdi/text.h"
#include "platform/ui/menu.h"
#include "platform/ui/styles.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"

namespace {

constexpr wchar_t kClassName[] = L"KDA_WND_EXTPANELCTRL";
// Pixels per line step, used for the bar's arrows and for each wheel message.
constexpr int kLineStep = 45;
constexpr int kCheckSize = 14;
constexpr int kIconSize = 16;
constexpr unsigned kOptionsIcon = 238;

// The square of the header's check box or options icon, centred on the header's height.
RECT HeaderSquare(const RECT& header, int left, int size) {
  const int top = header.top + (header.bottom - header.top - size) / 2;
  return RECT{header.left + left, top, header.left + left + size, top + size};
}

}  // namespace

CExtPanelCtrl::CExtPanelCtrl() {
  RegisterControlClass(kClassName, CS_BYTEALIGNWINDOW | CS_HREDRAW | CS_VREDRAW);
  // Header and body rects leave this strip free on the right even when there is nothing to scroll.
  nScrollWidth = GetSystemMetrics(SM_CXVSCROLL);
}

// With a window, WM_NCDESTROY has already emptied the list by the time DestroyPanels runs here;
// the second call frees the containers of a list that never had a window.
CExtPanelCtrl::~CExtPanelCtrl() {
  DestroyWindow();
  DestroyPanels();
}

BOOL CExtPanelCtrl::Create(CWnd* parent, const RECT& rect, UINT id) {
  pNotifyWnd = parent;
  if (!CreateEx(WS_EX_LEFT, kClassName, L"ExtPanelCtrl", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_TABSTOP,
                rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr,
                reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)))) {
    return FALSE;
  }
  // The bar takes the scheme setting at this point, so bUseScheme has to be set before Create.
  wndScrollBar.useScheme = bUseScheme;
  return wndScrollBar.Create(this, BarRect(), 0, TRUE);
}

RECT CExtPanelCtrl::BarRect() const {
  RECT client{};
  if (m_hWnd) GetClientRect(&client);
  return RECT{client.right - nScrollWidth, client.top + rcMargin.top, client.right, client.bottom - rcMargin.bottom};
}

// Stores a copy of the entry, whose expanded and visible flags give way to the container's. From
// then on the flags exist twice, and the click and menu handlers change both together. Nothing is
// laid out here; the new panel gets its place at the next LayoutPanels.
void CExtPanelCtrl::AddPanel(const PanelEntry& entry) {
  auto added = std::make_unique<PanelEntry>(entry);
  if (added->pContainer) {
    added->bExpanded = added->pContainer->bExpanded;
    added->bVisible = added->pContainer->bVisible;
  }
  panels.push_back(std::move(added));
}

PanelEntry* CExtPanelCtrl::GetPanel(int panel) const {
  return panel >= 0 && panel < GetPanelCount() ? panels[static_cast<size_t>(panel)].get() : nullptr;
}

// Shown means that the panel passes the group filter and is not hidden by the menu; a collapsed
// panel still counts, as its header remains. An index out of range gives FALSE.
BOOL CExtPanelCtrl::IsPanelShown(int panel) const {
  const PanelEntry* entry = GetPanel(panel);
  return entry && PassesFilter(*entry) && entry->bVisible;
}

// The index is not checked, so callers pass a valid one. A collapsed panel or one without a
// container adds 0.
int CExtPanelCtrl::BodyHeight(int panel) const {
  const PanelEntry& entry = *panels[static_cast<size_t>(panel)];
  return entry.bExpanded && entry.pContainer ? entry.pContainer->nHeight : 0;
}

// Sums the shown panels above this one. With 25 pixel headers, no top margin, an expanded panel of
// 100 and a collapsed one above, the top is 125 + 25 = 150, or 105 when scrolled by 45. It can be
// negative for a panel scrolled out of view.
bool CExtPanelCtrl::PanelTop(int panel, int* top) const {
  if (!IsPanelShown(panel)) return false;
  const int header = bShowHeaders ? nHeaderHeight : 0;
  int y = rcMargin.top - nScrollPos;
  for (int i = 0; i < panel; ++i) {
    if (IsPanelShown(i)) y += header + BodyHeight(i);
  }
  *top = y;
  return true;
}

RECT CExtPanelCtrl::GetHeaderRect(int panel) const {
  int top = 0;
  if (!PanelTop(panel, &top)) return RECT{};
  RECT client{};
  GetClientRect(&client);
  const int header = bShowHeaders ? nHeaderHeight : 0;
  return RECT{client.left + rcMargin.left, client.top + top, client.right - nScrollWidth - rcMargin.right,
              client.top + top + header};
}

RECT CExtPanelCtrl::GetBodyRect(int panel) const {
  RECT rect = GetHeaderRect(panel);
  // With headers switched off the header rect has no height and counts as empty although the panel
  // is shown, so emptiness alone cannot decide.
  if (IsRectEmpty(&rect) && !IsPanelShown(panel)) return RECT{};
  rect.top = rect.bottom;
  const PanelEntry& entry = *panels[static_cast<size_t>(panel)];
  // The full height is given even for a collapsed panel; LayoutPanels checks bExpanded before it
  // uses the rect.
  rect.bottom = rect.top + (entry.pContainer ? entry.pContainer->nHeight : 0);
  return rect;
}

int CExtPanelCtrl::GetTotalHeight() const {
  const int header = bShowHeaders ? nHeaderHeight : 0;
  int total = 0;
  for (int i = 0; i < GetPanelCount(); ++i) {
    if (IsPanelShown(i)) total += header + BodyHeight(i);
  }
  return total;
}

void CExtPanelCtrl::UpdateScrollBar() {
  if (!m_hWnd) return;
  const RECT bar = BarRect();
  wndScrollBar.MoveWindow(bar.left, bar.top, bar.right - bar.left, bar.bottom - bar.top, TRUE);
  RECT client{};
  GetClientRect(&client);
  const int total = GetTotalHeight();
  const int page = client.bottom - client.top;
  // One empty row stays below the last panel when scrolled to the end.
  nScrollPos = page >= total + 1 ? 0 : std::clamp(nScrollPos, 0, total + 1 - page);
  SCROLLINFO info{};
  info.cbSize = sizeof(info);
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  info.nMin = 0;
  // The range 0 to total holds total + 1 rows, which matches the clamp above: for a total of 500
  // and a page of 300 the last position is 201.
  info.nMax = total;
  info.nPage = static_cast<UINT>(page);
  info.nPos = nScrollPos;
  wndScrollBar.SetBarInfo(&info, TRUE);
}

void CExtPanelCtrl::LayoutPanels() {
  // This comes first because it may pull nScrollPos back after the column has shrunk, and the body
  // rects below are computed from nScrollPos.
  UpdateScrollBar();
  for (int i = 0; i < GetPanelCount(); ++i) {
    const PanelEntry& entry = *panels[static_cast<size_t>(i)];
    if (!entry.pContainer || !entry.pContainer->m_hWnd) continue;
    if (IsPanelShown(i) && entry.bExpanded) {
      const RECT body = GetBodyRect(i);
      entry.pContainer->SetWindowPos(nullptr, body.left, body.top, body.right - body.left, body.bottom - body.top,
                                     SWP_NOACTIVATE | SWP_NOZORDER | SWP_SHOWWINDOW);
    } else {
      entry.pContainer->ShowWindow(SW_HIDE);
    }
  }
}

void CExtPanelCtrl::DrawBackground(HDC dc) {
  RECT client{};
  GetClientRect(&client);
  FillSolidRect(dc, RECT{client.left, client.top, client.right + 1, client.bottom + 1},
                theThemeManager.GetColorScheme(bUseScheme)->clrWindow);
}

void CExtPanelCtrl::DrawItem(HDC dc, int panel) {
  if (!IsPanelShown(panel)) return;
  const PanelEntry& entry = *panels[static_cast<size_t>(panel)];
  const CExtPanelContainer* container = entry.pContainer;
  const RECT r = GetHeaderRect(panel);
  const ColorScheme& s = *theThemeManager.GetColorScheme(bUseScheme);
  // An unchecked panel has its caption, glyph and icon drawn dimmed; one without a container
  // counts as checked.
  const BOOL checked = !container || container->bChecked;
  const COLORREF colour = checked ? s.clrWindowText : s.clrGrayText;
  const int height = r.bottom - r.top;
  DrawGlossyGradient(dc, r, s.clrShadow);
  const RECT glyph{r.right - height + 6, r.top + 6, r.right - 6, r.bottom - 6};
  DrawMarlettGlyph(dc, glyph, entry.bExpanded ? L'u' : L'3', glyph.bottom - glyph.top, colour, s.bDark);
  const HFONT font = theThemeManager.CreateDialogFont(-14, FALSE, FALSE, FALSE);
  theThemeManager.DrawLabelText(
      dc, entry.strCaption.GetString(), RECT{r.left + 5, r.top, r.right - nHeaderHeight, r.bottom}, font,
      DT_HIDEPREFIX | DT_END_ELLIPSIS | DT_SINGLELINE | DT_VCENTER | DT_RIGHT, colour, s.bDark);
  if (font) DeleteObject(font);
  if (container && container->bHasCheck) {
    theThemeManager.DrawPanelCheckBox(dc, m_hWnd, HeaderSquare(r, 6, kCheckSize), checked ? 5 : 1, bUseScheme);
  }
  if (container && container->bHasOptions) {
    const RECT icon = HeaderSquare(r, 26, kIconSize);
    theThemeManager.DrawStockIcon(dc, icon.left, icon.top, kOptionsIcon, checked, FALSE, FALSE, s.bDark ? 170 : 255);
  }
  DrawSolidLine(dc, r.left, r.bottom - 1, r.right, r.bottom - 1, s.clrShadow);
  DrawSolidLine(dc, r.right - 1, r.top, r.right - 1, r.bottom, s.clrShadow);
  DrawSolidLine(dc, r.left, r.top, r.left, r.bottom, s.clrShadow);
}

void CExtPanelCtrl::Paint(HDC target) {
  RECT client{};
  GetClientRect(&client);
  ScopedMemDCBuffer buffer(target, client);
  DrawBackground(buffer.dc());
  if (!bShowHeaders) return;
  for (int i = 0; i < GetPanelCount(); ++i) DrawItem(buffer.dc(), i);
}

void CExtPanelCtrl::RedrawHeader(int panel) {
  if (!m_hWnd || !IsPanelShown(panel)) return;
  const RECT header = GetHeaderRect(panel);
  const HDC dc = ::GetDC(m_hWnd);
  {
    // The inner scope ends the buffer's life before the DC it draws to is released.
    ScopedMemDCBuffer buffer(dc, header);
    DrawItem(buffer.dc(), panel);
  }
  ::ReleaseDC(m_hWnd, dc);
}

void CExtPanelCtrl::RepaintAll() {
  ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

void CExtPanelCtrl::OnLeftButton(POINT point) {
  for (int i = 0; i < GetPanelCount(); ++i) {
    PanelEntry& entry = *panels[static_cast<size_t>(i)];
    CExtPanelContainer* container = entry.pContainer;
    if (!IsPanelShown(i) || !container) continue;
    const RECT r = GetHeaderRect(i);
    const RECT check = HeaderSquare(r, 6, kCheckSize);
    const RECT options = HeaderSquare(r, 26, kIconSize);
    // The check box and the icon lie inside the header, so they are tested before the header as a
    // whole; otherwise a click on them would collapse the panel.
    if (container->bHasCheck && PtInRect(&check, point)) {
      container->bChecked = !container->bChecked;
      RedrawHeader(i);
      container->OnCheckChanged(container->bChecked);
    } else if (container->bHasOptions && PtInRect(&options, point)) {
      container->OnOptions();
    } else if (PtInRect(&r, point)) {
      entry.bExpanded = !entry.bExpanded;
      container->bExpanded = entry.bExpanded;
      LayoutPanels();
      RepaintAll();
      // The layout has just changed, so the loop must not go on to test the same point against
      // headers that may have moved.
      return;
    }
  }
}

HMENU CExtPanelCtrl::BuildPanelMenu() const {
  const HMENU menu = CreatePopupMenu();
  if (!menu) return nullptr;
  for (int i = 0; i < GetPanelCount(); ++i) {
    const PanelEntry& entry = *panels[static_cast<size_t>(i)];
    if (!PassesFilter(entry)) continue;
    // The command comes from the panel's index in the whole list, not its place in the menu, so
    // panel 3 is 103 even when the filter leaves out panels before it.
    AppendMenuW(menu, MF_STRING | (IsPanelShown(i) ? MF_CHECKED : MF_UNCHECKED), kFirstPanelCommand + i,
                entry.strCaption.GetString());
  }
  return menu;
}

void CExtPanelCtrl::OnPanelMenuCommand(UINT command) {
  PanelEntry* entry =
      command >= kFirstPanelCommand ? GetPanel(static_cast<int>(command - kFirstPanelCommand)) : nullptr;
  if (!entry) return;
  entry->bVisible = !entry->bVisible;
  if (entry->pContainer) entry->pContainer->bVisible = entry->bVisible;
  LayoutPanels();
  RepaintAll();
}

void CExtPanelCtrl::OnRightButton(POINT point) {
  const HMENU menu = BuildPanelMenu();
  if (!menu) return;
  ClientToScreen(&point);
  const UINT command = ExtTrackPopupMenu(menu, TPM_RETURNCMD, point.x, point.y, 0, m_hWnd, nullptr, bUseScheme);
  DestroyMenu(menu);
  OnPanelMenuCommand(command);
}

void CExtPanelCtrl::Scroll(int code, int thumb) {
  RECT client{};
  GetClientRect(&client);
  // The extra row is the one UpdateScrollBar allows for, so both stop at the same last position.
  const int total = GetTotalHeight() + 1;
  const int page = client.bottom - client.top;
  int position = 0;
  switch (code) {
    case SB_LINEUP: position = nScrollPos - kLineStep; break;
    case SB_LINEDOWN: position = nScrollPos + kLineStep; break;
    case SB_PAGEUP: position = nScrollPos - page; break;
    case SB_PAGEDOWN: position = nScrollPos + page; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: position = thumb; break;
    default: break;
  }
  // A column shorter than the window stays at 0.
  position = std::max(0, std::min(std::max(0, position), total - page));
  if (position == nScrollPos) return;
  // The area reaches far above and below the client so that containers outside the view move too,
  // since only child windows touching it are scrolled. Its right edge leaves out the scroll bar,
  // which has to stay in place.
  const RECT area{client.left + rcMargin.left, client.top - total, client.right - rcMargin.right - nScrollWidth,
                  client.bottom + total};
  // Scrolling down gives a negative delta, which moves the content up: from 0 to 45 it is -45.
  const int delta = nScrollPos - position;
  nScrollPos = position;
  ScrollWindowEx(m_hWnd, 0, delta, &area, nullptr, nullptr, nullptr, SW_SCROLLCHILDREN | SW_INVALIDATE | SW_ERASE);
  ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  SCROLLINFO info{};
  info.cbSize = sizeof(info);
  info.fMask = SIF_POS;
  info.nPos = nScrollPos;
  wndScrollBar.SetBarInfo(&info, TRUE);
}

// The container that holds the focus first tries to move it among its own items. Failing that, the
// other expanded panels are asked in turn, round the ends of the list. If the focus is in none of
// the containers, nothing moves.
void CExtPanelCtrl::MoveFocus(BOOL backward) {
  const HWND focus = ::GetFocus();
  const int count = GetPanelCount();
  int current = -1;
  for (int i = 0; i < count && current < 0; ++i) {
    const CExtPanelContainer* container = panels[static_cast<size_t>(i)]->pContainer;
    if (container && container->FindItemByWnd(focus) >= 0) current = i;
  }
  if (current < 0) return;
  if (panels[static_cast<size_t>(current)]->pContainer->FocusNextItem(focus, backward)) return;
  // Running up to count brings the search back to the starting panel, so with a single panel Tab
  // can wrap within it.
  for (int n = 1; n <= count; ++n) {
    // The remainder of a negative number is negative in C++, hence the added count: going back
    // from panel 0 of 4 gives -1, then 3.
    const int i = ((current + (backward ? -n : n)) % count + count) % count;
    const PanelEntry& entry = *panels[static_cast<size_t>(i)];
    if (!IsPanelShown(i) || !entry.bExpanded || !entry.pContainer) continue;
    if (entry.pContainer->FocusNextItem(nullptr, backward)) return;
  }
}

BOOL CExtPanelCtrl::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_TAB) {
    MoveFocus(GetKeyState(VK_SHIFT) < 0);
    // Tab is consumed here even if no item took the focus.
    return TRUE;
  }
  return CWnd::PreTranslateMessage(msg);
}

void CExtPanelCtrl::DestroyPanels() {
  // The entries hold plain pointers, so the containers are deleted by hand; clearing the vector
  // makes a repeated call harmless.
  for (auto& entry : panels) delete entry->pContainer;
  panels.clear();
}

LRESULT CExtPanelCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (PaintControlMessage(m_hWnd, message, wParam, [this](HDC dc) { Paint(dc); })) return 0;
  switch (message) {
    case WM_ERASEBKGND: return TRUE;
    case WM_NCCALCSIZE: {
      // For either value of wParam the data at lParam begins with the window's proposed rect, so
      // one cast serves both.
      auto* rect = reinterpret_cast<RECT*>(lParam);
      rect->left += rcNcMargin.left;
      rect->top += rcNcMargin.top;
      rect->right -= rcNcMargin.right;
      rect->bottom -= rcNcMargin.bottom;
      break;
    }
    case WM_SIZE: {
      // The base class handles the new size before the panels are fitted to it.
      const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
      LayoutPanels();
      return result;
    }
    case WM_LBUTTONDOWN:
      // The casts through short keep the sign of coordinates left of or above the client area.
      if (bShowHeaders) OnLeftButton(POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
      break;
    case WM_RBUTTONDOWN:
      if (bShowHeaders) OnRightButton(POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
      break;
    case WM_MOUSEWHEEL:
      if (wndScrollBar.m_hWnd && wndScrollBar.IsScrollable()) {
        // Each wheel message moves one line step whatever its delta, and takes the same path as
        // the bar's own messages.
        SendMessage(WM_VSCROLL, static_cast<short>(HIWORD(wParam)) <= 0 ? SB_LINEDOWN : SB_LINEUP);
      }
      return TRUE;
    case WM_VSCROLL:
      // SB_ENDSCROLL must be kept out, because Scroll treats a code it does not know as position 0
      // and the column would jump to the top.
      if (LOWORD(wParam) != SB_ENDSCROLL) Scroll(LOWORD(wParam), static_cast<int>(HIWORD(wParam)));
      break;
    case WM_NCDESTROY: {
      // The containers' windows went with the list's own; their objects follow.
      const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
      DestroyPanels();
      return result;
    }
    default: break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
