// SPDX-License-Identifier: GPL-3.0-or-later
// The tab set's side of a RAW converter window going away.
#include "klu/shell/frame/module_tab_set.h"

void CModuleTabSet::DetachRawWindow(HWND converter) {
  const int index = FindRawTab(converter);
  if (index < 0) return;
  CloseTab(index);
  m_bRawPending = FALSE;
}
