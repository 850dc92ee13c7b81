// SPDX-License-Identifier: GPL-3.0-or-later
// How a packed record reaches a receiver that is given as any interface: through its transport
// core when it has one (the record goes over the core's channel `context`), else through its
// transport side (with `context` as the side's transfer context).
#pragma once

#include <cstdint>

#include "kba/styles.h"

// The receiver's answer; E_INVALIDARG for a null receiver or one with neither interface.
HRESULT KvdDeliverRecord(IUnknown* receiver, tagORVTRANSPORTHEADER_RT* record, uint32_t flags, void* context);
