// SPDX-License-Identifier: GPL-3.0-or-later
// The column of adjustment panels at the main window's side: the tab strip on top and below it
// the panel list, which holds the seventeen panels in their fixed order, shows those of the
// selected tab, and passes the main window's calls (a parameter changed, a tool's state, a
// reload, a new preview image, a flush of held-back changes) to every panel, with the panel's
// writes suppressed while it refreshes.
#pragma once

#include <array>

#include "kba/kim.h"
#include "kdrk/panels/panel_tab_ctrl.h"
#include "klu/controls/panels/panel_list.h"

namespace kdrk {

class CBasePanelGroup;
class CParamLib;

constexpr int kPanelCount = 17;

class CRawPanelCtrl : public CExtPanelCtrl {
 public:
  CRawPanelCtrl();

  BOOL Create(CWnd* parent, const RECT& rect, UINT id);
  // Makes the panels over the record (the list owns them) and lays the list out.
  void CreatePanels(CParamLib* settings);
  // The panel at its place in the fixed order, null when it was not made.
  CBasePanelGroup* Panel(int order) const { return panels_[static_cast<size_t>(order)]; }
  CParamLib* Settings() const { return settings_; }

  // The main window's calls to every panel.
  void OnParamChanged(UINT id);
  void OnToolState(UINT code, int value);
  void Reload(int flags);
  void OnImageDeveloped(HIMAGE image);
  void FlushPendingChanges();
  // The delay after which every panel's sliders report a drag.
  void SetSliderDelay(UINT milliseconds);

  // Shows the panels of a tab id, or all for -1, from the top of the list.
  void SetTabFilter(int filter);
  // Repaints a panel's header when it is shown under the filter.
  void RedrawPanel(int panel);

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  template <typename Call>
  void Refresh(Call call);
  void PaintFrame();

  CParamLib* settings_ = nullptr;
  // Owned by the panel list once made.
  std::array<CBasePanelGroup*, kPanelCount> panels_{};
};

class CRawPanelMaster : public CWnd {
 public:
  static constexpr int kTabStripHeight = 30;

  CRawPanelMaster();
  BOOL Create(CWnd* parent, const RECT& rect, UINT id);
  CRawPanelCtrl& Panels() { return panels_; }
  CExtPanelTabCtrl& Tabs() { return tabs_; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void Place(int width, int height);

  CRawPanelCtrl panels_;
  CExtPanelTabCtrl tabs_;
};

}  // namespace kdrk
