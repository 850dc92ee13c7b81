// SPDX-License-Identifier: GPL-3.0-or-later
// The dialogs' owner-drawn push button: the look object's face with a bitmap of the resources
// (a grey copy when disabled) or an icon of the shared strips, a check state, the caption as
// a tooltip, an optional callback on the press (a menu dropped under the button) and the
// focus handed back to the window that had it.
#pragma once

#include "kba/kim.h"
#include "klu/controls/themed/theme_pressable.h"
#include "platform/ui/afx/afxctl.h"
#include "platform/ui/image_list.h"

class CKBitmapButton : public CButton {
  DECLARE_DYNCREATE(CKBitmapButton)

 public:
  CKBitmapButton() = default;
  ~CKBitmapButton() override;

  // The bitmap resource with its grey copy; the flags hand the focus back after a click and
  // run the click callback on the press.
  void SetBitmaps(UINT bitmapId, COLORREF mask, BOOL returnFocusAfterClick, BOOL callbackOnPress);
  void SetStockIcon(int icon, BOOL returnFocusAfterClick);
  // Cell `icon` of a strip of square cells (the strip's height), drawn with its transparency;
  // the disabled strip's cell when the button is disabled. The strips stay the caller's.
  void SetStripIcon(int icon, HIMAGE strip, HIMAGE disabledStrip, BOOL returnFocusAfterClick, BOOL callbackOnPress);
  void SetClickCallback(ThemeButtonDropDown callback, void* context);
  void SetCheck(int state);
  int GetCheck() const { return checked; }
  // The push-button state for the owner-draw state: 4 disabled, 3 pressed, checked or while the
  // callback runs, 2 hot, 1 normal.
  int StateFor(UINT itemState) const;
  void DrawItem(LPDRAWITEMSTRUCT item) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  CToolTipCtrl& GetToolTip() { return tooltip; }

  // The face shows only while hot or pressed.
  int flat = 0;
  int useThemeColours = 0;

 protected:
  // The button draws itself: a dialog's push button it takes over becomes owner drawn, so that
  // its picture shows and not its caption.
  void PreSubclassWindow() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void CreateToolTip();
  void RunCallback();
  void ReturnFocus();
  void Redraw();

  CToolTipCtrl tooltip;
  HIMAGELIST images = nullptr;
  int clicked = 0;
  int returnFocus = 0;
  HWND previousFocus = nullptr;
  int bitmapWidth = 0, bitmapHeight = 0;
  ThemeButtonDropDown clickCallback = nullptr;
  void* callbackContext = nullptr;
  int tooltipPending = 1;
  int checked = 0;
  int callbackMode = 0;
  int callbackRunning = 0;
  int hot = 0;
  int iconMode = 0;
  int iconIndex = -1;
  HIMAGE stripImage = 0;
  HIMAGE disabledStripImage = 0;
};
