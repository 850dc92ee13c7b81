// SPDX-License-Identifier: GPL-3.0-or-later
// The file path of a folder's item, as the browser's parts read it.
#pragma once

#include <string>
#include <string_view>

#include "kba/folder_items.h"

// The item's file path written into `buffer`, without a copy; empty for a null item or one
// without a file.
inline std::wstring_view FilePathIn(IKdaItem* item, wchar_t (&buffer)[MAX_PATH]) {
  buffer[0] = L'\0';
  if (item == nullptr || FAILED(item->GetFilePath(buffer, MAX_PATH))) return {};
  return buffer;
}

// The item's file path; empty for a null item or one without a file.
inline std::wstring FilePathOf(IKdaItem* item) {
  wchar_t path[MAX_PATH];
  return std::wstring(FilePathIn(item, path));
}
