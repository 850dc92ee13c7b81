// SPDX-License-Identifier: GPL-3.0-or-later
// The vector editor's bar row: a rebar with three tool bars of the stored tool-bar layouts
// whose buttons carry the editor's commands, the third with the text controls (the font list,
// the size box and the line-spacing spin). It stands in the module tab set's bar area, hidden
// until its tab shows, and keeps its band layout under its registry key.
#pragma once

#include "klu/controls/bars/ext_tool_bar.h"
#include "klu/controls/bars/stored_rebar.h"
#include "klu/controls/fonts/font_combo.h"
#include "klu/controls/themed/theme_combo_box.h"

class CThemeSpin;

class CKluVectorEditorReBar : public CKReBarCtrl {
 public:
  // The tool-bar layouts of the three bands (band ids 1, 2 and 3).
  static constexpr int kLayouts[3] = {8, 9, 10};
  // The text controls' ids.
  static constexpr UINT kFontList = 10692;
  static constexpr UINT kSizeBox = 10699;
  static constexpr UINT kLineSpacing = 10697;
  // The application's tool-bar icon size changed; wParam the large-icons value.
  static constexpr UINT kIconSizeChanged = 0x80A5;

  explicit CKluVectorEditorReBar(int largeIcons);
  ~CKluVectorEditorReBar() override;

  // The hidden rebar under the parent with its three bands, in their stored order; the bars'
  // commands go to the owner. FALSE when a window cannot be made.
  BOOL Create(CWnd* parent, const RECT& rect, UINT id, CWnd* owner);
  // The bands relaid for a new icon size; nothing for the size they have.
  void SetBarIconSize(int largeIcons);
  // The keyboard focus is on the font list, the size box or a child of the size box.
  bool IsTextControlFocused() const;
  CThemeSpin* FindLineSpacingSpin() const;

  CFontCombo& FontList() { return fontList_; }
  CThemeComboBox* SizeBox() { return sizeBox_.GetSafeHwnd() != nullptr ? &sizeBox_ : nullptr; }
  CExtToolBarCtrl& Bar(int band) { return bars_[band]; }
  int IconSize() const { return iconSize_; }

  // The bars' update requests go to the owner frame.
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  int ButtonSize() const { return buttonSize_; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void CreateBar(int band, CWnd* owner);
  void AddTextControls();
  void InsertBand(int band);
  void FitBand(int band);

  CWnd* owner_ = nullptr;
  CExtToolBarCtrl bars_[3];
  CFontCombo fontList_;
  CThemeComboBox sizeBox_;
  int largeIcons_ = 0;
  int buttonSize_ = 24;
  int iconSize_ = 16;
  int itemHeight_ = 20;
};
