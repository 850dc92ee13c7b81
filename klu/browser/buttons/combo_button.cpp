// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/buttons/combo_button.h"

#include "klu/controls/theme/theme_manager.h"
#include "klu/utils/gdi_drawing.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"

// Splits one button into an icon part, whose presses go to the base class and become ordinary
// clicks, and an arrow part, whose presses are handled here and run the drop-down callback.
// ArrowLeft is the border that both drawing and hit testing use. The hot look is switched on by a
// mouse move and off by a timer that polls the cursor. That timer is stopped while an arrow press
// has the callback open and is started again afterwards.
IMPLEMENT_DYNAMIC(CComboButton, CButton)

namespace {

constexpr UINT_PTR kHoverTimer = 1;
constexpr UINT kHoverMs = 50;
// The arrow part starts this far after the icon.
constexpr int kArrowGap = 7;
// A press that closed the menu is swallowed from this far right of the left edge on.
constexpr int kClosingPressLeft = 23;
constexpr int kArrowGlyph = 12;

}  // namespace

CComboButton::CComboButton(UINT commandId, COLORREF mask) : command(commandId), maskColour(mask) {}

CComboButton::~CComboButton() {
  if (timer && m_hWnd && ::IsWindow(m_hWnd)) ::KillTimer(m_hWnd, kHoverTimer);
}

// The size also moves the border between the parts: 16 + 7 = 23 for small icons, 24 + 7 = 31 for
// large ones. No repaint is asked for here.
void CComboButton::SetLargeIcons(BOOL large) {
  largeIcons = large;
  iconSize = large ? 24 : 16;
}

void CComboButton::SetDropDownCallback(ThemeButtonDropDown callback, void* context) {
  dropDown = callback;
  dropDownContext = context;
}

void CComboButton::SetChecked(BOOL on) {
  // An unchanged state returns early, so repeated updates do not repaint the button.
  if (on == checked) return;
  checked = on;
  if (m_hWnd) Redraw();
}

int CComboButton::ArrowLeft() const { return iconSize + kArrowGap; }

int CComboButton::IconState(UINT itemState) const {
  if (itemState & ODS_DISABLED) return kButtonDisabled;
  if (checked || (itemState & ODS_SELECTED)) return kButtonPressed;
  return hot ? kButtonHot : kButtonNormal;
}

// ODS_SELECTED is left out because it belongs to a press on the icon. An open drop-down in turn
// presses the arrow part and not the icon.
int CComboButton::ArrowState(UINT itemState) const {
  if (itemState & ODS_DISABLED) return kButtonDisabled;
  if (checked || arrowPressed || callbackRunning) return kButtonPressed;
  return hot ? kButtonHot : kButtonNormal;
}

void CComboButton::DrawItem(LPDRAWITEMSTRUCT item) {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  ScopedMemDCBuffer buffer(item->hDC, client);
  const HDC dc = buffer.dc();
  const RECT iconPart{client.left, client.top, client.left + ArrowLeft(), client.bottom};
  const RECT arrowPart{iconPart.right, client.top, client.right, client.bottom};
  const HWND parent = ::GetParent(m_hWnd);
  const HWND grandParent = parent ? ::GetParent(parent) : nullptr;
  const ColorScheme& scheme = *theThemeManager.GetColorScheme(useThemeColours);
  // Without a grandparent window there is no background to borrow, and the plain face colour is
  // used.
  if (drawParentBackground && grandParent) {
    DrawParentBackground(m_hWnd, grandParent, dc);
  } else {
    FillSolidRect(dc, RECT{client.left, client.top, client.right + 1, client.bottom + 1}, scheme.clrFace);
  }
  const int iconState = IconState(item->itemState), arrowState = ArrowState(item->itemState);
  // At rest the button has no face of its own; the background, the arrow glyph and the icon are
  // all that show.
  if (hot || checked) {
    theThemeManager.DrawToolbarButtonPart(dc, iconPart, 1, iconState, useThemeColours);
    if (arrowState != kButtonNormal)
      theThemeManager.DrawToolbarButtonPart(dc, arrowPart, 2, arrowState, useThemeColours);
  }
  const bool disabled = (item->itemState & ODS_DISABLED) != 0;
  DrawMarlettGlyph(dc, arrowPart, L'u', kArrowGlyph, disabled ? scheme.clrGrayText : scheme.clrMenuText,
                   hot && scheme.bDark);
  // The centre is rounded half up. For the large icon the part is 31 wide: 15.5 + 0.5 gives 16,
  // less 12 puts the icon at x = 4.
  const int width = iconPart.right - iconPart.left, height = iconPart.bottom - iconPart.top;
  theThemeManager.DrawCommandIcon(dc, iconPart.left + static_cast<int>(width * 0.5 + 0.5) - iconSize / 2,
                                  iconPart.top + static_cast<int>(height * 0.5 + 0.5) - iconSize / 2, command,
                                  !disabled, largeIcons, TRUE);
}

