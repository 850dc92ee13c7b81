// SPDX-License-Identifier: GPL-3.0-or-later
// The module tabs of the main frame, drawn in the upper row of the main bar: one tab per
// module window of the module tab set, each with the module's icon and caption and (but the
// Manager tab) a close box, and the new-tab button after the last tab. It keeps no tab list of
// its own: it reads the set while painting and hit-testing and turns clicks into the set's
// requests (activate, close, a new editor tab).
#pragma once

#include "platform/ui/afx/afxctl.h"
#include "platform/ui/afx/afxwnd.h"

class CMainTabCtrl : public CWnd {
 public:
  // The command that opens a new editor tab, posted to the main window by the new-tab button.
  static constexpr UINT kNewEditorTabCommand = 10511;

  // A visible child of the main bar, named "MainTabCtrl", id 0.
  BOOL Create(CWnd* mainBar);
  // The tab width for the tab count and the client width, at most 220 pixels; then the tips.
  void RecalcTabWidth();
  // One tip per tab (id index + 1: its tip text, else its caption) and one for the new-tab
  // button (id count + 1: the command's name); a tab or button without a text has none.
  void UpdateToolTips();
  CToolTipCtrl& ToolTip() { return m_toolTip; }
  BOOL PreTranslateMessage(MSG* pMsg) override;
  // Tab `index` (the new-tab button for the tab count), in client coordinates.
  RECT GetTabRect(int index) const;
  RECT GetCloseBoxRect(int index) const;
  int GetTabWidth() const { return m_nTabWidth; }

  int m_nCycleTab = -1;  // the tab a Ctrl+Tab cycle highlights, written by the tab set

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void OnLButtonDown(POINT point);
  void OnMouseMove(POINT point);
  void Paint(HDC dc);
  void PaintTab(HDC dc, int index, BOOL active, COLORREF background);

  int m_nTabWidth = 220;
  int m_nMaxTabWidth = 220;
  int m_nTabHeight = 26;
  int m_nNewTabSize = 22;
  int m_nLeftMargin = 5;
  int m_nTopMargin = 6;
  int m_nRightReserve = 5;
  BOOL m_bTracking = FALSE;
  int m_nHotItem = -1;
  int m_nHotCloseBox = -1;
  CToolTipCtrl m_toolTip;
};
