// SPDX-License-Identifier: GPL-3.0-or-later
// The strip of tabs along the bottom of a panel view: the navigator switches between its
// folder tree, the timeline and the favourites with it. A click selects a tab and tells the
// panel; the tab under the mouse is highlighted.
#pragma once

#include <vector>

#include "platform/ui/afx/afxwnd.h"

class CPanelView;

struct PanelTab {
  wchar_t szCaption[260] = {};
  int nWidth = 0;
  int nValue = 0;
};

class CPanelViewTabCtrl : public CWnd {
 public:
  explicit CPanelViewTabCtrl(CPanelView* owner);

  // A visible child of the panel, named "PanelViewTabCtrl".
  BOOL Create(CWnd* parent, const RECT& rect);
  // Appends a tab as wide as its caption in the bold interface font plus 20; the window must exist.
  void AddTab(const wchar_t* caption, int value);
  // Indices at or above the tab count are ignored; a negative one clears the selection.
  void SelectTab(int index);
  RECT GetTabRect(int index) const;
  int GetTabCount() const { return static_cast<int>(m_tabs.size()); }
  int GetSelectedTab() const { return m_nSelected; }
  int GetHotTab() const { return m_nHot; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  int TabAt(POINT point) const;
  void Paint(HDC target);
  void PaintTab(HDC dc, int index);
  void OnMouseMove(POINT point);

  CPanelView* m_pOwner = nullptr;
  std::vector<PanelTab> m_tabs;
  int m_nSelected = -1;
  int m_nHeight = 0;
  int m_nLeftMargin = 4;
  BOOL m_bTracking = FALSE;
  int m_nHot = -1;
};
