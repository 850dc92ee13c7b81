// SPDX-License-Identifier: GPL-3.0-or-later
// The customize sheet with its menu, keyboard and tool bar pages, run modally. The pages
// change the command table and the tool-bar layouts as the user works; Cancel makes each
// page that was shown put back what it started with. Each page keeps presets of its own,
// which the sheet's preset controls show for the active page. While the sheet exists the
// application's customizing flag (kept in its options record) is set, which greys the
// customize items of the rebars' menus; a second sheet opened meanwhile ends at once with
// IDCANCEL and leaves the flag to the first.
#pragma once

#include "klu/dialogs/customize/customize_keyboard_page.h"
#include "klu/dialogs/customize/customize_menu_page.h"
#include "klu/dialogs/customize/customize_toolbar_page.h"
#include "klu/wizards/ext_wizard/ext_wizard.h"

class CCustomizeUISheet : public CExtWizard {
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

  CCustomizeMenuPg& MenuPage() { return m_menuPage; }
  CCustomizeKeyboardPg& KeyboardPage() { return m_keyboardPage; }
  CCustomizeToolbarPg& ToolBarPage() { return m_toolBarPage; }

 protected:
  // A tab change shows the presets of the page that became active.
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

 private:
  CCustomizeMenuPg m_menuPage;
  CCustomizeKeyboardPg m_keyboardPage;
  CCustomizeToolbarPg m_toolBarPage;
  int m_nToolBar;
  // Another sheet was open when this one was made.
  BOOL m_bOtherOpen;
};

// Whether a customize sheet exists (the application's flag; none without an options record).
BOOL IsCustomizeSheetOpen();
