// SPDX-License-Identifier: GPL-3.0-or-later
// Static texts and dividers over the parent's background: they draw while their background
// is erased (and when printed), and only validate on WM_PAINT.
#pragma once

#include "platform/ui/afx/afxwnd.h"

class CThemeEraseDrawn : public CWnd {
 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  virtual void Draw(HDC dc) = 0;
};

// A text drawn transparently, in the scheme's button text colour (grey when disabled), with a
// soft shadow in dark schemes when asked.
class CThemeStatic : public CThemeEraseDrawn {
 public:
  // Replaces the dialog's item `id` by a themed static with its text, place and id.
  BOOL CreateFromPlaceholder(CWnd* dialog, UINT id, BOOL useSchemeColours);

  int useScheme = 0;
  int glow = 0;
  // Not owned; null draws in the dialog font.
  HFONT font = nullptr;
  UINT extraFormat = 0;
  UINT alignmentFormat = 0x4;  // DT_VCENTER

 private:
  void Draw(HDC dc) override;
};

// A horizontal etched line across the top two rows.
class CThemeStaticDiv : public CThemeEraseDrawn {
 private:
  void Draw(HDC dc) override;
};
