// SPDX-License-Identifier: GPL-3.0-or-later
// The base of property pages that fill the whole page area of their sheet, however large the
// sheet is, and lay out their children with a resize stack that the derived page fills.
#pragma once

#include "klu/controls/dialogs/resize_stack.h"
#include "platform/ui/afx/afxsheet.h"

class CSizeablePropertyPage : public CPropertyPage {
  DECLARE_DYNCREATE(CSizeablePropertyPage)

 public:
  CSizeablePropertyPage() = default;
  CSizeablePropertyPage(UINT templateId, UINT captionId) : CPropertyPage(templateId, captionId) {}

  // On activation the page takes the sheet's page area (the tab's display area, or the whole
  // client area of a wizard or of a sheet without tabs), then the page's own handling runs.
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 protected:
  CResizeStack resizeStack;
};

// The area a sheet gives its pages, in its client coordinates: the tab control's display area,
// or the whole client area of a wizard or of a sheet without tabs.
RECT SheetPageArea(HWND sheet);
