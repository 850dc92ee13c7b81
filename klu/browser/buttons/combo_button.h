// SPDX-License-Identifier: GPL-3.0-or-later
// A tool-bar button split into the command's icon and a drop-down arrow: the icon part is a
// plain button (BN_CLICKED on release), the arrow part runs the drop-down callback. It loses
// its hot look within 50 ms of the pointer leaving, by a timer.
#pragma once

#include "klu/controls/themed/theme_pressable.h"
#include "platform/ui/afx/afxctl.h"

// Sent by a frame when its non-client metrics changed.
constexpr UINT WM_KLU_NCMETRICSCHANGED = 0x8073;

class CComboButton : public CButton {
  DECLARE_DYNAMIC(CComboButton)

 public:
  CComboButton(UINT command, COLORREF mask);
  ~CComboButton() override;

  void SetLargeIcons(BOOL large);
  void SetFocusWindow(HWND window) { focusWindow = window; }
  void SetDropDownCallback(ThemeButtonDropDown callback, void* context);
  void SetChecked(BOOL on);
  BOOL GetChecked() const { return checked; }
  int GetIconSize() const { return iconSize; }
  BOOL IsHot() const { return hot; }
  // The icon part runs from the left edge to here; the arrow part from here to the right.
  int ArrowLeft() const;
  // The icon part's and the arrow part's states for the owner-draw state.
  int IconState(UINT itemState) const;
  int ArrowState(UINT itemState) const;
  void DrawItem(LPDRAWITEMSTRUCT item) override;

  int useThemeColours = 0;
  // The grand-parent's background shows through (the tool bar sets it).
  int drawParentBackground = 0;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void Redraw();
  void StartHoverTimer();
  void RunDropDown();
  void Press(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

  int checked = 0;
  int hot = 0;
  int iconPressed = 0, arrowPressed = 0;
  int callbackRunning = 0;
  UINT_PTR timer = 0;
  UINT command = 0;
  COLORREF maskColour = 0;
  HWND focusWindow = nullptr;
  int largeIcons = 0;
  int iconSize = 16;
  ThemeButtonDropDown dropDown = nullptr;
  void* dropDownContext = nullptr;
};
