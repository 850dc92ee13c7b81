// SPDX-License-Identifier: GPL-3.0-or-later
// A data object offering a dropped file list as the desktop's uri lists give it.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "kba/drag_drop.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/ole.h"
#include "platform/win/global_memory.h"

namespace vexport::test {

// A CF_HDROP list of the names, narrow (UTF-8) as the desktop's uri lists give them.
inline IDataObject* DroppedFiles(const std::vector<std::filesystem::path>& files) {
  std::string list;
  for (const std::filesystem::path& file : files) list += file.string() + '\0';
  list += '\0';
  HGLOBAL block = GlobalAlloc(GHND, sizeof(DROPFILES) + list.size());
  auto* drop = static_cast<DROPFILES*>(GlobalLock(block));
  *drop = DROPFILES{sizeof(DROPFILES), {0, 0}, FALSE, FALSE};
  std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), list.data(), list.size());
  GlobalUnlock(block);
  IDataObject* data = nullptr;
  EXPECT_EQ(Kda::CreateDataObject(&data), S_OK);
  FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  STGMEDIUM medium{};
  medium.tymed = TYMED_HGLOBAL;
  medium.hGlobal = block;
  EXPECT_EQ(data->SetData(&format, &medium, TRUE), S_OK);
  return data;
}

}  // namespace vexport::test
