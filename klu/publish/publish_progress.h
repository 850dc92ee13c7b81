// SPDX-License-Identifier: GPL-3.0-or-later
// The progress window of long runs over many items: a popup with a line of text, a bar and a
// Cancel button; the button, Escape or closing the window sets the window's cancelled flag.
// The run handles the waiting messages once per item and reads the flag.
#pragma once

#include "platform/ui/afx/afxwnd.h"

class CPublishProgress : public CWnd {
 public:
  static constexpr int kTextId = 100, kBarId = 101;
  static constexpr int kWidth = 320, kHeight = 110;

  // The bar's window (PBM_SETRANGE32, PBM_SETSTEP, PBM_SETPOS go to it); null before Create.
  HWND Bar() const { return bar_; }
  BOOL IsCancelled() const { return cancelled_; }
  // The string formatted with a and b ("%d" places) as the window's text.
  void SetProgressText(int a, int b, UINT stringId);
  // Sets the cancelled flag, as the Cancel button does.
  void Cancel() { cancelled_ = TRUE; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  friend BOOL CreateProgressWindow(CPublishProgress*, CWnd*, const wchar_t*);
  void MakeChildren();

  HWND text_ = nullptr, bar_ = nullptr;
  BOOL cancelled_ = FALSE;
};

// Registers the window class once and makes the popup over the parent with the title, centred
// on it; FALSE without a window object or when the class or window cannot be made.
BOOL CreateProgressWindow(CPublishProgress* progress, CWnd* parent, const wchar_t* title);

// The text line of the window (null: nothing) formatted with the two numbers.
void SetProgressText(CPublishProgress* progress, int a, int b, UINT stringId);
