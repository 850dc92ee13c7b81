// SPDX-License-Identifier: GPL-3.0-or-later
// The module tab set as a window of the stored tool bar layouts: the Manager's main and user
// bars live in the rebar of every Manager tab, which follows their layout and visibility.
#include "klu/browser/manager_rebar.h"
#include "klu/shell/frame/module_tab_set.h"
#include "klu/shell/panels/manager_tab_bar.h"

namespace {

bool IsManagerBar(int bar) {
  return bar == -1 || bar == CKluManagerReBar::kMainToolBar || bar == CKluManagerReBar::kUserToolBar;
}

template <typename Act>
void ForEachManagerBar(const std::vector<std::unique_ptr<ModuleTab>>& tabs, Act act) {
  for (const auto& tab : tabs) {
    if (tab->nKind == ModuleTab::kManager) act(*static_cast<CManagerTabBar*>(tab->pBar.get()));
  }
}

}  // namespace

void CModuleTabSet::RefreshToolBar(int bar, int argument1, int argument2) {
  if (!IsManagerBar(bar)) return;
  ForEachManagerBar(m_tabs, [=](CManagerTabBar& manager) { manager.RebuildRebarBands(bar, argument1, argument2); });
  Layout(FALSE);
}

void CModuleTabSet::ShowToolBar(int bar, BOOL show) {
  if (bar != CKluManagerReBar::kMainToolBar && bar != CKluManagerReBar::kUserToolBar) return;
  ForEachManagerBar(m_tabs, [=](CManagerTabBar& manager) { manager.ShowRebarBand(bar, show); });
  Layout(FALSE);
}