void CComboButton::Redraw() { ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE); }

void CComboButton::StartHoverTimer() { timer = ::SetTimer(m_hWnd, kHoverTimer, kHoverMs, nullptr); }

void CComboButton::RunDropDown() {
  if (!dropDown) return;
  callbackRunning = 1;
  Redraw();
  // The callback may destroy the window, so its handle is kept for the check that follows.
  const HWND self = m_hWnd;
  const int chosen = dropDown(self, dropDownContext);
  callbackRunning = 0;
  if (!::IsWindow(self)) return;
  bool removed = false;
  if (!chosen) {
    RECT zone{};
    ::GetWindowRect(self, &zone);
    // The offset does not depend on the icon size: with large icons a closing press at x = 23 is
    // swallowed although the arrow part starts at 31.
    zone.left += kClosingPressLeft;
    removed = SwallowClosingPress(self, zone);
  }
  arrowPressed = 0;
  // A swallowed press means that the pointer is on the button, so it stays hot. The timer started
  // below takes the look away once the pointer has left.
  hot = removed ? 1 : 0;
  Redraw();
  StartHoverTimer();
}

void CComboButton::Press(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  *result = 0;
  // The callback can run its own message loop, which may deliver further presses; they must not
  // start a second run.
  if (callbackRunning) return;
  const int x = static_cast<short>(LOWORD(lParam));
  // The base class does not see a press on the arrow, so its release does not count as a click.
  // With small icons x = 22 is still the icon and x = 23 the arrow.
  if (x >= ArrowLeft()) {
    // The timer would go on firing in the callback's message loop and end the hot look, and with
    // it the pressed face, while the menu is open.
    arrowPressed = 1;
    ::KillTimer(m_hWnd, kHoverTimer);
    timer = 0;
    Redraw();
    RunDropDown();
    return;
  }
  // A double click is handed on as a plain press, so that two quick presses give two clicks.
  iconPressed = 1;
  *result = CButton::WindowProc(message == WM_LBUTTONDBLCLK ? WM_LBUTTONDOWN : message, wParam, lParam);
}

LRESULT CComboButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_MOUSEMOVE: {
      RECT client{};
      ::GetClientRect(m_hWnd, &client);
      const POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      // While a press holds the mouse capture, moves arrive from outside the client area too;
      // these must not make the button hot.
      if (::PtInRect(&client, point) && !hot) {
        hot = 1;
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
        StartHoverTimer();
      }
      break;
    }
    case WM_TIMER: {
      if (wParam != kHoverTimer) break;
      POINT cursor{};
      ::GetCursorPos(&cursor);
      RECT window{};
      ::GetWindowRect(m_hWnd, &window);
      // Both the cursor and the rectangle are in screen coordinates. The timer keeps running until
      // the pointer is found outside.
      if (!::PtInRect(&window, cursor)) {
        hot = 0;
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
        ::KillTimer(m_hWnd, kHoverTimer);
        timer = 0;
      }
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      LRESULT result = 0;
      Press(message, wParam, lParam, &result);
      return result;
    }
    case WM_LBUTTONUP: {
      iconPressed = arrowPressed = 0;
      Redraw();
      // The base class sends the click notification in this call; the focus is moved after the
      // command was handled.
      const LRESULT result = CButton::WindowProc(message, wParam, lParam);
      if (focusWindow) ::SetFocus(focusWindow);
      return result;
    }
    case WM_CONTEXTMENU: RunDropDown(); return 0;
    // The parent gets the release in its own client coordinates. As the default handling is
    // skipped, a right click does not turn into WM_CONTEXTMENU here.
    case WM_RBUTTONUP: {
      POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      const HWND parent = ::GetParent(m_hWnd);
      ::MapWindowPoints(m_hWnd, parent, &point, 1);
      ::SendMessageW(parent, WM_RBUTTONUP, 0, MAKELPARAM(point.x, point.y));
      return 0;
    }
    // DrawItem fills the whole client area through a buffer, so erasing first would just flicker.
    case WM_ERASEBKGND: return TRUE;
    case WM_KLU_NCMETRICSCHANGED: ::InvalidateRect(m_hWnd, nullptr, TRUE); return 0;
    default: break;
  }
  return CButton::WindowProc(message, wParam, lParam);
}
