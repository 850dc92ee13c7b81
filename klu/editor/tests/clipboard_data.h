// SPDX-License-Identifier: GPL-3.0-or-later
// A data object of the drag-and-drop services holding blocks of bytes, each in its clipboard
// format, as another program's copy or drop offers them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "kba/drag_drop.h"
#include "platform/ui/ole.h"
#include "platform/win/global_memory.h"

inline kp::ComPtr<IDataObject> DataObjectOf(const std::vector<std::pair<UINT, std::vector<uint8_t>>>& blocks) {
  kp::ComPtr<IDataObject> data;
  EXPECT_EQ(Kda::CreateDataObject(data.Put()), S_OK);
  for (const auto& [format, bytes] : blocks) {
    FORMATETC wanted{static_cast<CLIPFORMAT>(format), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium{};
    medium.tymed = TYMED_HGLOBAL;
    medium.hGlobal = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    std::memcpy(GlobalLock(medium.hGlobal), bytes.data(), bytes.size());
    GlobalUnlock(medium.hGlobal);
    EXPECT_EQ(data->SetData(&wanted, &medium, TRUE), S_OK);
  }
  return data;
}
