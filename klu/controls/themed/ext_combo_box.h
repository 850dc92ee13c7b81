// SPDX-License-Identifier: GPL-3.0-or-later
// The base of the suite's combo boxes: the drop-down list opens as wide as the longest entry
// (never narrower than the box), and the box takes the keyboard focus back when it closes.
#pragma once

#include "platform/ui/afx/afxcombo.h"

class CExtComboBox : public CComboBox {
 public:
  CExtComboBox() = default;

  // Receives the keyboard focus where a derived combo box hands it on; unused here.
  HWND focusWindow = nullptr;

 protected:
  // Handles CBN_DROPDOWN and CBN_CLOSEUP itself; the parent still receives them.
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

 private:
  void FitDroppedWidth();
};
