// SPDX-License-Identifier: GPL-3.0-or-later
// Page streams for the page engine's clipboard tests: a stream header with its total and symbol
// mark in a block of any size, and global memory handed to a data object.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/ui/ole.h"
#include "platform/win/global_memory.h"

namespace kelvo::test {

// A stream of `size` bytes (at least the 92 of a header) whose header says `total` and marks
// a symbol or not; the bytes after the header count up.
inline std::vector<uint8_t> PageStream(size_t size, uint32_t total, uint32_t symbol) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 92; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7);
  const uint32_t fields[][2] = {{0, 92},  {4, 0xD4015ADD}, {8, 0x12345678}, {20, 25400},
                                {32, 92}, {44, symbol},    {56, total}};
  for (const auto& field : fields) std::memcpy(bytes.data() + field[0], &field[1], 4);
  return bytes;
}

// Hands the data object a new movable block holding the bytes under the format.
inline HRESULT SetGlobal(IDataObject* data, UINT format, const void* bytes, size_t size) {
  STGMEDIUM medium{};
  medium.tymed = TYMED_HGLOBAL;
  medium.hGlobal = GlobalAlloc(GMEM_MOVEABLE, size);
  std::memcpy(GlobalLock(medium.hGlobal), bytes, size);
  GlobalUnlock(medium.hGlobal);
  FORMATETC etc{static_cast<CLIPFORMAT>(format), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  const HRESULT hr = data->SetData(&etc, &medium, TRUE);
  if (FAILED(hr)) GlobalFree(medium.hGlobal);
  return hr;
}

}  // namespace kelvo::test
