// SPDX-License-Identifier: GPL-3.0-or-later
// The property sheet and page bases of the dialogs library's sheets: the active page always
// fills the sheet's page area, when it becomes active and whenever the sheet changes size.
#pragma once

#include "klu/controls/dialogs/modeless_property_sheet.h"
#include "klu/controls/dialogs/sizeable_property_page.h"

class CKbaDlgsSizeablePropertyPage : public CSizeablePropertyPage {
  DECLARE_DYNCREATE(CKbaDlgsSizeablePropertyPage)

 public:
  CKbaDlgsSizeablePropertyPage() = default;
  CKbaDlgsSizeablePropertyPage(UINT templateId, UINT captionId) : CSizeablePropertyPage(templateId, captionId) {}
};

class CKbaDlgsSizeablePropertySheet : public CModelessPropertySheet {
  DECLARE_DYNAMIC(CKbaDlgsSizeablePropertySheet)

 public:
  CKbaDlgsSizeablePropertySheet() = default;

 protected:
  // On WM_SIZE the active page takes the new page area's size, where it is, not activated.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};
