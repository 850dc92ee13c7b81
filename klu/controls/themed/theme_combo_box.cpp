// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/themed/theme_combo_box.h"

#include "klu/controls/theme/theme_manager.h"
#include "klu/controls/themed/control_painting.h"
#include "klu/utils/control_window.h"
#include "klu/utils/gdi_drawing.h"
#include "klu/utils/system_info.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "platform/ui/messages.h"
#include "platform/ui/scroll.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"
#include "platform/ui/visual_styles.h"

namespace {

// The item text of the selection field ends this far before the drop-down button.
constexpr int kFieldTextGap = 2;
// The mode that Paint passes to DrawComboItem for the closed selection field, where the text has
// to stop before the button.
constexpr int kModeField = 3;

}  // namespace

// The structure starts zeroed, so a combo box that leaves the request unanswered yields empty
// rectangles and a null list handle, which SubclassList checks for. The size has to be filled in
// before the message is sent.
COMBOBOXINFO ComboBoxInfoOf(HWND combo) {
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  ::SendMessageW(combo, CB_GETCOMBOBOXINFO, 0, reinterpret_cast<LPARAM>(&info));
  return info;
}

// The list has no item drawing of its own: this and the next two methods pass the work to the
// combo box, and do nothing without an owner.
void CThemeComboListBox::DrawItem(LPDRAWITEMSTRUCT item) {
  if (owner) owner->DrawItem(item);
}

void CThemeComboListBox::MeasureItem(LPMEASUREITEMSTRUCT item) {
  if (owner) owner->MeasureItem(item);
}

void CThemeComboListBox::DeleteItem(LPDELETEITEMSTRUCT item) {
  if (owner) owner->DeleteItem(item);
}

LRESULT CThemeComboListBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // WM_NCPAINT is answered completely here, so the system's own border is not drawn over the
  // themed one.
  if (message != WM_NCPAINT) return CListBox::WindowProc(message, wParam, lParam);
  PaintNonClientArea(m_hWnd, [](HDC dc, RECT& window) {
    FillSolidRectInclusive(dc, window, theThemeManager.GetSysColor(COLOR_BTNSHADOW, -1));
  });
  return 0;
}

BOOL CThemeComboListBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (!owner || !IsControlColorMessage(message)) return CListBox::OnChildNotify(message, wParam, lParam, pResult);
  // The brush still belongs to the combo box, which reuses it; the list must not delete it.
  if (pResult) *pResult = reinterpret_cast<LRESULT>(owner->ControlColour(reinterpret_cast<HDC>(wParam)));
  return TRUE;
}

// Destroying the window normally releases the list through WM_DESTROY, and the second ReleaseList
// then finds nothing to do. The brush goes last, as the windows may use it until they are gone.
CThemeComboBox::~CThemeComboBox() {
  DestroyWindow();
  ReleaseList();
  if (brush) DeleteObject(brush);
}

// Counts as dropped while the button is held down or while the list is open.
bool CThemeComboBox::Dropped() const {
  const COMBOBOXINFO info = ComboBoxInfoOf(m_hWnd);
  return (info.stateButton & STATE_SYSTEM_PRESSED) != 0 || GetDroppedState();
}

// Disabled outranks dropped, and dropped outranks hover.
int CThemeComboBox::GetFrameState() const {
  if (!::IsWindowEnabled(m_hWnd)) return 4;
  if (Dropped()) return 3;
  return hover ? 2 : 1;
}

int CThemeComboBox::GetButtonState() const {
  if (!::IsWindowEnabled(m_hWnd)) return 4;
  // The system's own look on a newer desktop draws the button of a plain frame flat.
  const bool flat = theThemeManager.GetScheme(useScheme) == 0 && IsAppThemed() && IsVistaOrLater() && frameFlag == 0;
  // A flat button stays in state 1 even when hot or dropped; only the disabled state above still
  // applies to it.
  if (!flat && Dropped()) return 3;
  return !flat && buttonHot ? 2 : 1;
}

void CThemeComboBox::Paint(HDC target) {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  ScopedMemDCBuffer buffer(target, client);
  const HDC dc = buffer.dc();
  const COMBOBOXINFO info = ComboBoxInfoOf(m_hWnd);
  theThemeManager.DrawComboFrame(dc, m_hWnd, client, GetFrameState(), frameFlag, useScheme);
  theThemeManager.DrawComboDropButton(dc, m_hWnd, info.rcButton, GetButtonState(), useScheme);
  // Drawn last, over the frame. With no selection the index is -1 and the field stays empty.
  DrawComboItem(dc, &info.rcItem, GetCurSel(), FALSE, 0, kModeField);
}

