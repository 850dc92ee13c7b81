// SPDX-License-Identifier: GPL-3.0-or-later
// A folder of photos opened in a media context for the window programs whose wizards list it,
// scanned at once so that its items are there when the wizard opens.
#pragma once

#include <filesystem>

#include "kba/folder_api.h"
#include "platform/com/unknown.h"
#include "platform/win/text.h"

// The folder object of the path, empty when it does not open.
inline kp::ComPtr<IKdaFolder> OpenScannedFolder(tagKdaContext* context, const std::filesystem::path& path) {
  kp::ComPtr<IKdaFolder> folder;
  IUnknown* handle = KdaFolderOpenFromPathW(context, kp::Utf8ToWide(path.string()).c_str());
  if (handle == nullptr) return folder;
  KdaFolderForceRescan(handle);
  handle->QueryInterface(IID_IKdaFolder, folder.PutVoid());
  KdaFolderClose(handle);
  if (folder) folder->CheckForEvents();
  return folder;
}
