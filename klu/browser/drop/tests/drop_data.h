// SPDX-License-Identifier: GPL-3.0-or-later
// Data objects as a drag from another program brings them: one block of a format set on the
// suite's data object, and a list of files as the desktop's file list.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "kba/drag_drop.h"
#include "platform/ui/ole.h"
#include "platform/win/global_memory.h"

inline void SetBlock(IDataObject* data, UINT format, const void* bytes, size_t size, LONG index = -1) {
  const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
  std::memcpy(GlobalLock(block), bytes, size);
  GlobalUnlock(block);
  FORMATETC fmt{static_cast<CLIPFORMAT>(format), nullptr, DVASPECT_CONTENT, index, TYMED_HGLOBAL};
  STGMEDIUM medium{};
  medium.tymed = TYMED_HGLOBAL;
  medium.hGlobal = block;
  ASSERT_EQ(data->SetData(&fmt, &medium, TRUE), S_OK);
}

inline kp::ComPtr<IDataObject> FileData(const std::vector<std::filesystem::path>& files) {
  std::wstring list;
  for (const std::filesystem::path& file : files) list += file.wstring() + L'\0';
  list += L'\0';
  std::vector<uint8_t> block(sizeof(DROPFILES) + list.size() * sizeof(wchar_t));
  const DROPFILES header{sizeof(DROPFILES), {0, 0}, FALSE, TRUE};
  std::memcpy(block.data(), &header, sizeof header);
  std::memcpy(block.data() + sizeof header, list.data(), list.size() * sizeof(wchar_t));
  kp::ComPtr<IDataObject> data;
  EXPECT_EQ(Kda::CreateDataObject(data.Put()), S_OK);
  SetBlock(data.Get(), CF_HDROP, block.data(), block.size());
  return data;
}
