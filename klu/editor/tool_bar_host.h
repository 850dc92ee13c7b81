// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's tool column: one vertical tool bar with a button per tool, in one or two
// columns, on the left edge of the editor frame. Its buttons' commands and state requests go to
// the frame, which hands them to the view.
#pragma once

#include "klu/controls/bars/ext_tool_bar.h"
#include "platform/ui/afx/afxstr.h"
#include "platform/ui/afx/afxwnd.h"

class CToolBarHost : public CWnd {
 public:
  // The shell's stored layout of the editor's tools.
  static constexpr int kToolsLayout = 7;

  CToolBarHost();

  // A hidden child of the frame in the rectangle; the frame shows it.
  BOOL Create(CWnd* frame, const RECT& rect);
  void UpdateSizes(BOOL large);
  void SetLargeIcons(BOOL large);
  // One (0) or two (1) columns, stored at once.
  void SetColumns(int two);
  BOOL IsTwoColumns() const { return toolBar.bTwoColumns; }
  // The stored layout again, fitted and redrawn.
  void Refresh();
  int GetWidth() const { return width; }
  int GetButtonSize() const { return buttonSize; }
  CExtToolBarCtrl& GetToolBar() { return toolBar; }

  BOOL themed = 0;

  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void StoreColumns() const;
  void EraseBackground(HDC dc);

  CExtToolBarCtrl toolBar;
  BOOL largeIcons = 0;
  int buttonSize = 24;
  int iconSize = 16;
  int width = 28;
  CString registryKey{L"Rebars11\\EditorRebar"};
  int margin = 2;
  CWnd* frame_ = nullptr;
};
