// SPDX-License-Identifier: GPL-3.0-or-later
// The customize sheet with its menu, keyboard and tool bar pages, run modally. While it exists
// the application's customizing flag (kept in its options record) is set, which greys the
// customize items of the rebars' menus; a second sheet opened meanwhile ends at once with IDCANCEL and leaves the flag to the
// first.
#pragma once

#include "platform/ui/afx/afxsheet.h"

class CCustomizeUISheet : public CPropertySheet {
 public:
  // The pages in their order.
  static constexpr UINT kMenuPage = 0;
  static constexpr UINT kKeyboardPage = 1;
  static constexpr UINT kToolBarPage = 2;

  // Opens on the first page given; the tool bar page shows that tool bar of the layouts first.
  CCustomizeUISheet(CWnd* parent, UINT firstPage, int toolBar);
  ~CCustomizeUISheet() override;

  int GetToolBar() const { return m_nToolBar; }
  BOOL OnInitDialog() override;

 private:
  CPropertyPage m_menuPage;
  CPropertyPage m_keyboardPage;
  CPropertyPage m_toolBarPage;
  int m_nToolBar;
  // Another sheet was open when this one was made.
  BOOL m_bOtherOpen;
};

// Whether a customize sheet exists (the application's flag; none without an options record).
BOOL IsCustomizeSheetOpen();
