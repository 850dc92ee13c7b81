// SPDX-License-Identifier: GPL-3.0-or-later
// The display names of a folder object's selected items, for the materialising tests.
#pragma once

#include <set>
#include <string>

#include "kba/folder_items.h"
#include "platform/com/unknown.h"
#include "platform/win/text.h"

inline std::set<std::string> SelectedItemNames(IKdaFolder* folder) {
  std::set<std::string> names;
  kp::ComPtr<IKdaFolderEnum> selection;
  if (!folder || FAILED(folder->EnumItems(KDA_LIST_SELECTION_ORDERED, TRUE, selection.Put()))) return names;
  KDAITEM item = nullptr;
  while (selection->Next(&item) == S_OK) {
    kp::ComPtr<IKdaItem> object;
    wchar_t name[260] = {};
    if (SUCCEEDED(folder->GetItem(item, object.Put(), 0)) && SUCCEEDED(object->GetDisplayName(name, 260))) {
      names.insert(kp::WideToUtf8(name));
    }
  }
  return names;
}
