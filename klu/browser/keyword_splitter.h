// SPDX-License-Identifier: GPL-3.0-or-later
// The thin bar right of the browser's keyword panel: dragged with the left button, it gives
// the panel its new width (the browser keeps it in 100..9999 pixels).
#pragma once

#include "platform/ui/afx/afxwnd.h"

class CKluBrowserKeywordSplitter : public CWnd {
 public:
  // The bar's width in pixels.
  static int GetWidth() { return 6; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  // The face colour with a raised edge: light top and left, shadow bottom and right.
  void Paint();
  // The panel width for a mouse point of the bar: the point's x in the browser's client area
  // less half the bar, at least 0.
  void FollowMouse(LPARAM lParam);

  int dragging_ = 0;
};
