// SPDX-License-Identifier: GPL-3.0-or-later
// The bar that slides in at the top or bottom edge of the monitor while the viewer is in full
// screen: a translucent popup with a fixed set of buttons in three tool bars (at the left
// edge, centred, at the right edge) over a face gradient, and a separator line on the edge
// that faces the image. Its commands and update requests go to the viewer frame.
#pragma once

#include "klu/controls/bars/ext_tool_bar.h"
#include "platform/ui/afx/afxwnd.h"

class CViewerFSBar : public CWnd {
 public:
  // The text labels of the centre tool bar and their texts.
  static constexpr int kTurnLabel = 22613;
  static constexpr UINT kTurnLabelText = 31537;
  static constexpr int kShowLabel = 22624;
  static constexpr UINT kShowLabelText = 31532;
  // The bar's opacity out of 255, and the space between a side group and its edge.
  static constexpr BYTE kAlpha = 235;
  static constexpr int kSideMargin = 5;

  // Makes the hidden popup owned by `owner`, in the rectangle, with its three tool bars;
  // FALSE when the window cannot be made.
  BOOL Create(CWnd* owner, const RECT& rect);
  ~CViewerFSBar() override;
  // The window the commands and update requests go to (the owner until then).
  void SetNotifyWindow(CWnd* frame) { notifyWindow = frame; }
  CWnd* GetNotifyWindow() const { return notifyWindow; }
  // 1 for large icons, 0 for small: the buttons, the bar's height and the layout follow.
  void SetIconSize(int largeIcons);
  // Places the three tool bars: the side groups at their edges, the centre group centred,
  // all vertically centred.
  void RecalcLayout();

  int GetBarHeight() const { return barHeight; }
  int GetButtonHeight() const { return buttonHeight; }
  int GetIconSize() const { return iconSize; }
  CExtToolBarCtrl& GetLeftToolBar() { return leftToolBar; }
  CExtToolBarCtrl& GetCentreToolBar() { return centreToolBar; }
  CExtToolBarCtrl& GetRightToolBar() { return rightToolBar; }

  // The separator line is drawn at the bottom edge (the bar is at the top of the monitor);
  // the viewer sets it before it shows the bar.
  BOOL lineAtBottom = TRUE;

  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void CreateToolBar(CExtToolBarCtrl& bar, const SExtToolBarEntry* buttons, int* width, BOOL labels);
  void EraseBackground(HDC dc) const;

  CExtToolBarCtrl centreToolBar;
  CExtToolBarCtrl leftToolBar;
  CExtToolBarCtrl rightToolBar;
  int barHeight = 34;
  int largeIcons = 0;
  int buttonHeight = 24;
  int iconSize = 16;
  int centreWidth = 0;
  int leftWidth = 0;
  int rightWidth = 0;
  int colourScheme = 1;
  CWnd* notifyWindow = nullptr;
};
