// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/afx/afxfontdlg.h"
#include "platform/ui/afx/afxwnd.h"

// Runs the system font dialog with m_lf as both the starting font and the place where the choice
// is left for GetCurrentFont.
IMPLEMENT_DYNAMIC(CFontDialog, CDialog)

CFontDialog::CFontDialog(const LOGFONTW* lplfInitial, DWORD dwFlags, CDC*, CWnd* pParentWnd) {
  m_pParentWnd = pParentWnd;
  m_cf.lStructSize = sizeof(m_cf);
  m_cf.lpLogFont = &m_lf;
  m_cf.Flags = dwFlags;
  if (lplfInitial) {
    m_lf = *lplfInitial;
    // Without this flag the dialog ignores the font in m_lf when it opens.
    m_cf.Flags |= CF_INITTOLOGFONTSTRUCT;
  }
}

INT_PTR CFontDialog::DoModal() {
  m_cf.hwndOwner = m_pParentWnd ? m_pParentWnd->GetSafeHwnd() : nullptr;
  return ChooseFontW(&m_cf) ? IDOK : IDCANCEL;
}

void CFontDialog::GetCurrentFont(LPLOGFONTW lplf) const { *lplf = m_lf; }
