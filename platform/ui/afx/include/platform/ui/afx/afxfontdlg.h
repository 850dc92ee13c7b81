// SPDX-License-Identifier: GPL-3.0-or-later
// CFontDialog: the font dialog of the common dialogs (font_dialog.h) behind the class callers
// know, with its record m_cf over the font m_lf, and the chosen font and colour read back.
#pragma once

#include "platform/gdi/font.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/font_dialog.h"
#include "platform/win/export.h"
#include "platform/win/types.h"

class CDC;

class KPLATFORM_API CFontDialog : public CDialog {
  DECLARE_DYNAMIC(CFontDialog)

 public:
  // Opens on `lplfInitial` when given (CF_INITTOLOGFONTSTRUCT is added); a caller sets the
  // starting text colour in m_cf.rgbColors before DoModal. The printer DC is not used.
  explicit CFontDialog(const LOGFONTW* lplfInitial = nullptr, DWORD dwFlags = CF_EFFECTS | CF_SCREENFONTS,
                       CDC* pdcPrinter = nullptr, CWnd* pParentWnd = nullptr);

  // Runs the dialog with the parent's window as owner: IDOK when a font was chosen, else
  // IDCANCEL (CommDlgExtendedError tells an error from Cancel).
  INT_PTR DoModal() override;

  // The chosen font and text colour (the starting ones before a font was chosen).
  void GetCurrentFont(LPLOGFONTW lplf) const;
  COLORREF GetColor() const { return m_cf.rgbColors; }

  CHOOSEFONTW m_cf{};
  LOGFONTW m_lf{};
};
