// SPDX-License-Identifier: GPL-3.0-or-later
// Two small helpers of the dialogs: a check list box drawn in the window colours without a
// selection bar, where a click anywhere on an item toggles its box, and a static text on a
// solid system-colour background.
#pragma once

#include "platform/ui/afx/afxchecklist.h"
#include "platform/ui/afx/afxctl.h"
#include "platform/ui/sysmetrics.h"

// Sent to the parent (wParam, lParam 0) after every click, whatever the list's own id.
constexpr WORD kExtCheckListClickId = 1006;

class CExtCheckListBox : public CCheckListBox {
 public:
  void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
  CRect OnGetCheckPosition(CRect rectItem, CRect rectCheckBox) override;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void OnLButtonDown(CPoint point);
};

class CExtSolidStatic : public CStatic {
 public:
  CExtSolidStatic();

  COLORREF textColor;
  int background = COLOR_BTNSHADOW;  // a system colour index

 protected:
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};
