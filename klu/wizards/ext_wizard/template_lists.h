// SPDX-License-Identifier: GPL-3.0-or-later
// The category combo and the template list of a wizard's template page, filled from a template
// catalogue: one with GetCategories (texts, in the catalogue's order) and GetTemplates (owning
// pointers to templates with GetName, GetIcon and HasCategory). Each row's object is its
// template.
#pragma once

#include <string>

#include "klu/controls/lists/image_list_ctrl.h"
#include "platform/ui/afx/afxcombo.h"
#include "platform/ui/afx/afxstr.h"
#include "platform/ui/list_view.h"

template <class Catalogue>
void FillTemplateCategories(CComboBox& categories, const Catalogue& catalogue) {
  for (const std::wstring& category : catalogue.GetCategories()) categories.AddString(category.c_str());
}

// The list holds the catalogue's templates of the combo's chosen category (of the empty one when
// none is chosen), captioned with their names and shown by their icons.
template <class Catalogue>
void ListTemplatesOfChosenCategory(CImageListCtrl& list, CComboBox& categories, const Catalogue& catalogue) {
  CString category;
  const int chosen = categories.GetCurSel();
  if (chosen >= 0) categories.GetLBText(chosen, category);
  const std::wstring text = category.GetString();
  list.DeleteAllItems();
  for (const auto& entry : catalogue.GetTemplates()) {
    if (!entry->HasCategory(text)) continue;
    list.AddImage(entry->GetName().c_str(), entry->GetIcon(), L"", TRUE, FALSE, entry.get(), FALSE);
  }
}

// Selects and focuses the first row; nothing in an empty list.
inline void SelectFirstTemplate(CImageListCtrl& list) {
  if (list.GetItemCount() > 0) list.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}
