// SPDX-License-Identifier: GPL-3.0-or-later
// The appearance page's picture of the application's first tool bar as it will look with the
// chosen colour theme, background theme and icon saturation and contrast: band, gripper,
// buttons with their icons and separators at the current icon size.
#pragma once

#include "kba/kim.h"
#include "platform/ui/afx/afxwnd.h"

class CExtToolBarPreview : public CWnd {
 public:
  CExtToolBarPreview() = default;
  ~CExtToolBarPreview() override;
  CExtToolBarPreview(const CExtToolBarPreview&) = delete;
  CExtToolBarPreview& operator=(const CExtToolBarPreview&) = delete;

  // Keeps the values and makes the icon strips anew from the theme's; does not repaint.
  void SetAppearance(int saturation, int contrast, int backgroundTheme, int colourTheme);

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void Paint(HDC dc);
  void FreeStrips();
  // Draws the buttons and separators of the first bar's layout from x = 14 along the band.
  void DrawButtons(HDC dc, const RECT& band, int right, int iconSize, HIMAGE strip) const;

  int saturation = 0;
  int contrast = 0;
  int backgroundTheme = 0;
  int colourTheme = 0;
  HIMAGE smallIcons = 0;
  HIMAGE largeIcons = 0;
};
