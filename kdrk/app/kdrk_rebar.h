// SPDX-License-Identifier: GPL-3.0-or-later
// The converter's rebar: one band holding one tool bar with the photo navigation, zoom,
// rotation, crop and preview buttons, the crop-aspect combo, the develop queue's counter with
// its run/pause button, and the preset combo with its save and delete buttons. Its commands go
// to the main window. Its band layout is kept under "Rebars\Kdrk"; its icons are small unless
// the main application hosting it asks for large ones (message 0x80A5).
#pragma once

#include "klu/controls/bars/ext_tool_bar.h"
#include "klu/controls/bars/stored_rebar.h"

class CThemeComboBox;

namespace kdrk {

class CKdrkReBar : public CKReBarCtrl {
 public:
  static constexpr UINT kControlId = 1026;
  static constexpr UINT kBandId = 1;
  static constexpr UINT kIconSizeMessage = 0x80A5;
  static constexpr int kQueueCounter = 22646;

  CKdrkReBar();
  ~CKdrkReBar() override;

  // The rebar over rect with its band; FALSE when the rebar window cannot be made.
  BOOL Create(const RECT& rect, CWnd* parent, UINT id);
  // Large (1) or small (0) icons: the band takes the new button height and the bar's width.
  void SetLargeIcons(BOOL on);
  BOOL LargeIcons() const { return large_icons_; }
  int ButtonHeight() const { return button_height_; }
  // The window the tool bar's commands go to.
  void SetCommandWindow(CWnd* dialog);
  // The tool-bar combo (22841, 22842) or label (the queue counter) of that id; null without.
  CThemeComboBox* FindCombo(int id) const;
  HWND FindLabel(int id) const;
  CExtToolBarCtrl& ToolBar() { return toolbar_; }

  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void FitBand();

  CExtToolBarCtrl toolbar_;
  CWnd* command_window_ = nullptr;
  int theme_ = 0;
  BOOL created_ = FALSE;
  BOOL large_icons_ = FALSE;
  int icon_size_ = 16, button_height_ = 24;
};

}  // namespace kdrk
