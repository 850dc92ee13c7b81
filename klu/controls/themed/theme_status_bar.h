// SPDX-License-Identifier: GPL-3.0-or-later
// The status bar of the browser, editor and map windows: a face in the scheme (a gradient, or
// the flat face of a bar with a size grip), its panes' texts with simple markup, laid out from
// the right edge, and the size grip while the parent is not maximized.
#pragma once

#include "platform/ui/afx/afxstatus.h"

class CThemeStatusBar : public CStatusBar {
 public:
  int useScheme = 1;
  int gripStyle = 0;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void Paint(HDC target);
  void PaintBackground(HDC dc, const RECT& client, const struct ColorScheme& scheme);
  void PaintPanes(HDC dc, const RECT& client, const struct ColorScheme& scheme);
};
