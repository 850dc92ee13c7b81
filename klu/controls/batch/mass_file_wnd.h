// SPDX-License-Identifier: GPL-3.0-or-later
// The strip of a dialog that works on several files at once: the batch as a column of
// previews with the current file marked, and a button under it that takes the current file
// out of the batch. The dialog learns which file became current through the view's message,
// passed on unchanged, and is cancelled when the last file goes.
#pragma once

#include "klu/controls/batch/ext_bitmap_view.h"
#include "platform/ui/afx/afxctl.h"

constexpr UINT kMassFileRemoveId = 23456;

// The places of a file strip's list and Remove button in its client area: inset by the
// dialog's units when the strip's parent is a dialog, the whole client area otherwise.
void GetMassFileLayout(const CWnd& strip, RECT* listRect, RECT* buttonRect);
// Moves the list and the button to those places in one batch.
void PlaceMassFileChildren(const CWnd& strip, HWND list, HWND button);

class CMassFileWnd : public CWnd {
 public:
  // Where the strips of the programs differ: their window class, the button's caption (a
  // string of the resource module) and their view.
  struct Look {
    const wchar_t* className;
    UINT removeCaption;
    CExtBitmapView::Variant view;
  };

  CMassFileWnd();
  explicit CMassFileWnd(const Look& look);

  // The window inside the dialog with its view and button, shown or not; FALSE (and no window)
  // when the window class cannot be registered.
  BOOL Create(CWnd* dialog, const RECT& rect, BOOL visible = TRUE);
  CExtBitmapView& GetView() { return view; }
  CButton& GetRemoveButton() { return removeButton; }
  // The view's and the button's rectangles in the window's client area.
  void GetLayout(RECT* viewRect, RECT* buttonRect) const;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void OnRemove();

  const wchar_t* className;
  UINT removeCaption;
  CExtBitmapView view;
  CButton removeButton;
};
