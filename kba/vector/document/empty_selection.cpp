// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/document/empty_selection.h"

#include <new>

// The member initializer zeroes info_ first, so fields not set here, count among them, start at
// zero; GetInfo relies on that.
CEmptySelection::CEmptySelection() {
  info_.size = sizeof info_;
  info_.page = -1;
  info_.layer = -1;
  info_.quiet = 1;
  info_.type_count = 11;
}

HRESULT CEmptySelection::Init(IUnknown* document) { return document ? S_OK : E_INVALIDARG; }

HRESULT CEmptySelection::QueryCommandStatus(const uint32_t* ids, void**, uint32_t count, int32_t, int32_t,
                                            int32_t* status) {
  // Null arrays pass when count is 0, since the loop then touches neither.
  if (count && (!ids || !status)) return E_INVALIDARG;
  for (uint32_t i = 0; i < count; ++i) status[i] = 0;  // nothing is selected to act on
  return S_OK;
}

HRESULT CEmptySelection::PackObjects(tagORVTRANSPORTHEADER_RT*** out, uint32_t* count, uint32_t, int32_t) {
  if (!out || !count) return E_INVALIDARG;
  *out = nullptr;
  *count = 0;
  return S_FALSE;
}

HRESULT CEmptySelection::FreePackedObjects(tagORVTRANSPORTHEADER_RT** records, uint32_t count) {
  // Accepts the null and 0 that PackObjects hands out; null with a count of 2 fails. Nothing is
  // freed.
  return records || count == 0 ? S_OK : E_INVALIDARG;
}

HRESULT CEmptySelection::GetInfo(const tagSELECTIONINFO** out) {
  // The pointer is into this object, so it lasts no longer than the selection.
  if (out) *out = &info_;
  return info_.count ? S_OK : S_FALSE;
}

// Gives null when the allocation fails.
IUnknown* KvdConstructSelection(int) { return static_cast<IOrvSelection*>(new (std::nothrow) CEmptySelection); }
