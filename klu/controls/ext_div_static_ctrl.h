// SPDX-License-Identifier: GPL-3.0-or-later
// The dialogs' section divider, subclassed over a static of the template: a caption with an
// etched line (0), a shaded caption band (1), a large header with a glowing title (2) or a
// vertical separator (3). The caption is the window text.
#pragma once

#include "platform/ui/afx/afxwnd.h"

class CExtDivStaticCtrl : public CWnd {
 public:
  enum Style { kCaptionLine = 0, kCaptionBand = 1, kLargeHeader = 2, kSeparator = 3 };

  // Styles 0 and 3 take the current scheme's colours with themeColours, else the system's.
  void SetStyle(int value, BOOL themeColours) {
    style = value;
    themed = themeColours;
  }
  int GetStyle() const { return style; }

 protected:
  void PreSubclassWindow() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void Paint(HDC target);
  void PaintCaptionLine(HDC dc, const RECT& client, const wchar_t* caption) const;
  void PaintCaptionBand(HDC dc, const RECT& client, const wchar_t* caption) const;
  void PaintLargeHeader(HDC dc, const RECT& client, const wchar_t* caption) const;
  void PaintSeparator(HDC dc, const RECT& client) const;

  int style = kCaptionLine;
  BOOL themed = FALSE;
};
