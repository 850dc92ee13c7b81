// SPDX-License-Identifier: GPL-3.0-or-later
// The folder-model object behind a folder handle the media layer hands out.
#pragma once

#include <string>

#include "kba/folder_items.h"
#include "platform/com/unknown.h"

// The folder's IKdaFolder; null when the handle is null or is no folder.
inline kp::ComPtr<IKdaFolder> FolderObject(IUnknown* folder) {
  kp::ComPtr<IKdaFolder> object;
  if (folder) folder->QueryInterface(IID_IKdaFolder, object.PutVoid());
  return object;
}

// The file-system path of the folder's own location; empty when it has none.
inline std::wstring FolderFilePath(IUnknown* folder) {
  wchar_t path[MAX_PATH] = {};
  kp::ComPtr<IKdaItem> own;
  const kp::ComPtr<IKdaFolder> object = FolderObject(folder);
  if (object && SUCCEEDED(object->GetItem(nullptr, own.Put(), 5)) && own) own->GetFilePath(path, MAX_PATH);
  return path;
}
