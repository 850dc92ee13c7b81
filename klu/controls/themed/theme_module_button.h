// SPDX-License-Identifier: GPL-3.0-or-later
// A module switch button of the main bar: a text (or strip icon) button in a large font, of
// which one is active; the others show their caption dimmed towards the background.
#pragma once

#include "klu/controls/themed/theme_pressable.h"

class CThemeModuleButton : public CThemePressable {
  DECLARE_DYNCREATE(CThemeModuleButton)

 public:
  CThemeModuleButton();
  ~CThemeModuleButton() override;

  BOOL Create(CWnd* parent, const CString& caption, const RECT& rect, UINT id, BOOL visible);
  // Marks the module shown now; repaints at once.
  void SetActive(BOOL active);
  BOOL GetActive() const { return active; }
  // Shows icon `icon` of the shared strips instead of the caption; -1 none.
  void SetIcon(int strip) { icon = strip; }
  // The state the button is drawn in now: as a push button, active in place of checked.
  int GetState() const;
  // The caption colour for the state.
  COLORREF GetCaptionColour() const;

  int useScheme = 0;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void Paint(HDC target) override;

  int active = 0;
  int icon = -1;
};
