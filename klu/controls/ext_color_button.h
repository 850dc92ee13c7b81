// SPDX-License-Identifier: GPL-3.0-or-later
// The setting pages' colour button: an owner-drawn button split into a swatch of the colour
// (a click opens the colour picker) and, at its right end, a square picker part that toggles
// picking mode, in which the page takes a colour from its preview. Changes are posted to the
// notify window (or the parent); the tooltip shows the colour's values.
#pragma once

#include "platform/ui/afx/afxctl.h"
#include "platform/ui/afx/afxdd.h"
#include "platform/ui/image_list.h"

// Posted with the button's id: a colour was chosen, picking started, picking ended.
constexpr UINT WM_KLU_COLORCHOSEN = 0x807D;
constexpr UINT WM_KLU_PICKSTARTED = 0x807E;
constexpr UINT WM_KLU_PICKENDED = 0x807F;

class CExtColorButton : public CButton {
  DECLARE_DYNCREATE(CExtColorButton)

 public:
  CExtColorButton();
  ~CExtColorButton() override;

  COLORREF GetColor() const { return colour; }
  // Stores the colour, updates the tooltip and repaints at once.
  void SetColor(COLORREF value);
  void SetNotifyWnd(HWND window) { notifyWindow = window; }
  void SetThemeColors(BOOL on);
  // Enters or leaves picking mode without a message.
  void SetPressed();
  void ResetPressed();
  BOOL IsPicking() const { return picking; }
  // The picker part: the square at the right end as wide as the button is high.
  BOOL InPickerPart(POINT point) const;
  void DrawItem(LPDRAWITEMSTRUCT item) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  CToolTipCtrl& GetToolTip() { return tooltip; }
  // The tooltip's text for the colour.
  CString TipText() const;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void BuildIcons();
  void Post(UINT message);
  void Repaint();
  void ReleasedAt(POINT point);
  void DrawEdges(HDC dc, const RECT& client, int divider, bool swatchSunken, bool pickerSunken, COLORREF light,
                 COLORREF dark);

  COLORREF colour = RGB(255, 255, 255);
  BOOL picking = FALSE;
  BOOL pressOnPicker = FALSE;
  HIMAGELIST icons = nullptr;
  CToolTipCtrl tooltip;
  HWND notifyWindow = nullptr;
  BOOL themeColours = FALSE;
};

// Dialog data exchange of the button's colour; nothing without a window.
void DDX_ExtColorButton(CDataExchange* dx, CExtColorButton& button, COLORREF& value);
