// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/shell/panels/module_tab_bars.h"

// Builds the RAW tab's one panel around a converter window that already exists, deleting the view
// again when its own window cannot be created, and lays the bar out last, once the view is in the
// tree.
CTabPanel* CRAWTabBar::CreateRAWPanel(HWND converter) {
  auto* view = new CRAWPanelView;
  if (!view->CreatePanel(this, kPanelRaw)) {
    delete view;
    return nullptr;
  }
  view->SetContent(converter);
  AddPanel(view);
  CTabPanel* node = InsertPanelAsColumn(view);
  LayoutPanels();
  return node;
}
