// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/themed/theme_scrollbar_install.h"

#include <memory>
#include <unordered_map>

#include "klu/controls/theme/theme_manager.h"
#include "klu/controls/themed/theme_scrollbar.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/region.h"
#include "platform/ui/edit.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

// One per window with installed bars.
struct ThemeScrollBarPair {
  WNDPROC oldProc = nullptr;
  int kind = kThemeScrollOther;
  HWND target = nullptr;
  RECT targetRect{};  // the target's window rectangle moved to the origin
  int targetVisible = 0;
  CThemeScrollBar horizontal;
  CThemeScrollBar vertical;

  HRESULT Update();
  void PaintCorner() const;
};

// One per parent of windows with installed bars.
struct ThemeScrollParentHook {
  WNDPROC oldProc = nullptr;
  int references = 0;
};

std::unordered_map<HWND, std::unique_ptr<ThemeScrollBarPair>>& Pairs() {
  static std::unordered_map<HWND, std::unique_ptr<ThemeScrollBarPair>> pairs;
  return pairs;
}

std::unordered_map<HWND, ThemeScrollParentHook>& Parents() {
  static std::unordered_map<HWND, ThemeScrollParentHook> parents;
  return parents;
}

ThemeScrollBarPair* FindPair(HWND window) {
  const auto found = Pairs().find(window);
  return found == Pairs().end() ? nullptr : found->second.get();
}

RECT WindowRectAtOrigin(HWND window) {
  RECT r{};
  ::GetWindowRect(window, &r);
  ::OffsetRect(&r, -r.left, -r.top);
  return r;
}

bool BarShown(const CThemeScrollBar& bar) { return bar.m_hWnd && ::IsWindowVisible(bar.m_hWnd); }

int KindOfClass(HWND window) {
  wchar_t name[64] = {};
  ::GetClassNameW(window, name, 64);
  if (kp::EqualsNoCase(name, L"Edit")) return kThemeScrollEdit;
  if (kp::EqualsNoCase(name, L"SysTreeView32")) return kThemeScrollTree;
  return kThemeScrollOther;
}

// Whether the message may have changed the target's scroll information or layout.
bool ChangesBars(const ThemeScrollBarPair& pair, UINT message, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
    case WM_ENABLE:
    case WM_SHOWWINDOW:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
      return true;
    case WM_SETTEXT:
      return pair.kind == kThemeScrollEdit;
    case WM_WINDOWPOSCHANGED: {
      const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
      // A moved window takes its bars along (its size and region stay).
      return !(pos->flags & SWP_NOMOVE) || (pair.kind == kThemeScrollHidesByPos && (pos->flags & SWP_HIDEWINDOW));
    }
    default:
      return false;
  }
}

LRESULT TargetHook(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  ThemeScrollBarPair* pair = FindPair(window);
  if (!pair) return ::DefWindowProcW(window, message, wParam, lParam);
  if (message == WM_NCPAINT) {
    const RECT now = WindowRectAtOrigin(window);
    if (!::EqualRect(&now, &pair->targetRect) || (::IsWindowVisible(window) != FALSE) != (pair->targetVisible != 0)) {
      pair->Update();
    }
  }
  const LRESULT result = ::CallWindowProcW(pair->oldProc, window, message, wParam, lParam);
  pair = FindPair(window);  // the call may have uninstalled the bars
  if (!pair) return result;
  if (message == WM_NCPAINT) {
    pair->PaintCorner();
  } else if (message == WM_DESTROY) {
    UninstallThemeScrollBars(window);
  } else if (ChangesBars(*pair, message, lParam)) {
    pair->Update();
  }
  return result;
}

LRESULT ParentHook(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const auto found = Parents().find(window);
  if (found == Parents().end()) return ::DefWindowProcW(window, message, wParam, lParam);
  const WNDPROC old = found->second.oldProc;
  if (message == WM_COMMAND && (HIWORD(wParam) == EN_HSCROLL || HIWORD(wParam) == EN_VSCROLL)) {
    ThemeScrollBarPair* pair = FindPair(reinterpret_cast<HWND>(lParam));
    if (pair && pair->kind == kThemeScrollEdit) pair->Update();
  }
  return ::CallWindowProcW(old, window, message, wParam, lParam);
}

// Counts one more installed child of the parent, subclassing it on the first.
void HookParent(HWND parent) {
  ThemeScrollParentHook& hook = Parents()[parent];
  if (hook.references++ > 0) return;
  hook.oldProc = reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(parent, GWLP_WNDPROC));
  if (parent != ::GetDesktopWindow()) {
    ::SetWindowLongPtrW(parent, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ParentHook));
  }
}

