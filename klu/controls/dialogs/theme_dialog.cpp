// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/dialogs/theme_dialog.h"

#include "klu/controls/dialogs/dialog_init.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/utils/gdi_drawing.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/ui/tooltip.h"
#include "platform/ui/user.h"

CThemeDialog::~CThemeDialog() {
  DropBrush();
  if (toolTip_.GetSafeHwnd() != nullptr) toolTip_.DestroyWindow();
}

BOOL CThemeDialog::Create(UINT templateId, CWnd* parent) {
  return CDialog::Create(MAKEINTRESOURCEW(templateId), parent);
}

BOOL CThemeDialog::OnInitDialog() {
  InitDialogFromTemplate(this, m_lpszTemplateName, AfxGetResourceHandle());
  if (toolTip_.Create(this, TTS_ALWAYSTIP)) toolTip_.SetDelayTime(kToolTipDelayMs);
  return TRUE;
}

BOOL CThemeDialog::PreTranslateMessage(MSG* pMsg) {
  const UINT message = pMsg != nullptr ? pMsg->message : 0;
  const bool mouse = message == WM_LBUTTONDOWN || message == WM_LBUTTONUP || message == WM_MOUSEMOVE;
  if (mouse && toolTip_.GetSafeHwnd() != nullptr) toolTip_.RelayEvent(pMsg);
  return CDialog::PreTranslateMessage(pMsg);
}

void CThemeDialog::PaintBackground(HDC target) {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  ScopedMemDCBuffer buffer(target, client);
  const HDC dc = buffer.dc();
  const ColorScheme* scheme = theThemeManager.GetColorScheme(colourScheme);
  if (gradient) {
    DrawGlossyGradient(dc, client, scheme->clrFace);
  } else {
    RECT fill = client;
    FillSolidRectInclusive(dc, fill, scheme->clrFace);
  }
  Draw3DFrame(dc, client, scheme->clrHighlight, scheme->clrShadow);
}

HBRUSH CThemeDialog::ColourControl(HDC dc) {
  const ColorScheme* scheme = theThemeManager.GetColorScheme(colourScheme);
  ::SetTextColor(dc, scheme->clrButtonText);
  ::SetBkColor(dc, scheme->clrFace);
  if (faceBrush_ == nullptr) faceBrush_ = ::CreateSolidBrush(scheme->clrFace);
  return faceBrush_;
}

void CThemeDialog::DropBrush() {
  if (faceBrush_ != nullptr) ::DeleteObject(faceBrush_);
  faceBrush_ = nullptr;
}

LRESULT CThemeDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND: PaintBackground(reinterpret_cast<HDC>(wParam)); return 1;
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC: return reinterpret_cast<LRESULT>(ColourControl(reinterpret_cast<HDC>(wParam)));
    case WM_KLU_SCHEMECHANGED:
      // The next colour request makes the brush in the new scheme's colours.
      DropBrush();
      return 1;
    case WM_DESTROY: {
      const LRESULT result = CDialog::WindowProc(message, wParam, lParam);
      if (toolTip_.GetSafeHwnd() != nullptr) toolTip_.DestroyWindow();
      return result;
    }
    default: return CDialog::WindowProc(message, wParam, lParam);
  }
}
