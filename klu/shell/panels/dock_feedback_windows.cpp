// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/shell/panels/dock_feedback_windows.h"

#include "klu/controls/theme/theme_manager.h"
#include "klu/utils/control_window.h"
#include "klu/utils/gdi_drawing.h"
#include "platform/ui/cursor.h"
#include "platform/ui/messages.h"

namespace {

// Two kinds of translucent popups give feedback during a drag: one follows the pointer, and the
// others mark places to dock. Both are made by CreatePopup, and both change their opacity when the
// pointer comes over a spot or leaves it. A spot's kind, 0 to 5, decides its rectangle around the
// given point, the direction of its gradient and its arrows. None of the windows takes the
// activation when it is moved or shown.
constexpr wchar_t kPopupClass[] = L"KLU_WND_EXTPOPUP";
constexpr DWORD kPopupStyle = WS_POPUP | WS_CLIPCHILDREN;
constexpr COLORREF kHoverColour = RGB(101, 153, 215);
constexpr COLORREF kIdleColour = RGB(210, 210, 210);
constexpr int kArrowHeight = 30;
// Arrows of the symbol font.
constexpr wchar_t kLeftArrow = L'3';
constexpr wchar_t kRightArrow = L'4';
constexpr wchar_t kUpArrow = L'5';
constexpr wchar_t kDownArrow = L'6';

// The style has no WS_VISIBLE, so the window stays hidden until the caller shows it. On failure no
// transparency is set and the object has no window.
BOOL CreatePopup(CWnd* window, CWnd* owner, const wchar_t* name, const RECT& rect, BYTE alpha) {
  if (!window->CreateEx(0, kPopupClass, name, kPopupStyle, rect.left, rect.top, rect.right - rect.left,
                        rect.bottom - rect.top, owner != nullptr ? owner->GetSafeHwnd() : nullptr, nullptr)) {
    return FALSE;
  }
  SetWindowTransparency(window->GetSafeHwnd(), TRUE, alpha);
  return TRUE;
}

}  // namespace

// ---- The drag window ----

BOOL CPanelViewDragWnd::CreateDragWindow(CWnd* bar, const RECT& rect) {
  m_rect = rect;
  m_bOverSpot = FALSE;
  // One object holds one window, so that of an earlier drag has to go before a new one is created.
  if (m_hWnd != nullptr) DestroyWindow();
  return CreatePopup(this, bar, L"PanelViewDragWnd", rect, kAlpha);
}

