// SPDX-License-Identifier: GPL-3.0-or-later
// The window's font, through WM_SETFONT and WM_GETFONT.
#include "platform/ui/afx/afxgdi.h"
#include "platform/ui/afx/afxwnd.h"

void CWnd::SetFont(CFont* pFont, BOOL bRedraw) {
  HGDIOBJ font = pFont != nullptr ? pFont->GetSafeHandle() : nullptr;
  SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), MAKELPARAM(static_cast<WORD>(bRedraw), 0));
}

CFont* CWnd::GetFont() const { return CFont::FromHandle(reinterpret_cast<HFONT>(SendMessage(WM_GETFONT))); }
