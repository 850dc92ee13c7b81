// SPDX-License-Identifier: GPL-3.0-or-later
// The binding of the outside mapping program's programming interface for the GPS dialogs. That
// library does not exist for this system: loading answers -1 (cannot be loaded), so the dialogs
// treat the program as absent, and unloading has nothing to do.
#pragma once

// 0 when every entry point was bound, -1 when the library cannot be loaded, -2 when an entry
// point is missing. Here always -1.
int LoadOziExplorerApi();
// 0; nothing is loaded.
int UnloadOziExplorerApi();
// FALSE while no library is bound.
bool IsOziExplorerApiLoaded();