void UnhookParent(HWND parent) {
  const auto found = Parents().find(parent);
  if (found == Parents().end() || --found->second.references > 0) return;
  if (parent != ::GetDesktopWindow() && ::IsWindow(parent)) {
    ::SetWindowLongPtrW(parent, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(found->second.oldProc));
  }
  Parents().erase(found);
}

bool IsHooked(HWND window) {
  const auto proc = reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(window, GWLP_WNDPROC));
  return proc == &TargetHook || proc == &ParentHook;
}

HRESULT ThemeScrollBarPair::Update() {
  if (!target) return E_UNEXPECTED;
  horizontal.SyncWithTarget();
  vertical.SyncWithTarget();
  targetRect = WindowRectAtOrigin(target);
  targetVisible = ::IsWindowVisible(target);
  if (!horizontal.layoutChanged && !vertical.layoutChanged) return S_OK;
  const bool shown[] = {BarShown(horizontal), BarShown(vertical)};
  if (shown[0] || shown[1]) {
    const HRGN region = CreateRectRgnIndirect(&targetRect);
    for (const CThemeScrollBar* bar : {&horizontal, &vertical}) {
      if (!BarShown(*bar)) continue;
      const HRGN cut = CreateRectRgnIndirect(&bar->targetRect);
      CombineRgn(region, region, cut, RGN_DIFF);
      DeleteObject(cut);
    }
    ::SetWindowRgn(target, region, TRUE);
    if (shown[1]) ::RedrawWindow(vertical.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  } else {
    ::SetWindowRgn(target, nullptr, TRUE);
  }
  horizontal.layoutChanged = 0;
  vertical.layoutChanged = 0;
  return S_OK;
}

// The corner between two shown bars, in the window colour of the bars' scheme.
void ThemeScrollBarPair::PaintCorner() const {
  if (!BarShown(horizontal) || !BarShown(vertical)) return;
  const RECT corner{vertical.targetRect.left, horizontal.targetRect.top, vertical.targetRect.right,
                    horizontal.targetRect.bottom};
  const HDC dc = ::GetWindowDC(target);
  if (!dc) return;
  const HBRUSH brush =
      CreateSolidBrush(theThemeManager.GetSysColor(COLOR_WINDOW, theThemeManager.GetScheme(horizontal.useScheme)));
  FillRect(dc, &corner, brush);
  DeleteObject(brush);
  ::ReleaseDC(target, dc);
}

void AttachBar(CThemeScrollBar& bar, ThemeScrollBarPair& pair, int vertical) {
  bar.vertical = vertical;
  bar.target = pair.target;
  bar.synchronise = pair.kind == kThemeScrollTree ? 1 : 0;
  bar.SyncWithTarget();
}

}  // namespace

