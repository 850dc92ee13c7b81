// SPDX-License-Identifier: GPL-3.0-or-later
// The tab set's lookups over its RAW tabs (kind 4), as the main frame's link to the RAW
// converter asks them.
#include <cwchar>

#include "klu/shell/frame/main_bar.h"
#include "klu/shell/frame/module_tab_set.h"
#include "platform/ui/user.h"

int CModuleTabSet::FindRawTab(HWND converter) const {
  if (converter == nullptr) return -1;
  for (int index = 0; index < GetTabCount(); ++index) {
    const ModuleTab& tab = GetTab(index);
    if (tab.nKind == ModuleTab::kRaw && tab.pBar->GetSinglePanelWindow() == converter) return index;
  }
  return -1;
}

void CModuleTabSet::SetTabTexts(int index, const wchar_t* fullText, const wchar_t* caption) {
  if (index < 0 || index >= GetTabCount()) return;
  ModuleTab& tab = *m_tabs[static_cast<size_t>(index)];
  const auto copy = [](wchar_t (&out)[260], const wchar_t* text) {
    wcsncpy(out, text != nullptr ? text : L"", std::size(out) - 1);
    out[std::size(out) - 1] = L'\0';
  };
  copy(tab.szFullText, fullText);
  copy(tab.szCaption, caption);
  TabsChanged();
  if (m_pMainBar) ::InvalidateRect(m_pMainBar->Tabs().GetSafeHwnd(), nullptr, FALSE);
}

void CModuleTabSet::DetachRawWindow(HWND converter) {
  const int index = FindRawTab(converter);
  if (index < 0) return;
  CloseTab(index);
  m_bRawPending = FALSE;
}
