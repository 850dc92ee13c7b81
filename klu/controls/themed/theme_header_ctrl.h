// SPDX-License-Identifier: GPL-3.0-or-later
// A list header drawn in the current own scheme: a glossy face, a separator after every item,
// the item texts and the sort arrows.
#pragma once

#include "platform/ui/afx/afxheader.h"

class CThemeHeaderCtrl : public CHeaderCtrl {
 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void Paint(HDC target);
};
