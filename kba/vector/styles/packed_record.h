// SPDX-License-Identifier: GPL-3.0-or-later
// A record packed in two passes (size, then fill) into an aligned buffer of its own, for the
// functions that create or send a style from values.
#pragma once

#include <cstdint>
#include <new>
#include <vector>

#include "kba/styles.h"
#include "platform/com/hresult.h"

// Packs with `pack(buffer, size)` and hands the record to `use(record)`, answering its result;
// E_INVALIDARG when the packer refuses the values, E_OUTOFMEMORY.
template <typename Pack, typename Use>
HRESULT KvdWithPackedRecord(Pack pack, Use use) {
  const uint32_t size = pack(nullptr, 0);
  if (size == 0) return E_INVALIDARG;
  std::vector<uint64_t> words;
  try {
    words.resize(size / 8 + 1);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  if (pack(words.data(), size) != size) return E_INVALIDARG;
  return use(reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(words.data()));
}
