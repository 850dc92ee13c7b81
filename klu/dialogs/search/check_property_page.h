// SPDX-License-Identifier: GPL-3.0-or-later
// Property pages that the user switches on and off by a check box drawn in their tab, and the
// sheet that draws those boxes. A page knows its check state and its settings key; a click on a
// tab's box toggles the tab's image and tells the page (message kCheckChangedMessage), which
// enables or disables its controls. The first tab of the sheet can be fixed: always on, its box
// greyed and not switchable.
#pragma once

#include <string>
#include <vector>

#include "klu/controls/dialogs/modeless_property_sheet.h"
#include "platform/ui/afx/afxsheet.h"
#include "platform/ui/afx/afxtab.h"

class CCheckPropertyPage : public CPropertyPage {
 public:
  // Sent to a page's window by its tab: wParam the new state (1 on, 0 off).
  static constexpr UINT kCheckChangedMessage = WM_APP + 0x71;

  // A page whose template comes later leaves its state to the derived page.
  CCheckPropertyPage() = default;
  // A page of that template, checked.
  explicit CCheckPropertyPage(UINT templateId) : CPropertyPage(templateId), m_nChecked(1) {}

  // Stores the state; with updateTab the page's tab shows it too. Derived pages enable their
  // controls here, after calling this.
  virtual void SetChecked(int state, int updateTab);
  virtual void SetRegistryKey(const wchar_t* key) { m_strRegistryKey = key != nullptr ? key : L""; }

  int m_nChecked = 0;
  std::wstring m_strRegistryKey;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // Turns the sheet's OK down for bad input: the message, then this page shown with the focus
  // on the control to mend. FALSE, for OnApply to answer.
  BOOL Refuse(UINT textId, int focusId);
};

// The tab control of a sheet of check pages: a button release on a tab's box toggles it.
class CCheckTabCtrl : public CTabCtrl {
 public:
  // The box's place inside a tab's rectangle.
  static constexpr int kBoxLeft = 6;
  static constexpr int kBoxTop = 4;
  static constexpr int kBoxSize = 13;
  // Tab images: the page's state as the user sees it.
  static constexpr int kUnchecked = 0;
  static constexpr int kChecked = 1;
  static constexpr int kFixed = 2;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void ToggleAt(POINT point);
};

class CResizePropertySheet : public CModelessPropertySheet {
 public:
  CResizePropertySheet() = default;
  CResizePropertySheet(UINT captionId, CWnd* parent, UINT firstPage) : CModelessPropertySheet(captionId, parent, firstPage) {}
  ~CResizePropertySheet() override;

  BOOL OnInitDialog() override;

  // While set, the first tab is fixed; an owner clears it before the window exists.
  int m_bFixedFirstPage = 1;

 private:
  void MakeCheckImages();

  CCheckTabCtrl m_tabs;
  std::vector<int> m_initialImages;
  HIMAGELIST m_hCheckImages = nullptr;
};
