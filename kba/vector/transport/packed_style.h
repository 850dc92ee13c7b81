// SPDX-License-Identifier: GPL-3.0-or-later
// A style of a style manager packed into its own record, with the style's id as the record's id,
// for whoever sends styles ahead of the records that name them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

#include "kba/styles.h"
#include "platform/com/hresult.h"

// Packs the style `id` of `manager` into an aligned buffer and hands the record to `use`,
// answering its result; E_FAIL when the manager has no such style, E_OUTOFMEMORY, or the style's
// own failure.
template <typename Use>
HRESULT KvdWithStyleRecord(IOrvStyleManager* manager, uint32_t id, Use use) {
  void* found = nullptr;
  if (!manager || FAILED(manager->GetStyle(id, &found, IID_IOrvStyle)) || !found) return E_FAIL;
  auto* style = static_cast<IOrvStyle*>(found);
  uint32_t size = 0;
  HRESULT result = style->GetRecordSize(0, &size);
  std::vector<uint64_t> words;
  if (SUCCEEDED(result)) {
    try {
      words.resize((std::max<size_t>(size, sizeof(tagORVTRANSPORTHEADER_RT)) + 7) / 8);
    } catch (const std::bad_alloc&) {
      result = E_OUTOFMEMORY;
    }
  }
  if (SUCCEEDED(result)) result = style->WriteRecord(0, size, words.data());
  style->Release();
  if (FAILED(result)) return result;
  auto* record = reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(words.data());
  record->id = id;
  return use(record);
}
