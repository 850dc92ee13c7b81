// SPDX-License-Identifier: GPL-3.0-or-later
// The strip of condition panels the browser shows above the thumbnails while it shows a
// catalogue query. The bar is as high as its visible panels together, and asks its parent to
// lay out again (a WM_NOTIFY with code kLayoutNotify, answered 1) when that height changes.
// Its panels are not built yet, so it stays empty and takes no height.
#pragma once

#include "platform/ui/afx/afxwnd.h"

class CKluBrowserFilterBar : public CWnd {
 public:
  static constexpr UINT kControlId = 1001;
  static constexpr UINT kLayoutNotify = 1;

  CKluBrowserFilterBar();

  // A hidden child of the parent with the bar's id.
  BOOL CreateIn(CWnd* parent);
  // The sum of the heights of the visible panels.
  int GetPanelsHeight() const;
  // Tells the parent that the bar's height changed; true when the parent laid itself out again.
  bool RequestLayout();
};
