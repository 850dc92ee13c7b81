// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/themed/theme_edit.h"

#include "klu/controls/theme/theme_manager.h"
#include "klu/controls/themed/control_painting.h"
#include "klu/utils/gdi_drawing.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "platform/ui/messages.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"

namespace {

constexpr int kOwnFrame = 2;

}  // namespace

CThemeEdit::~CThemeEdit() {
  DestroyWindow();
  DeleteBrushes();
}

void CThemeEdit::SetFaceBackground(BOOL on) {
  faceBackground = on;
  DeleteBrushes();
}

void CThemeEdit::DeleteBrushes() {
  if (background) DeleteObject(background);
  if (disabled) DeleteObject(disabled);
  background = disabled = nullptr;
}

HBRUSH CThemeEdit::ControlColour(HDC dc) {
  const ColorScheme* scheme = theThemeManager.GetColorScheme(useScheme);
  if (!background && !disabled) {
    backgroundColour = faceBackground ? scheme->clrFace : scheme->clrWindow;
    disabledColour = scheme->clrFace;
    background = CreateSolidBrush(backgroundColour);
    disabled = CreateSolidBrush(disabledColour);
  }
  const bool enabled = ::IsWindowEnabled(m_hWnd) != FALSE;
  SetTextColor(dc, enabled ? scheme->clrWindowText : scheme->clrGrayText);
  SetBkColor(dc, enabled ? backgroundColour : disabledColour);
  return enabled ? background : disabled;
}

void PaintThemedEditFrame(HWND hwnd, int useScheme, BOOL faceBackground) {
  PaintNonClientArea(hwnd, [&](HDC dc, RECT& window) {
    const ColorScheme* scheme = theThemeManager.GetColorScheme(useScheme);
    if (faceBackground) {
      FillSolidRectInclusive(dc, window, scheme->clrFace);
      return;
    }
    FillRect3D(dc, window, theThemeManager.GetBorderColor(hwnd, useScheme), scheme->clrHighlight,
               ::IsWindowEnabled(hwnd) ? scheme->clrWindow : scheme->clrFace);
  });
}


BOOL CThemeEdit::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (!IsControlColorMessage(message)) return CEdit::OnChildNotify(message, wParam, lParam, pResult);
  if (pResult) *pResult = reinterpret_cast<LRESULT>(ControlColour(reinterpret_cast<HDC>(wParam)));
  return TRUE;
}

LRESULT CThemeEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCCALCSIZE:
      if (ownFrame) {
        RECT* proposed =
            wParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0] : reinterpret_cast<RECT*>(lParam);
        ::InflateRect(proposed, -kOwnFrame, -kOwnFrame);
      }
      break;
    case WM_NCPAINT:
      if (ownFrame || (::GetWindowLongW(m_hWnd, GWL_EXSTYLE) & WS_EX_CLIENTEDGE)) {
        PaintThemedEditFrame(m_hWnd, useScheme, faceBackground);
      }
      return 0;
    case WM_ENABLE: {
      const LRESULT result = CEdit::WindowProc(message, wParam, lParam);
      ::SendMessageW(m_hWnd, WM_NCPAINT, 1, 0);
      ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
      return result;
    }
    case WM_KLU_SCHEMECHANGED: DeleteBrushes(); return 0;
    default: break;
  }
  return CEdit::WindowProc(message, wParam, lParam);
}

BOOL IsEditTextClipped(CWnd* edit) {
  if (!edit || !edit->m_hWnd) return FALSE;
  CString text;
  edit->GetWindowText(text);
  RECT client{};
  ::GetClientRect(edit->m_hWnd, &client);
  const bool multiLine = (edit->GetStyle() & ES_MULTILINE) != 0;
  RECT measured{0, 0, 0, 0};
  UINT format = DT_CALCRECT | DT_EDITCONTROL;
  if (multiLine) {
    RECT formatting{};
    ::SendMessageW(edit->m_hWnd, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&formatting));
    measured.right = formatting.right - formatting.left;
    format |= DT_WORDBREAK;
  } else {
    format |= DT_SINGLELINE;
  }
  const HDC dc = ::GetDC(edit->m_hWnd);
  const HGDIOBJ old = SelectObject(dc, theThemeManager.GetDialogFont());
  DrawTextW(dc, text.GetString(), text.GetLength(), &measured, format);
  SelectObject(dc, old);
  ::ReleaseDC(edit->m_hWnd, dc);
  if (multiLine) return measured.bottom - measured.top > client.bottom - client.top;
  return measured.right - measured.left > client.right - client.left;
}
