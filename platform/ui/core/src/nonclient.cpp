// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/core/src/nonclient.h"

#include <algorithm>

#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/region.h"
#include "platform/gdi/text.h"
#include "platform/ui/core/src/api_guard.h"
#include "platform/ui/core/src/scrollbar_nc.h"
#include "platform/ui/core/src/window.h"
#include "platform/ui/sysmetrics.h"

namespace kp::ui {
namespace {

// The widths of the frame around the client area, left/top/right/bottom.
RECT FrameInsets(DWORD style, DWORD ex_style, bool menu) {
  RECT r{0, 0, 0, 0};
  AdjustWindowRectEx(&r, style, menu, ex_style);
  return RECT{-r.left, -r.top, r.right, r.bottom};
}

bool HasScrollBars(DWORD style) { return (style & (WS_HSCROLL | WS_VSCROLL)) != 0; }

struct NcState {
  DWORD style = 0;
  DWORD ex_style = 0;
  bool active = false;
  RECT window{};  // screen
  RECT client{};  // screen
};

NcState ReadState(HWND hwnd) {
  NcState state;
  const WindowGuard lock(WindowLock());
  const Window* window = FindWindowLocked(hwnd);
  if (!window) return state;
  state.style = window->style;
  state.ex_style = window->ex_style;
  state.active = window->nc_active;
  const POINT origin = WindowOrigin(*window);
  state.window = OffsetCopy(window->window_rect, origin.x - window->window_rect.left, origin.y - window->window_rect.top);
  const POINT client = ClientOrigin(*window);
  state.client = OffsetCopy(window->client_rect, client.x - window->client_rect.left, client.y - window->client_rect.top);
  return state;
}

bool HasCaption(DWORD style) { return (style & WS_CAPTION) == WS_CAPTION; }

// Where the resize border answers: the corners take as much as a caption is high.
LRESULT SizingHit(const RECT& window, POINT pt, LONG border) {
  const LONG corner = GetSystemMetrics(SM_CYCAPTION);
  const bool left = pt.x < window.left + border;
  const bool right = pt.x >= window.right - border;
  const bool top = pt.y < window.top + border;
  const bool bottom = pt.y >= window.bottom - border;
  const bool near_left = pt.x < window.left + corner;
  const bool near_right = pt.x >= window.right - corner;
  const bool near_top = pt.y < window.top + corner;
  const bool near_bottom = pt.y >= window.bottom - corner;
  if (top) return near_left ? HTTOPLEFT : (near_right ? HTTOPRIGHT : HTTOP);
  if (bottom) return near_left ? HTBOTTOMLEFT : (near_right ? HTBOTTOMRIGHT : HTBOTTOM);
  if (left) return near_top ? HTTOPLEFT : (near_bottom ? HTBOTTOMLEFT : HTLEFT);
  if (right) return near_top ? HTTOPRIGHT : (near_bottom ? HTBOTTOMRIGHT : HTRIGHT);
  return HTNOWHERE;
}

LONG OuterBorder(DWORD style, DWORD ex_style) {
  if (style & WS_THICKFRAME) return GetSystemMetrics(SM_CXFRAME);
  if ((style & WS_DLGFRAME) || (ex_style & WS_EX_DLGMODALFRAME)) return GetSystemMetrics(SM_CXDLGFRAME);
  return (style & WS_BORDER) ? GetSystemMetrics(SM_CXBORDER) : 0;
}

RECT CaptionRect(const RECT& window, DWORD style, DWORD ex_style) {
  const LONG border = OuterBorder(style, ex_style);
  const LONG height = GetSystemMetrics((ex_style & WS_EX_TOOLWINDOW) ? SM_CYSMCAPTION : SM_CYCAPTION);
  return RECT{window.left + border, window.top + border, window.right - border, window.top + border + height};
}

void DrawCaption(HWND hwnd, HDC hdc, const NcState& state, const RECT& caption) {
  FillRect(hdc, &caption, GetSysColorBrush(state.active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
  wchar_t text[256] = {};
  GetWindowTextW(hwnd, text, static_cast<int>(std::size(text)));
  const HGDIOBJ old_font = SelectObject(hdc, GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(hdc, TRANSPARENT);
  SetTextColor(hdc, GetSysColor(state.active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
  RECT text_rect = caption;
  text_rect.left += GetSystemMetrics(SM_CXEDGE);
  DrawTextW(hdc, text, -1, &text_rect, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
  SelectObject(hdc, old_font);
}

// The frame in window coordinates: outer border, caption, then the client edge.
void DrawFrame(HWND hwnd, HDC hdc, const NcState& state) {
  RECT rect{0, 0, RectWidth(state.window), RectHeight(state.window)};
  const LONG border = OuterBorder(state.style, state.ex_style);
  if ((state.style & (WS_THICKFRAME | WS_DLGFRAME)) || (state.ex_style & WS_EX_DLGMODALFRAME)) {
    DrawEdge(hdc, &rect, EDGE_RAISED, BF_RECT | BF_ADJUST);
    for (LONG i = 2; i < border; ++i) {
      FrameRect(hdc, &rect, GetSysColorBrush(COLOR_BTNFACE));
      InflateRect(&rect, -1, -1);
    }
  } else if (state.style & WS_BORDER) {
    FrameRect(hdc, &rect, GetSysColorBrush(COLOR_WINDOWFRAME));
  }
  if (HasCaption(state.style)) {
    const RECT caption = OffsetCopy(CaptionRect(state.window, state.style, state.ex_style), -state.window.left,
                                    -state.window.top);
    DrawCaption(hwnd, hdc, state, caption);
  }
  if (state.ex_style & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE)) {
    const RECT insets = FrameInsets(state.style & ~(WS_HSCROLL | WS_VSCROLL), state.ex_style, false);
    const LONG edge = (state.ex_style & WS_EX_CLIENTEDGE) ? GetSystemMetrics(SM_CXEDGE) : GetSystemMetrics(SM_CXBORDER);
    RECT edge_rect{insets.left - edge, insets.top - edge, RectWidth(state.window) - insets.right + edge,
                   RectHeight(state.window) - insets.bottom + edge};
    DrawEdge(hdc, &edge_rect, (state.ex_style & WS_EX_CLIENTEDGE) ? EDGE_SUNKEN : BDR_SUNKENOUTER, BF_RECT);
  }
}

}  // namespace

LRESULT DefaultNcCalcSize(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  if (!lParam) return 0;
  RECT* const rect = wParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0] : reinterpret_cast<RECT*>(lParam);
  DWORD style = 0;
  DWORD ex_style = 0;
  {
    const WindowGuard lock(WindowLock());
    const Window* window = FindWindowLocked(hwnd);
    if (!window) return 0;
    style = window->style;
    ex_style = window->ex_style;
  }
  const RECT insets = FrameInsets(style & ~(WS_HSCROLL | WS_VSCROLL), ex_style, false);
  rect->left += insets.left;
  rect->top += insets.top;
  rect->right = std::max(rect->left, rect->right - insets.right);
  rect->bottom = std::max(rect->top, rect->bottom - insets.bottom);
  LRESULT ignored = 0;
  if (HasScrollBars(style)) HandleScrollBarNonClient(hwnd, WM_NCCALCSIZE, wParam, lParam, &ignored);
  return 0;
}

LRESULT DefaultNcHitTest(HWND hwnd, POINT pt) {
  const NcState state = ReadState(hwnd);
  if (!PtInRect(&state.window, pt)) return HTNOWHERE;
  if (PtInRect(&state.client, pt)) return HTCLIENT;
  if (state.style & WS_THICKFRAME) {
    const LRESULT sizing = SizingHit(state.window, pt, GetSystemMetrics(SM_CXFRAME));
    if (sizing != HTNOWHERE) return sizing;
  }
  if (HasCaption(state.style)) {
    const RECT caption = CaptionRect(state.window, state.style, state.ex_style);
    if (PtInRect(&caption, pt)) return HTCAPTION;
  }
  return HTBORDER;
}

void DefaultNcPaint(HWND hwnd) {
  const NcState state = ReadState(hwnd);
  if (!(state.style & WS_VISIBLE)) return;
  // Most controls have no frame: with the client area the whole window there is nothing to
  // paint, and a window DC is not made for it.
  if (EqualRect(&state.window, &state.client) && !HasScrollBars(state.style)) return;
  const HDC hdc = GetWindowDC(hwnd);
  if (!hdc) return;
  // The client area is not the frame's to paint.
  const RECT client = OffsetCopy(state.client, -state.window.left, -state.window.top);
  ExcludeClipRect(hdc, client.left, client.top, client.right, client.bottom);
  DrawFrame(hwnd, hdc, state);
  ReleaseDC(hwnd, hdc);
  LRESULT ignored = 0;
  if (HasScrollBars(state.style)) HandleScrollBarNonClient(hwnd, WM_NCPAINT, 1, 0, &ignored);
}

}  // namespace kp::ui

BOOL AdjustWindowRectEx(LPRECT lpRect, DWORD dwStyle, BOOL bMenu, DWORD dwExStyle) {
  if (!lpRect) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const LONG border = kp::ui::OuterBorder(dwStyle, dwExStyle);
  InflateRect(lpRect, border, border);
  if (kp::ui::HasCaption(dwStyle)) {
    lpRect->top -= GetSystemMetrics((dwExStyle & WS_EX_TOOLWINDOW) ? SM_CYSMCAPTION : SM_CYCAPTION);
  }
  if (bMenu) lpRect->top -= GetSystemMetrics(SM_CYMENU);
  if (dwExStyle & WS_EX_CLIENTEDGE) InflateRect(lpRect, GetSystemMetrics(SM_CXEDGE), GetSystemMetrics(SM_CYEDGE));
  if (dwExStyle & WS_EX_STATICEDGE) InflateRect(lpRect, GetSystemMetrics(SM_CXBORDER), GetSystemMetrics(SM_CYBORDER));
  return TRUE;
}

BOOL AdjustWindowRect(LPRECT lpRect, DWORD dwStyle, BOOL bMenu) { return AdjustWindowRectEx(lpRect, dwStyle, bMenu, 0); }
