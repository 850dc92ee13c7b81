// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/color_buttons.h"

#include <cstdio>
#include <cwchar>
#include <string>

#include "klu/utils/language_cursor.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/editor/color_picker.h"
#include "klu/utils/gdi_drawing.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/cursor.h"
#include "platform/ui/user.h"

namespace {

constexpr UINT kTipText = 31563, kIndexedTipText = 31562;
constexpr UINT kPickerCursor = 20247;
constexpr UINT kTipDelayMs = 500;

}  // namespace

CString ColorTipText(COLORREF colour, int index) {
  CString pattern;
  if (!pattern.LoadStringW(AfxGetResourceHandle(), index == -1 ? kTipText : kIndexedTipText)) return CString();
  wchar_t text[160]{};
  const unsigned rgb = (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour);
  if (index == -1) {
    std::swprintf(text, 160, pattern.GetString(), GetRValue(colour), GetGValue(colour), GetBValue(colour), rgb);
  } else {
    std::swprintf(text, 160, pattern.GetString(), index, GetRValue(colour), GetGValue(colour), GetBValue(colour), rgb);
  }
  return text;
}

// ---- CButtonColor ----

CButtonColor::CButtonColor() : color(GetSysColor(COLOR_BTNFACE)) {}

void CButtonColor::SetColor(COLORREF colour) {
  color = colour;
  if (tooltip.m_hWnd && showToolTip) {
    tooltip.UpdateTipText(ColorTipText(color, -1).GetString(), this);
    tooltip.Activate(TRUE);
  }
  if (m_hWnd) {
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    ::UpdateWindow(m_hWnd);
  }
}

void CButtonColor::PreSubclassWindow() {
  CButton::PreSubclassWindow();
  if (tooltip.Create(this, TTS_ALWAYSTIP)) {
    tooltip.AddTool(this, ColorTipText(color, index).GetString());
    tooltip.SetDelayTime(kTipDelayMs);
    if (showToolTip) tooltip.Activate(TRUE);
  }
  pickerCursor = LoadLanguageCursor(kPickerCursor, IDC_CROSS);
}

BOOL CButtonColor::PreTranslateMessage(MSG* message) {
  const BOOL handled = CButton::PreTranslateMessage(message);
  if (showToolTip && tooltip.m_hWnd && message->message >= WM_MOUSEFIRST && message->message <= WM_MOUSELAST) {
    tooltip.RelayEvent(message);
    tooltip.Activate(TRUE);
  }
  return handled;
}

void CButtonColor::DrawItem(LPDRAWITEMSTRUCT draw) {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  ScopedMemDCBuffer buffer(draw->hDC, client);
  const HDC dc = buffer.dc();
  const int state = (draw->itemState & ODS_DISABLED) ? 4 : (draw->itemState & ODS_SELECTED) ? 3 : hot ? 2 : 1;
  // A push button's face in the state (the highlight face of menus and tool bars would show a
  // disabled button as a dark block), the colour over its content unless disabled.
  theThemeManager.DrawPushButton(dc, m_hWnd, client, state, FALSE, themed);
  RECT content = theThemeManager.GetButtonContentRect(dc, m_hWnd, client, state, themed);
  if (state != 4) FillSolidRectInclusive(dc, content, color);
  if (draw->itemState & ODS_FOCUS) CThemeManager::DrawFocusRect(dc, content);
}

LRESULT CButtonColor::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_LBUTTONDOWN: {
      if (interactive) CButton::WindowProc(message, wParam, lParam);
      COLORREF chosen = color;
      if (openPicker && PickColor(m_hWnd, &chosen)) SetColor(chosen);
      if (const HWND parent = ::GetParent(m_hWnd)) {
        ::SendMessageW(parent, WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(m_hWnd), BN_CLICKED), 0);
      }
      return 0;
    }
    case WM_SETCURSOR:
      if (interactive) ::SetCursor(pickerCursor);
      return TRUE;
    case WM_ERASEBKGND: return TRUE;
    default: break;
  }
  return CButton::WindowProc(message, wParam, lParam);
}

void DDX_ButtonColor(CDataExchange* pDX, CButtonColor& button, int& value) {
  if (!button.m_hWnd) return;
  if (pDX->m_bSaveAndValidate) {
    value = static_cast<int>(button.GetColor());
  } else {
    button.SetColor(static_cast<COLORREF>(value));
  }
}

// ---- CColorGradCtrl ----

void CColorGradCtrl::SetColors(COLORREF start, COLORREF end) {
  startColor = start;
  endColor = end;
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CColorGradCtrl::SetChannel(int channel) {
  COLORREF end;
  switch (channel & ~0x10) {
    case 0: end = RGB(255, 255, 255); break;
    case 1: end = RGB(255, 0, 0); break;
    case 2: end = RGB(0, 255, 0); break;
    case 4: end = RGB(0, 0, 255); break;
    default: return;
  }
  SetColors(RGB(0, 0, 0), end);
}

void CColorGradCtrl::DrawItem(LPDRAWITEMSTRUCT draw) {
  if (!(draw->itemAction & ODA_DRAWENTIRE)) return;
  const RECT& r = draw->rcItem;
  const int w = r.right - r.left;
  if (w <= 0) return;
  double red = GetRValue(startColor), green = GetGValue(startColor), blue = GetBValue(startColor);
  const double dr = (GetRValue(endColor) - red) / w, dg = (GetGValue(endColor) - green) / w,
               db = (GetBValue(endColor) - blue) / w;
  for (int x = 0; x < w; ++x) {
    const HPEN pen = CreatePen(PS_SOLID, 1, RGB(static_cast<int>(red), static_cast<int>(green), static_cast<int>(blue)));
    const HGDIOBJ old = SelectObject(draw->hDC, pen);
    MoveToEx(draw->hDC, x, r.top, nullptr);
    LineTo(draw->hDC, x, r.bottom + 1);
    SelectObject(draw->hDC, old);
    DeleteObject(pen);
    red += dr;
    green += dg;
    blue += db;
  }
}

// ---- CColorHexEdit ----

void CColorHexEdit::SetColor(COLORREF colour) {
  wchar_t text[8];
  std::swprintf(text, 8, L"#%02X%02X%02X", GetRValue(colour), GetGValue(colour), GetBValue(colour));
  ::SetWindowTextW(m_hWnd, text);
}

COLORREF CColorHexEdit::GetColor() const {
  CString text;
  GetWindowText(text);
  std::wstring digits;
  for (const wchar_t* c = text.GetString(); *c; ++c) {
    if (*c != L'#') digits += *c;
  }
  unsigned r = 0, g = 0, b = 0;
  std::swscanf(digits.c_str(), L"%02X%02X%02X", &r, &g, &b);
  return RGB(r & 0xFF, g & 0xFF, b & 0xFF);
}
