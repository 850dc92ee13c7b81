// SPDX-License-Identifier: GPL-3.0-or-later
// The property sheet that the suite's dialogs embed as a child window, and the creation and
// page functions they use for it. On a Japanese user interface with the "MS UI Gothic" font
// installed, every page's template is given the system's dialog font ("MS Shell Dlg", 8
// points) before the page is made, whatever font the language module's template names.
#pragma once

#include "platform/ui/afx/afxsheet.h"
#include "platform/win/types.h"

class CModelessPropertySheet : public CPropertySheet {
  DECLARE_DYNAMIC(CModelessPropertySheet)

 public:
  CModelessPropertySheet() = default;
  CModelessPropertySheet(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage = 0)
      : CPropertySheet(nIDCaption, pParentWnd, iSelectPage) {}
  CModelessPropertySheet(LPCWSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage = 0)
      : CPropertySheet(pszCaption, pParentWnd, iSelectPage) {}

  // Without bAllowPageKeys, Ctrl+Tab, Ctrl+Page Up and Ctrl+Page Down do not switch pages.
  BOOL PreTranslateMessage(MSG* pMsg) override;

  BOOL bAllowPageKeys = TRUE;
};

// Makes the sheet modeless inside or under `parent` with the style (-1: the default popup)
// and extended style; TRUE when its window exists.
BOOL CreatePropertySheetEx(CPropertySheet* sheet, CWnd* parent, DWORD style, DWORD exStyle);
// Adds a page, at once when the sheet exists. A null page throws std::invalid_argument; a page
// the sheet cannot take throws std::bad_alloc.
void AddPageEx(CPropertySheet* sheet, CPropertyPage* page);
// Whether a font of that face is installed in any character set; a face of 32 characters or
// more throws std::invalid_argument.
BOOL IsFontInstalled(LPCWSTR face);
// The Japanese condition: a Japanese user interface and "MS UI Gothic" installed. It is read
// again on every call.
bool UsesJapaneseDialogFont();
