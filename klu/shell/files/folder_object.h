// SPDX-License-Identifier: GPL-3.0-or-later
// The folder-model object behind a folder handle the media layer hands out.
#pragma once

#include "kba/folder_items.h"
#include "platform/com/unknown.h"

// The folder's IKdaFolder; null when the handle is null or is no folder.
inline kp::ComPtr<IKdaFolder> FolderObject(IUnknown* folder) {
  kp::ComPtr<IKdaFolder> object;
  if (folder) folder->QueryInterface(IID_IKdaFolder, object.PutVoid());
  return object;
}
