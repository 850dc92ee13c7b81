// SPDX-License-Identifier: GPL-3.0-or-later
// A list box whose border is painted in the current own colour scheme.
#pragma once

#include "platform/ui/afx/afxctl.h"

class CThemeListBox : public CListBox {
 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void PaintBorder();
};
