// SPDX-License-Identifier: GPL-3.0-or-later
// The tables built from the description files at the engine's start: the command providers
// and the tools menu, kept until KvdDone.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "kba/vector/styles/command_strings.h"
#include "kba/vector/styles/tool_descriptions.h"

// Scans the description files with a handler, with or without language filtering; the engine
// scans the files beside the support library (KvdScanDescriptionFiles).
using KvdDescriptionScan = std::function<HRESULT(CParserHandler* handler, int language_filtering)>;

// Orders each level of the menu: entries with sub-entries first, then the others, each group
// by name in byte order, equal names in file order.
void KvdSortToolsMenu(std::vector<std::unique_ptr<KvdMenuItem>>* items);

HRESULT KvdLoadCommandProviders(const KvdDescriptionScan& scan = KvdScanDescriptionFiles);
HRESULT KvdLoadToolsMenu(const KvdDescriptionScan& scan = KvdScanDescriptionFiles);
// The providers, then (when they loaded) the menu.
HRESULT KvdLoadToolDescriptions(const KvdDescriptionScan& scan = KvdScanDescriptionFiles);
// Frees both tables with the provider components made so far, and forgets the plug-in
// classes met (the plug-ins themselves are unloaded before).
void KvdFreeToolTables();
