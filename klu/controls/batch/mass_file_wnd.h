// SPDX-License-Identifier: GPL-3.0-or-later
// The strip of a dialog that works on several files at once: the batch as a column of
// previews with the current file marked, and a button under it that takes the current file
// out of the batch. The dialog learns which file became current through the view's message,
// passed on unchanged, and is cancelled when the last file goes.
#pragma once

#include "klu/controls/batch/ext_bitmap_view.h"
#include "platform/ui/afx/afxctl.h"

class CExtDialog;

constexpr UINT kMassFileRemoveId = 23456;

class CMassFileWnd : public CWnd {
 public:
  BOOL Create(CExtDialog* dialog, const RECT& rect);
  CExtBitmapView& GetView() { return view; }
  CButton& GetRemoveButton() { return removeButton; }
  // The view's and the button's rectangles in the window's client area.
  void GetLayout(RECT* viewRect, RECT* buttonRect) const;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void OnRemove();

  CExtBitmapView view;
  CButton removeButton;
};
