// SPDX-License-Identifier: GPL-3.0-or-later
// The filter dialog's column of the files it works on: their thumbnails in a list, the current
// one being the file shown, and a Remove button that takes the current file out (the dialog
// hears it from the list and drops the file; without files left the dialog is cancelled).
#pragma once

#include "klu/controls/lists/ext_list_ctrl.h"
#include "platform/ui/afx/afxctl.h"

class CMassFileWnd2 : public CWnd {
 public:
  static constexpr UINT kRemoveId = 23456, kRemoveCaption = 30497;

  CMassFileWnd2();

  BOOL Create(CWnd* dialog, const RECT& rect, UINT listId);
  // The width the dialog gives the column.
  int GetPreferredWidth() const { return thumbWidth_ + 14 + 10 + 16; }
  CExtListCtrl& GetList() { return list_; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  CExtListCtrl list_;
  CButton remove_;
  int thumbWidth_ = 160;
};
