// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's progress bar: a sunken frame in the scheme and a gradient bar in the selection
// colour over the share of the range that the position has reached.
#pragma once

#include "platform/ui/afx/afxprogress.h"

class CThemeProgressCtrl : public CProgressCtrl {
 public:
  // The bar's right edge (exclusive) in the client area; 0 when nothing is filled.
  int FilledRight() const;

  int useScheme = 1;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void Paint(HDC target);
};
