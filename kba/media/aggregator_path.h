// SPDX-License-Identifier: GPL-3.0-or-later
// The aggregator path (`CKluPath_Aggregaotr`, the class name as it is spelled): several
// locations shown as one folder. Its source runs the sources of all the locations into the
// folder through a forwarding updater, one batch per operation.
#pragma once

#include <vector>

#include "kba/media/item_base.h"

inline constexpr CLSID CLSID_KluPath_Aggregator = {
    0x2C408587, 0xFA59, 0x4714, {0x92, 0xCD, 0x15, 0x2A, 0x79, 0xF6, 0x4E, 0x0C}};

// An aggregator of the paths (a reference each); E_INVALIDARG without paths or out.
extern "C" KBA_API HRESULT KluCreateAggregatorPath(IKluPath* const* paths, int count, IKluPath** out);
// An aggregator of the root and every folder below it, depth first, hidden folders left out.
extern "C" KBA_API HRESULT KluCreateFlatAggregatorPath(tagKdaContext* context, IKluPath* root, IKluPath** out);

// A new, empty aggregator path for the component engine (no reference); null when memory
// runs out.
IUnknown* KluConstructAggregatorPath(int unused);