void CPanelViewDragWnd::MoveTo(int x, int y) {
  // Half the width, rounded to the nearest whole number: 101 gives 51 and 100 gives 50. The
  // pointer is thus at the middle of the window's top edge.
  const int half = static_cast<int>((m_rect.right - m_rect.left) * 0.5 + 0.5);
  ::SetWindowPos(m_hWnd, nullptr, x - half, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CPanelViewDragWnd::SetOverSpot(BOOL over) {
  // Repeated calls with the same state stop here, which spares a repaint for each mouse move.
  if (over == m_bOverSpot) return;
  m_bOverSpot = over;
  SetWindowTransparency(m_hWnd, TRUE, over ? kOverSpotAlpha : kAlpha);
  ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

LRESULT CPanelViewDragWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SETCURSOR) {
    ::SetCursor(::LoadCursorW(nullptr, IDC_SIZEALL));
    // TRUE ends the handling; the default procedure would put the class cursor back.
    return TRUE;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

// ---- The dock spots ----

RECT CDockSpotWnd::SpotRect(POINT point, int kind) {
  const int x = point.x;
  const int y = point.y;
  switch (kind) {
    case 0: return RECT{x, y - 22, x + 30, y + 23};
    case 1: return RECT{x - 17, y - 22, x + 18, y + 23};
    case 2: return RECT{x - 30, y - 22, x, y + 23};
    case 3: return RECT{x - 22, y, x + 23, y + 30};
    case 4: return RECT{x - 22, y - 17, x + 23, y + 18};
    case 5: return RECT{x - 22, y - 30, x + 23, y};
    default: return RECT{x, y, x + 30, y + 30};
  }
}

BOOL CDockSpotWnd::CreateDockSpot(CWnd* bar, POINT point, int kind) {
  // Kind and hover state are set before the window exists, since Paint reads both.
  m_nKind = kind;
  m_bHover = FALSE;
  if (!CreatePopup(this, bar, L"DockSpotDragWnd", SpotRect(point, kind), kAlpha)) return FALSE;
  ::ShowWindow(m_hWnd, SW_SHOWNOACTIVATE);
  return TRUE;
}

void CDockSpotWnd::SetHover(BOOL hover, CWnd* dragWindow) {
  if (hover == m_bHover) return;
  m_bHover = hover;
  SetWindowTransparency(m_hWnd, TRUE, hover ? kHoverAlpha : kAlpha);
  // A hovered spot rises above the drag window, and otherwise goes back directly behind it.
  const HWND after = hover ? HWND_TOP : (dragWindow != nullptr ? dragWindow->GetSafeHwnd() : nullptr);
  ::SetWindowPos(m_hWnd, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CDockSpotWnd::Paint(HDC target) {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  // Lives until the end of Paint, so all drawing below goes to the buffer and the target does not
  // show half-finished stages.
  const ScopedMemDCBuffer buffer(target, client);
  HDC dc = buffer.dc();
  FillSolidRect(dc, client, RGB(255, 255, 255));
  const COLORREF colour = m_bHover ? kHoverColour : kIdleColour;
  const int amount = m_bHover ? 30 : 40;
  const COLORREF light = OffsetColor(colour, amount);
  const COLORREF dark = OffsetColor(colour, -amount);
  // Kinds 3 to 5 are wider than high and shade from top to bottom; the upright kinds 0 to 2 shade
  // from left to right.
  if (m_nKind >= 3) {
    GradientFillV(dc, client, light, dark);
  } else {
    GradientFillH(dc, client, light, dark);
  }
  Draw3DFrame(dc, client, RGB(0, 0, 0), RGB(0, 0, 0));
  // Only the two centre kinds draw in halves: 4 is split into top and bottom, 1 into left and
  // right. A client width of 35 divides into 17 and 18 pixels.
  const RECT half1 = m_nKind == 4 ? RECT{client.left, client.top, client.right, client.bottom / 2}
                                  : RECT{client.left, client.top, client.right / 2, client.bottom};
  const RECT half2 = m_nKind == 4 ? RECT{client.left, client.bottom / 2, client.right, client.bottom}
                                  : RECT{client.right / 2, client.top, client.right, client.bottom};
  // Each arrow points at the spot's anchor point: kind 0 lies to its right and so points left, and
  // kind 3 lies below it and points up. The centre kinds surround the point and draw two arrows
  // that face each other.
  switch (m_nKind) {
    case 0: DrawMarlettGlyph(dc, client, kLeftArrow, kArrowHeight, RGB(0, 0, 0), FALSE); break;
    case 2: DrawMarlettGlyph(dc, client, kRightArrow, kArrowHeight, RGB(0, 0, 0), FALSE); break;
    case 3: DrawMarlettGlyph(dc, client, kUpArrow, kArrowHeight, RGB(0, 0, 0), FALSE); break;
    case 5: DrawMarlettGlyph(dc, client, kDownArrow, kArrowHeight, RGB(0, 0, 0), FALSE); break;
    case 1:
      DrawMarlettGlyph(dc, half1, kRightArrow, kArrowHeight, RGB(0, 0, 0), FALSE);
      DrawMarlettGlyph(dc, half2, kLeftArrow, kArrowHeight, RGB(0, 0, 0), FALSE);
      break;
    case 4:
      DrawMarlettGlyph(dc, half1, kDownArrow, kArrowHeight, RGB(0, 0, 0), FALSE);
      DrawMarlettGlyph(dc, half2, kUpArrow, kArrowHeight, RGB(0, 0, 0), FALSE);
      break;
    default: break;
  }
}

LRESULT CDockSpotWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Painting messages end here and never get to the base class.
  if (PaintControlMessage(m_hWnd, message, wParam, [this](HDC dc) { Paint(dc); })) return 0;
  // Reports the background as erased, because Paint fills the whole client area; a separate erase
  // would flicker.
  if (message == WM_ERASEBKGND) return TRUE;
  return CWnd::WindowProc(message, wParam, lParam);
}
