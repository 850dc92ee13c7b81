// SPDX-License-Identifier: GPL-3.0-or-later
// A property sheet that lives as a child inside another window and follows its size: on every
// size change the tab control takes the whole client area and the active page the page area
// (the tab's display area, or the whole client area of a wizard). With sizeable pages, a page
// that becomes active later takes the page area of the sheet's size at that time.
#pragma once

#include "platform/ui/afx/afxsheet.h"

class CSizeablePropertySheet : public CPropertySheet {
  DECLARE_DYNAMIC(CSizeablePropertySheet)

 public:
  CSizeablePropertySheet() = default;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void FitTabsAndPage(int width, int height);
};
