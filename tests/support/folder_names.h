// SPDX-License-Identifier: GPL-3.0-or-later
// The display names of the items a folder lists, in its order.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "kba/folder_items.h"
#include "platform/com/unknown.h"
#include "platform/win/process.h"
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

// The folder on the path, once its source has finished (null when it cannot be bound);
// `set_up` may set its sort mode and filter before it lists.
inline kp::ComPtr<IKdaFolder> FinishedFolder(tagKdaContext* context, IKluPath* path,
                                             const std::function<void(IKdaFolder*)>& set_up = {}) {
  kp::ComPtr<IKdaFolder> folder;
  if (path) {
    EXPECT_EQ(path->BindToObject(context, IID_IKdaFolder, folder.PutVoid()), S_OK);
  }
  if (folder && set_up) set_up(folder.Get());
  for (int i = 0; i < 250 && folder; ++i) {
    folder->Refresh();
    folder->CheckForEvents();
    if (folder->IsSourceComplete()) break;
    Sleep(20);
  }
  if (folder) folder->CheckForEvents();
  return folder;
}
