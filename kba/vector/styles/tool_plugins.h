// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's list of tool plug-ins, loaded from the class ids of the description files.
#pragma once

#include "kba/tool_plugins.h"
#include "kba/vector/styles/tools_menu.h"

// Loads the plug-ins of "ID" > (element) > "CLSID" of the description files.
HRESULT KvdLoadToolPluginsOf(const char* element, const KvdDescriptionScan& scan = KvdScanDescriptionFiles);
// The core plug-ins, and in the maker's drawing program the tool plug-ins as well.
HRESULT KvdLoadToolPlugins(const KvdDescriptionScan& scan = KvdScanDescriptionFiles);
// Lets every plug-in go, each told first; the class ids met stay known.
void KvdUnloadToolPlugins();
// Forgets the class ids met, so that a new start loads them again.
void KvdForgetToolPlugins();
