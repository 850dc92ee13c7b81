// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/transport/record_delivery.h"

#include "kba/orv_transport.h"
#include "platform/com/hresult.h"

// Offers the record to one interface only: a failure from SendRecord goes back to the caller as it
// is, and Receive is not tried after it.
HRESULT KvdDeliverRecord(IUnknown* receiver, tagORVTRANSPORTHEADER_RT* record, uint32_t flags, void* context) {
  if (!receiver) return E_INVALIDARG;
  void* found = nullptr;
  if (SUCCEEDED(receiver->QueryInterface(IID_IOrvTransportCore, &found)) && found) {
    auto* core = static_cast<IOrvTransportCore*>(found);
    const HRESULT sent = core->SendRecord(record, flags, context);
    // Gives back the reference QueryInterface added; the result is kept first because core may not
    // be used afterwards.
    core->Release();
    return sent;
  }
  if (SUCCEEDED(receiver->QueryInterface(IID_IOrvTransportSide, &found)) && found) {
    auto* side = static_cast<IOrvTransportSide*>(found);
    const HRESULT received = side->Receive(record, flags, context);
    side->Release();
    return received;
  }
  return E_INVALIDARG;
}
