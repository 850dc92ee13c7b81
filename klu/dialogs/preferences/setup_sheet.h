// SPDX-License-Identifier: GPL-3.0-or-later
// The preferences dialog: a property sheet whose pages each edit one group of the options
// record. A list of the pages on the left and a caption band above the page take the tabs'
// place; the defaults button is answered by the active page; OK and Apply commit every page
// that was shown and apply the options, so that every open window follows what changed; the
// page shown last is remembered for the next opening from the main frame.
#pragma once

#include <memory>
#include <vector>

#include "klu/controls/ext_div_static_ctrl.h"
#include "klu/controls/lists/preset_list_ctrl.h"
#include "klu/dialogs/preferences/setup_page.h"
#include "platform/ui/afx/afxctl.h"
#include "platform/ui/afx/afxsheet.h"

class CSetupSheet : public CPropertySheet {
 public:
  static constexpr UINT kCaption = 31099;
  static constexpr UINT kDefaultsId = CSetupPage::kDefaultsCommand;
  static constexpr UINT kPageListId = 1011;
  static constexpr wchar_t kRegistryKey[] = L"Preferences";
  static constexpr wchar_t kActivePageValue[] = L"PreferencesActPage";

  // Builds the pages in their order; the sheet starts at `startPage`, or at the page made from
  // `startTemplate` when that is not 0 and such a page exists.
  CSetupSheet(UINT captionId, CWnd* parent, int startPage, UINT startTemplate);
  ~CSetupSheet() override;

  BOOL OnInitDialog() override;
  // Ctrl+Tab, Ctrl+PageUp and Ctrl+PageDown are swallowed: pages change through the list only.
  BOOL PreTranslateMessage(MSG* message) override;
  // The page made from that template; null when the sheet has none.
  CPropertyPage* FindPage(UINT templateId) const;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  std::vector<std::wstring> PageCaptions() const;
  void PlaceControls(int navigationWidth);
  void ShowPage(int index);
  // Saves the options and, when a page raised change bits, tells every open window.
  void ApplyOptions();

  std::vector<std::unique_ptr<CPropertyPage>> m_pages;
  CButton m_defaults;
  CPreferencesList m_list;
  CExtDivStaticCtrl m_caption;
  CStatic m_line;
  int m_nRequestedIndex = -1;
  int m_nActiveIndex = 0;
  POINT m_pageOrigin{};
  CKluCoordinator& m_options;
};

// The sheet run modally with its own caption: at the page of the template when it is not 0,
// else at the page remembered as Preferences\PreferencesActPage.
INT_PTR OpenPreferences(CWnd* parent, UINT startTemplate);
