// SPDX-License-Identifier: GPL-3.0-or-later
// What the run of a filter needs of the plug-in module behind a state.
#pragma once

#include "kba/kpi_plugin.h"

// The entry point of the state's current filter. A native module is loaded on first need, by its
// absolute path and only when it lies in a folder of the plug-in folder list, and its PiPL filter
// names the function; null when the filter has none, the module may not or cannot be loaded (a PE
// module never can) or the function is missing. An entry point stored in the state is not used.
KPIEntryPoint FilterEntryPoint(const KPIPlugInState& state);
