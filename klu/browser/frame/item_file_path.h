// SPDX-License-Identifier: GPL-3.0-or-later
// The file path of a folder's item, as the browser's parts read it.
#pragma once

#include <string>

#include "kba/folder_items.h"

// The item's file path; empty for a null item or one without a file.
inline std::wstring FilePathOf(IKdaItem* item) {
  wchar_t path[MAX_PATH] = {};
  if (item == nullptr || FAILED(item->GetFilePath(path, MAX_PATH))) return {};
  return path;
}
