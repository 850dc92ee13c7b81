// SPDX-License-Identifier: GPL-3.0-or-later
// The suite's edit field: background and text in the scheme's colours (the face colour when
// disabled or when asked), and the frame in the non-client area drawn in the scheme, with an
// optional two-pixel frame of its own. A colour-scheme change drops its brushes.
#pragma once

#include "platform/ui/afx/afxctl.h"

class CThemeEdit : public CEdit {
 public:
  CThemeEdit() = default;
  ~CThemeEdit() override;

  // The face colour instead of the window colour as background and frame fill.
  void SetFaceBackground(BOOL on);

  int useScheme = 0;
  // A two-pixel frame in the non-client area; set before creation.
  int ownFrame = 0;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

 private:
  HBRUSH ControlColour(HDC dc);
  void DeleteBrushes();

  HBRUSH background = nullptr;
  HBRUSH disabled = nullptr;
  COLORREF backgroundColour = 0, disabledColour = 0;
  int faceBackground = 0;
};

// The themed edit's frame in the non-client area of `hwnd`: the scheme's border colour on the
// top and left, its highlight on the bottom and right, filled in the window colour (the face
// colour when disabled); with `faceBackground` all in the face colour.
void PaintThemedEditFrame(HWND hwnd, int useScheme, BOOL faceBackground);

// Whether the edit's text, in the dialog font, needs more room than its client area: wider
// for a single line, taller (wrapped at its formatting rectangle) for a multi-line edit.
BOOL IsEditTextClipped(CWnd* edit);
