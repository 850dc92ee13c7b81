// SPDX-License-Identifier: GPL-3.0-or-later
// The window of one colour put under a window being captured, so that what shows around it
// (its drop shadow, rounded corners) is a known colour instead of whatever lies behind it.
#pragma once

#include "platform/ui/afx/afxwnd.h"

class CScreenCaptureBackgroundWnd : public CWnd {
 public:
  static constexpr wchar_t kTitle[] = L"Kelvo Screen Saver Background Window";

  explicit CScreenCaptureBackgroundWnd(COLORREF colour) : colour_(colour) {}
  // A shown tool window over the rectangle (screen coordinates).
  BOOL CreateOver(const RECT& rect);

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  COLORREF colour_;
};