HRESULT CThemeScrollbarBase::SyncWithTarget() {
  if (!target) return E_UNEXPECTED;
  if (!m_hWnd && !CreateBar()) return E_FAIL;
  const LONG style = ::GetWindowLongW(target, GWL_STYLE);
  if (::IsWindowVisible(target) && (style & (vertical ? WS_VSCROLL : WS_HSCROLL))) {
    const bool child = (::GetWindowLongW(m_hWnd, GWL_STYLE) & WS_CHILD) != 0;
    UINT flags = SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOOWNERZORDER | (child ? SWP_NOZORDER : 0);
    if (!::IsWindowVisible(m_hWnd)) {
      flags |= SWP_SHOWWINDOW;
      layoutChanged = 1;
    }
    SCROLLBARINFO own{};
    own.cbSize = sizeof own;
    if (::GetScrollBarInfo(target, vertical ? OBJID_VSCROLL : OBJID_HSCROLL, &own) &&
        !(own.rgstate[0] & STATE_SYSTEM_OFFSCREEN)) {
      RECT window{};
      ::GetWindowRect(target, &window);
      RECT relative = own.rcScrollBar;
      ::OffsetRect(&relative, -window.left, -window.top);
      if (!::EqualRect(&relative, &targetRect)) {
        targetRect = relative;
        layoutChanged = 1;
      }
      RECT placed = own.rcScrollBar;
      if (child) ::MapWindowPoints(nullptr, ::GetParent(m_hWnd), reinterpret_cast<POINT*>(&placed), 2);
      if (placed.left != barRect.left || placed.top != barRect.top) flags &= ~SWP_NOMOVE;
      if (placed.right - placed.left != barRect.right - barRect.left ||
          placed.bottom - placed.top != barRect.bottom - barRect.top) {
        flags &= ~SWP_NOSIZE;
      }
      barRect = placed;
    }
    // A bar of a pop-up stays in its target's band: over a topmost list it is topmost too.
    const bool topmost = (::GetWindowLongW(target, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
    ::SetWindowPos(m_hWnd, !child && topmost ? HWND_TOPMOST : HWND_TOP, barRect.left, barRect.top,
                   barRect.right - barRect.left, barRect.bottom - barRect.top, flags);
    SCROLLINFO real{};
    real.cbSize = sizeof real;
    real.fMask = SIF_ALL;
    const SCROLLINFO& s = scrollInfo;
    if (::GetScrollInfo(target, vertical ? SB_VERT : SB_HORZ, &real) &&
        (real.nMin != s.nMin || real.nMax != s.nMax || real.nPage != s.nPage || real.nPos != s.nPos)) {
      SetBarInfo(&real, TRUE);
    }
  } else if (::IsWindowVisible(m_hWnd)) {
    ::ShowWindow(m_hWnd, SW_HIDE);
    layoutChanged = 1;
  }
  if (layoutChanged && ::IsWindowVisible(m_hWnd)) ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_UPDATENOW);
  return S_OK;
}

HRESULT InstallThemeScrollBars(HWND window, int kind) {
  if (!::IsWindow(window) || FindPair(window) || IsHooked(window)) return E_INVALIDARG;
  const HWND parent = ::GetAncestor(window, GA_PARENT);
  auto pair = std::make_unique<ThemeScrollBarPair>();
  pair->oldProc = reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(window, GWLP_WNDPROC));
  pair->kind = kind == 0 ? KindOfClass(window) : kind;
  pair->target = window;
  ThemeScrollBarPair& installed = *pair;
  Pairs().emplace(window, std::move(pair));
  ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TargetHook));
  HookParent(parent);
  AttachBar(installed.horizontal, installed, 0);
  AttachBar(installed.vertical, installed, 1);
  installed.Update();
  return S_OK;
}

HRESULT InstallThemeScrollBars(CWnd* window, int kind) {
  return InstallThemeScrollBars(window ? window->m_hWnd : nullptr, kind);
}

void UninstallThemeScrollBars(HWND window) {
  auto node = Pairs().extract(window);
  if (!node) return;
  ThemeScrollBarPair& pair = *node.mapped();
  ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(pair.oldProc));
  for (CThemeScrollBar* bar : {&pair.horizontal, &pair.vertical}) {
    if (bar->m_hWnd) bar->DestroyWindow();
    bar->target = nullptr;
  }
  ::SetWindowRgn(window, nullptr, TRUE);
  node.mapped().reset();
  UnhookParent(::GetAncestor(window, GA_PARENT));
}

void ThemeRefreshScrollBars(HWND window) {
  if (ThemeScrollBarPair* pair = FindPair(window)) pair->Update();
}

void ThemeRefreshScrollBars(CWnd* window) {
  if (window) ThemeRefreshScrollBars(window->m_hWnd);
}

BOOL ThemeShowScrollBar(HWND window, int bar, BOOL show) {
  const BOOL result = ::ShowScrollBar(window, bar, show);
  ThemeRefreshScrollBars(window);
  return result;
}

BOOL ThemeEnableScrollBar(HWND window, UINT which, UINT arrows) {
  const BOOL result = ::EnableScrollBar(window, which, arrows);
  ThemeRefreshScrollBars(window);
  return result;
}

int ThemeSetScrollInfo(HWND window, int bar, const SCROLLINFO* info, BOOL redraw) {
  const int result = ::SetScrollInfo(window, bar, info, redraw);
  ThemeRefreshScrollBars(window);
  return result;
}

int ThemeSetScrollPos(HWND window, int bar, int pos, BOOL redraw) {
  const int result = ::SetScrollPos(window, bar, pos, redraw);
  ThemeRefreshScrollBars(window);
  return result;
}

BOOL ThemeGetScrollInfo(HWND window, int bar, SCROLLINFO* info) {
  const ThemeScrollBarPair* pair = FindPair(window);
  if (!pair) return ::GetScrollInfo(window, bar, info);
  if (!info) return FALSE;
  if (bar == SB_HORZ) return pair->horizontal.GetBarInfo(info, info->fMask);
  if (bar == SB_VERT) return pair->vertical.GetBarInfo(info, info->fMask);
  return FALSE;
}
