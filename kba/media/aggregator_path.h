// SPDX-License-Identifier: GPL-3.0-or-later
// The aggregator path (`CKluPath_Aggregaotr`, the class name as it is spelled): several
// locations shown as one folder. Its source runs the sources of all the locations into the
// folder through a forwarding updater, one batch per operation.
#pragma once

#include <vector>

#include "kba/media/item_base.h"

// A new, empty aggregator path for the component engine (no reference); null when memory
// runs out.
IUnknown* KluConstructAggregatorPath(int unused);
