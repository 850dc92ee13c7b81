// SPDX-License-Identifier: GPL-3.0-or-later
// The icon tabs above the adjustment panels: each tab shows the panels of one tab id, or all of
// them, in the panel list it filters. The selected tab is drawn over a band at the bottom, the
// tab under the pointer lightened, and each tab has its tooltip.
#pragma once

#include <vector>

#include "platform/ui/afx/afxctl.h"
#include "platform/ui/afx/afxwnd.h"

namespace kdrk {

class CRawPanelCtrl;

struct PanelTabItem {
  wchar_t tip[261];
  int icon;
  int filter;  // the tab id of the panels it shows, -1 for all
};

class CExtPanelTabCtrl : public CWnd {
 public:
  static constexpr int kTabWidth = 32, kTabHeight = 25, kBandHeight = 6;

  BOOL Create(CWnd* parent, const RECT& rect);
  void SetPanelList(CRawPanelCtrl* list) { list_ = list; }
  void AddTab(const wchar_t* tip, int icon, int filter);
  // Below the number of tabs: selected, repainted, and the panel list filtered by it.
  void SelectTab(int index);
  int GetSelectedTab() const { return selected_; }
  int GetHotTab() const { return hot_; }
  int GetTabCount() const { return static_cast<int>(tabs_.size()); }
  const PanelTabItem& GetTab(int index) const { return tabs_[static_cast<size_t>(index)]; }
  // The tab under a client point, -1 for none.
  int HitTest(POINT point) const;
  // Where tab i is drawn: 33 wide (neighbours share a column), 2 pixels lower unless selected.
  RECT TabRect(int index) const;
  CToolTipCtrl& GetToolTip() { return tooltip_; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void Paint(HDC target);
  void PaintTab(HDC dc, int index);
  void OnMouseMove(POINT point);
  void MakeToolTips();
  void Repaint();

  std::vector<PanelTabItem> tabs_;
  int selected_ = -1, hot_ = -1;
  BOOL tracking_ = FALSE;
  CToolTipCtrl tooltip_;
  CRawPanelCtrl* list_ = nullptr;
};

}  // namespace kdrk
