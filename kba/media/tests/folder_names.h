// SPDX-License-Identifier: GPL-3.0-or-later
// The display names of the items a folder lists, in its order.
#pragma once

#include <string>
#include <vector>

#include "kba/folder_items.h"
#include "platform/com/unknown.h"
#include "platform/win/text.h"

inline std::vector<std::string> ListedNames(IKdaFolder* folder) {
  std::vector<std::string> names;
  kp::ComPtr<IKdaFolderEnum> walk;
  folder->EnumItems(KDA_LIST_ITEMS, TRUE, walk.Put());
  for (KDAITEM item = nullptr; walk && walk->Next(&item) == S_OK;) {
    kp::ComPtr<IKdaItem> object;
    wchar_t name[MAX_PATH] = {};
    if (SUCCEEDED(folder->GetItem(item, object.Put(), 5))) object->GetDisplayName(name, MAX_PATH);
    names.push_back(kp::WideToUtf8(name));
  }
  return names;
}
