// SPDX-License-Identifier: GPL-3.0-or-later
// A flat tool button: a strip icon (of a command, or by number), a symbol glyph or a text, an
// optional caption beside the icon, a checked state and the drop-down handler of the push
// button. Without its hover frame it never shows a hot or pressed background.
#pragma once

#include "klu/controls/themed/theme_pressable.h"

class CThemeToolBarButton : public CThemePressable {
  DECLARE_DYNCREATE(CThemeToolBarButton)

 public:
  CThemeToolBarButton();
  ~CThemeToolBarButton() override;

  // A hidden child window without text; the owner shows it.
  BOOL Create(CWnd* parent, const RECT& rect, UINT id);
  void SetIcon(int strip, BOOL useSchemeColours);
  // The command's icon; with showText and a text, that text as the caption beside it.
  void SetCommand(UINT command, BOOL showText, const CString& text);
  // The command's icon, repainted when it changed.
  void SetCommandIcon(UINT command);
  // A symbol glyph in place of icon and caption (no repaint); UpdateGlyph repaints.
  void SetGlyph(WCHAR symbol);
  void UpdateGlyph(WCHAR symbol);
  // 24-pixel icons instead of 16-pixel ones.
  void SetLargeIcon(BOOL on);
  void SetCheck(BOOL on);
  BOOL GetCheck() const { return checked; }
  void SetDrawCallback(ThemeButtonDropDown handler, void* context);
  int GetIcon() const { return icon; }
  int GetIconSize() const { return iconSize; }
  // The state of the content, and of the background after the hover frame's rule.
  int GetContentState() const;
  int GetBackgroundState() const;

  int useScheme = 0;
  // 1: the hot and pressed states show a background; 0: it always stays normal.
  int hoverFrame = 1;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void Paint(HDC target) override;
  void Press();

  int checked = 0;
  int icon = -1;
  WCHAR glyph = 0;
  CString caption;
  int showText = 0;
  int large = 0;
  int iconSize = 16;
};
