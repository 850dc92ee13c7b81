// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/themed/theme_check_box.h"

#include "klu/controls/theme/theme_manager.h"
#include "klu/utils/gdi_drawing.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/text.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"

namespace {

constexpr wchar_t kClassName[] = L"KLUThemeCheckBox";
// Pixels between the box and the caption.
constexpr int kCaptionGap = 3;

}  // namespace

CThemeCheckBox::CThemeCheckBox() { RegisterThemedControlClass(kClassName); }

// Destroyed here so that messages sent during destruction still reach this class's WindowProc.
CThemeCheckBox::~CThemeCheckBox() { DestroyWindow(); }

BOOL CThemeCheckBox::Create(CWnd* parent, const CString& caption, const RECT& rect, UINT id) {
  // CreateEx takes a width and height, hence the subtractions. For a child window the menu
  // argument carries the control id.
  return CreateEx(0, kClassName, caption, WS_CHILD, rect.left, rect.top, rect.right - rect.left,
                  rect.bottom - rect.top, parent ? parent->GetSafeHwnd() : nullptr,
                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)));
}

// Sends no WM_COMMAND, unlike a click. Any value is stored, and one outside 0 to 2 makes
// GetPartState return 0.
void CThemeCheckBox::SetCheck(int state) {
  if (state == checkState) return;
  checkState = state;
  Repaint();
}

int CThemeCheckBox::GetPartState() const {
  if (checkState < 0 || checkState > 2) return 0;
  int state = 1;
  if (m_hWnd && !::IsWindowEnabled(m_hWnd)) {
    state = 4;
  } else if (pressed && hot) {
    state = 3;
  } else if (hot) {
    state = 2;
  }
  // Each check state occupies a block of four: checked (1) and hot (2) give 2 + 4 = 6, mixed (2)
  // and disabled (4) give 4 + 8 = 12.
  return state + 4 * checkState;
}

void CThemeCheckBox::Paint(HDC target) {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  ScopedMemDCBuffer buffer(target, client);
  const HDC dc = buffer.dc();
  PaintParentBackground(m_hWnd, dc);
  // The box is a square with the dialog font's height as its side, so it grows with the text.
  const int box = theThemeManager.GetDialogFontHeight();
  // Centres the box vertically, rounding a half pixel down the window: a client area 20 high and a
  // box of 13 give 3.5 + 0.5 = 4.
  const int top = client.top + static_cast<int>((client.bottom - client.top - box) * 0.5 + 0.5);
  theThemeManager.DrawListCheckBox(dc, m_hWnd, RECT{client.left, top, client.left + box, top + box}, GetPartState(),
                                   useScheme);
  const ColorScheme* scheme = theThemeManager.GetColorScheme(useScheme);
  const bool enabled = ::IsWindowEnabled(m_hWnd) != FALSE;
  COLORREF colour = enabled ? scheme->clrButtonText : scheme->clrGrayText;
  if (hot) colour = scheme->bDark ? RGB(255, 255, 255) : scheme->clrButtonText;
  CString text;
  GetWindowText(text);
  RECT caption = client;
  // With a box of 13 the caption starts 16 pixels from the left edge.
  caption.left += box + kCaptionGap;
  theThemeManager.DrawLabelText(dc, text.GetString(), caption,
                                bold ? theThemeManager.GetBoldDialogFont() : theThemeManager.GetDialogFont(),
                                DT_SINGLELINE | DT_VCENTER, colour, FALSE);
}

LRESULT CThemeCheckBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (HandleCommon(message, wParam, lParam, &result)) return result;
  switch (message) {
    case WM_LBUTTONDOWN: PressStart(); return 0;
    case WM_LBUTTONUP:
      // PressEnd decides whether the release counts as a click; otherwise the state stays as it
      // was.
      if (PressEnd()) {
        // Toggled before NotifyClick, so an owner that calls GetCheck while handling the command
        // sees the new state.
        checkState = checkState == 0 ? 1 : 0;
        Repaint();
        NotifyClick();
      }
      return 0;
    default: return CWnd::WindowProc(message, wParam, lParam);
  }
}