void CThemeComboBox::DrawComboItem(HDC dc, const RECT* rect, int index, BOOL /*selected*/, int /*extra*/, int mode) {
  if (index == -1) return;
  CString text;
  GetLBText(index, text);
  const int scheme = theThemeManager.GetScheme(useScheme);
  const int colour = !::IsWindowEnabled(m_hWnd) ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT;
  RECT area = *rect;
  ::OffsetRect(&area, 1, 1);
  // Replaces the right edge altogether, so the one-pixel shift above affects only the other three
  // sides. A button starting at x = 80 ends the text at 78.
  if (mode == kModeField) area.right = ComboBoxInfoOf(m_hWnd).rcButton.left - kFieldTextGap;
  DrawTextInColour(dc, text.GetString(), area, theThemeManager.GetDialogFont(), DT_SINGLELINE | DT_VCENTER,
                   theThemeManager.GetSysColor(colour, scheme));
}

void CThemeComboBox::Repaint() {
  // RDW_UPDATENOW paints before the call returns, so a state change shows at once instead of
  // waiting for the next WM_PAINT.
  if (m_hWnd) ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

// Repaints only when the pointer enters the control or crosses the button's edge, so other moves
// cause no redraw.
void CThemeComboBox::TrackMove(POINT point) {
  const RECT button = ComboBoxInfoOf(m_hWnd).rcButton;
  const int onButton = ::PtInRect(&button, point) ? 1 : 0;
  const bool changed = onButton != buttonHot;
  buttonHot = onButton;
  if (!hover) {
    // A leave request is good for one WM_MOUSELEAVE. That message clears hover, and so the next
    // move comes through here and asks again.
    TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, m_hWnd, HOVER_DEFAULT};
    ::TrackMouseEvent(&track);
    hover = 1;
    Repaint();
  } else if (changed) {
    Repaint();
  }
}

// Sets the text colours on the DC and returns a brush that this object keeps. Callers must not
// delete it.
HBRUSH CThemeComboBox::ControlColour(HDC dc) {
  const int scheme = theThemeManager.GetScheme(useScheme);
  const COLORREF background = theThemeManager.GetSysColor(COLOR_WINDOW, scheme);
  // The brush is rebuilt only when the window colour differs from the one it was made with, as
  // after a change of scheme.
  if (!brush || background != brushColour) {
    if (brush) DeleteObject(brush);
    brush = CreateSolidBrush(background);
    brushColour = background;
  }
  SetBkColor(dc, background);
  SetTextColor(dc, theThemeManager.GetSysColor(::IsWindowEnabled(m_hWnd) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT, scheme));
  return brush;
}

// Does nothing if the list is already subclassed or keepList is set, so keepList has to be set
// before the window is created to have an effect.
void CThemeComboBox::SubclassList() {
  if (list || keepList) return;
  const COMBOBOXINFO info = ComboBoxInfoOf(m_hWnd);
  if (!info.hwndList) return;
  list = CreateListBox();
  // Set before subclassing, so that the first message to arrive already finds its owner.
  list->owner = this;
  list->SubclassWindow(info.hwndList);
}

void CThemeComboBox::ReleaseList() {
  if (!list) return;
  // The window procedure has to be given back before the object is deleted, or the list window
  // would go on calling into freed memory.
  if (list->m_hWnd) list->UnsubclassWindow();
  delete list;
  list = nullptr;
}

BOOL CThemeComboBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (IsControlColorMessage(message)) {
    if (pResult) *pResult = reinterpret_cast<LRESULT>(ControlColour(reinterpret_cast<HDC>(wParam)));
    return TRUE;
  }
  return CExtComboBox::OnChildNotify(message, wParam, lParam, pResult);
}

BOOL CThemeComboBox::PreTranslateMessage(MSG* msg) {
  // Return never reaches the combo box: it moves the focus to focusWindow, if there is one, and is
  // consumed either way.
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) {
    if (focusWindow) ::SetFocus(focusWindow);
    return TRUE;
  }
  return CExtComboBox::PreTranslateMessage(msg);
}

LRESULT CThemeComboBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (PaintControlMessage(m_hWnd, message, wParam, [this](HDC dc) { Paint(dc); })) return 0;
  switch (message) {
    case WM_CREATE: {
      // The base class runs first, because the drop-down list has to exist before it can be
      // subclassed. A result of -1 means creation failed.
      const LRESULT result = CExtComboBox::WindowProc(message, wParam, lParam);
      if (result != -1) SubclassList();
      return result;
    }
    // Releases the list while its window can still be unsubclassed, then lets the base class
    // handle the message too.
    case WM_DESTROY: ReleaseList(); break;
    // Reports the background as erased, which avoids flicker, since Paint covers the client area
    // from its buffer.
    case WM_ERASEBKGND: return 1;
    // The casts to short keep the sign: a low word of 0xFFFF is x = -1, not 65535.
    case WM_MOUSEMOVE: TrackMove(POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))}); break;
    case WM_MOUSELEAVE:
      hover = 0;
      buttonHot = 0;
      Repaint();
      return 0;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX: return reinterpret_cast<LRESULT>(ControlColour(reinterpret_cast<HDC>(wParam)));
    case CB_SETCURSEL:
    case WM_ENABLE: {
      // The base class applies the new selection or enabled state first, as Paint reads both back
      // from the window.
      const LRESULT result = CExtComboBox::WindowProc(message, wParam, lParam);
      Repaint();
      return result;
    }
    default: break;
  }
  return CExtComboBox::WindowProc(message, wParam, lParam);
}
