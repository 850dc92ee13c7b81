// SPDX-License-Identifier: GPL-3.0-or-later
// Three small colour controls of the dialogs: CButtonColor, a push button filled with a
// colour that opens the colour picker when clicked and may show the colour's values in a tip;
// CColorGradCtrl, a strip with a horizontal gradient between two colours; CColorHexEdit, an
// edit holding a colour as "#RRGGBB".
#pragma once

#include "platform/ui/afx/afxctl.h"
#include "platform/ui/afx/afxdd.h"
#include "platform/ui/afx/afxstr.h"

// The tip of a colour: red, green, blue and 0xRRGGBB from the language module's format, with
// the index before them when it is not -1.
CString ColorTipText(COLORREF colour, int index);

class CButtonColor : public CButton {
 public:
  CButtonColor();

  void SetColor(COLORREF colour);
  COLORREF GetColor() const { return color; }
  // Before the button is attached.
  void EnableToolTip(BOOL enable) { showToolTip = enable; }
  void SetOpenPicker(BOOL open) { openPicker = open; }
  void SetThemed(BOOL on) { themed = on; }
  CToolTipCtrl& GetToolTip() { return tooltip; }

  void PreSubclassWindow() override;
  BOOL PreTranslateMessage(MSG* message) override;
  void DrawItem(LPDRAWITEMSTRUCT draw) override;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  CToolTipCtrl tooltip;
  BOOL hot = FALSE;
  COLORREF color;
  int index = -1;
  BOOL showToolTip = FALSE;
  BOOL interactive = TRUE;
  HCURSOR pickerCursor = nullptr;
  BOOL openPicker = TRUE;
  BOOL themed = FALSE;
};

void DDX_ButtonColor(CDataExchange* pDX, CButtonColor& button, int& value);

class CColorGradCtrl : public CButton {
 public:
  void SetColors(COLORREF start, COLORREF end);
  // Black to white (0), red (1), green (2) or blue (4); bit 0x10 is ignored.
  void SetChannel(int channel);
  COLORREF GetStartColor() const { return startColor; }
  COLORREF GetEndColor() const { return endColor; }
  void DrawItem(LPDRAWITEMSTRUCT draw) override;

 private:
  COLORREF startColor = 0, endColor = 0;
};

class CColorHexEdit : public CEdit {
 public:
  void SetColor(COLORREF colour);
  COLORREF GetColor() const;
};
