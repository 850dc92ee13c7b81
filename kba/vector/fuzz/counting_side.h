// SPDX-License-Identifier: GPL-3.0-or-later
// A transport side that keeps nothing: it numbers the styles it receives from 1 on, counts the
// records and tracks how many groups are open. The calendar records fuzz target and the
// calendar layout benchmark send into it.
#pragma once

#include <cstdint>

#include "kba/orv_transport.h"

class CountingSide final : public IOrvTransportSide {
 public:
  HRESULT QueryInterface(REFIID iid, void** out) override {
    *out = nullptr;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IOrvTransportSide)) return E_NOINTERFACE;
    *out = static_cast<IOrvTransportSide*>(this);
    return S_OK;
  }
  // Lives on its user's stack.
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT Receive(tagORVTRANSPORTHEADER_RT* record, uint32_t, void*) override {
    const uint32_t type = record->type & 0xFFFF;
    if (type == 65) ++open;
    if (type == 66) --open;
    if (type >= 10 && type <= 18) record->id = next_style++;
    ++records;
    return S_OK;
  }
  HRESULT Begin(void**, intptr_t) override { return S_OK; }
  HRESULT End(void*, intptr_t) override { return S_OK; }
  HRESULT SetOption(void*, uint32_t, intptr_t) override { return S_OK; }

  int open = 0;
  uint32_t next_style = 1;
  int64_t records = 0;
};
