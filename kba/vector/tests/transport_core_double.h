// SPDX-License-Identifier: GPL-3.0-or-later
// The transport core a test stands in for: a test writes what it sends and what its channel
// holds; opening and closing channels is not for the test doubles (E_NOTIMPL).
#pragma once

#include "kba/orv_transport.h"

namespace kelvo::test {

struct CoreWithoutChannels : IOrvTransportCore {
  HRESULT OpenChannel(IUnknown*, IOrvStyleManager*, void**, int32_t, int32_t, int32_t, int32_t) override {
    return E_NOTIMPL;
  }
  HRESULT OpenDocumentChannel(void**) override { return E_NOTIMPL; }
  HRESULT OpenMappedChannel(IUnknown*, void**) override { return E_NOTIMPL; }
  HRESULT OpenMappedDocumentChannel(void**) override { return E_NOTIMPL; }
  HRESULT CloseChannel(void*, intptr_t) override { return E_NOTIMPL; }
  HRESULT SetChannelOption(void*, uint32_t, intptr_t) override { return E_NOTIMPL; }
  HRESULT GetChannelRecord(void*, tagORVTRANSPORTHEADER_RT** record) override {
    if (record) *record = nullptr;
    return E_NOTIMPL;
  }
};

}  // namespace kelvo::test
