// SPDX-License-Identifier: GPL-3.0-or-later
// The suite's push button, drawn entirely by the look object: a caption, a bitmap or an icon
// of the shared icon strips, and an optional drop-down handler that runs on the press (a
// popup menu under the button, typically). A completed click sends WM_COMMAND to the owner.
// With a tooltip, the caption shows as the tip while the pointer rests on the button.
#pragma once

#include "klu/controls/themed/theme_pressable.h"
#include "platform/ui/afx/afxctl.h"
#include "platform/ui/image_list.h"
#include "platform/win/types.h"

class CThemeButton : public CThemePressable {
  DECLARE_DYNCREATE(CThemeButton)

 public:
  CThemeButton();
  ~CThemeButton() override;

  // With has tooltip set, also the tip control, whose one tool is the button with the caption.
  BOOL Create(CWnd* parent, const CString& caption, const RECT& rect, UINT id, BOOL visible);
  // Shows icon `icon` of the shared strips instead of an image or the caption.
  void SetIcon(int icon, BOOL useSchemeColours);
  // Shows a bitmap resource of the resource handle, with a greyed copy for the disabled button.
  void SetBitmap(WORD bitmapId, COLORREF mask, BOOL useSchemeColours);
  // The width that the caption needs as a drop-down item.
  int GetDropDownWidth() const;
  void SetDrawCallback(ThemeButtonDropDown handler, void* context);
  // The state the button is drawn in now.
  int GetState() const;
  CToolTipCtrl& GetToolTip() { return tooltip; }

  int useScheme = 0;
  int hasTooltip = 0;
  int checked = 0;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // Hands the mouse messages to the tip control.
  BOOL PreTranslateMessage(MSG* msg) override;

 private:
  void Paint(HDC dc) override;
  // The icon, the bitmap or the caption `text` inside the button's content rectangle.
  void PaintContent(HDC dc, const RECT& content, int state, const CString& text);

  HIMAGELIST images = nullptr;
  int imageWidth = 0, imageHeight = 0;
  int hasStockIcon = 0;
  int stockIcon = -1;
  CToolTipCtrl tooltip;
};
