// SPDX-License-Identifier: GPL-3.0-or-later
// A static control that shows its window text as the support library's simple HTML (bold,
// line breaks, automatic wrapping) on a background colour of the caller's choice.
#pragma once

#include <string>
#include <string_view>

#include "platform/ui/afx/afxwnd.h"

// The text with its markup characters written as character references, so that it shows as
// it stands inside an HTML text.
std::wstring EscapeHtmlText(std::wstring_view text);

class CHtmlTextStatic : public CWnd {
 public:
  void SetBkColor(COLORREF colour);
  // The height the window text needs when it wraps at `width` pixels, in the control's font.
  int TextHeight(int width) const;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void OnPaint();
  std::wstring Text() const;

  COLORREF bkColor = RGB(255, 255, 255);
};
