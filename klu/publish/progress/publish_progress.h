// SPDX-License-Identifier: GPL-3.0-or-later
// The progress window of long runs over many items: a popup with a bar, a line of text and a
// Cancel button, laid out in dialog units of the application's dialog font and centred on its
// parent. The button, or Escape while the window has the keyboard, sets the cancelled flag; the
// run lets the waiting messages through once per item and reads the flag.
#pragma once

#include "platform/ui/afx/afxwnd.h"

class CPublishProgress : public CWnd {
 public:
  static constexpr int kCancelId = 1021, kBarId = 1022, kTextId = 0xFFFF;
  static constexpr UINT kCancelText = 31155;

  // The bar's window (PBM_SETRANGE32, PBM_SETSTEP, PBM_SETPOS go to it); null before Create.
  HWND Bar() const { return bar_; }
  BOOL IsCancelled() const { return cancelled; }
  // The numbered text formatted with a and b ("%d" places) as the text line.
  void SetProgressText(int a, int b, UINT stringId);
  // Sets the cancelled flag, as the Cancel button does.
  void Cancel() { cancelled = TRUE; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  // Sizes the window, centres it on its parent and makes its children; FALSE when one fails.
  BOOL OnCreate();

  HWND text_ = nullptr, bar_ = nullptr, cancel_ = nullptr;
  BOOL cancelled = FALSE;
};

// Registers the window class once and makes the popup over the parent with the title; FALSE
// without a window object or when the class or window cannot be made.
BOOL CreateProgressWindow(CPublishProgress* progress, CWnd* parent, const wchar_t* title);

// The text line of the window (null: nothing) formatted with the two numbers.
void SetProgressText(CPublishProgress* progress, int a, int b, UINT stringId);
