// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/utils/ozi_explorer_api.h"

// Answers with fixed results and keeps no state, so the calls may come in any order.
int LoadOziExplorerApi() { return -1; }

int UnloadOziExplorerApi() { return 0; }

bool IsOziExplorerApiLoaded() { return false; }
