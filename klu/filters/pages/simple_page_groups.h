// SPDX-License-Identifier: GPL-3.0-or-later
// The groups of simple setting pages, each in its own file, and the plain table page.
#pragma once

#include <span>

#include "klu/filters/pages/simple_page.h"

// A plain table page of the table with that template, or null.
CFilterPage2* CreateTablePage(std::span<const SimplePageTable> tables, UINT templateId);

// Each group's page of that template, or null when the group has none.
CFilterPage2* CreateButtonToEnhancementPage(UINT templateId);
CFilterPage2* CreateBlurToCropPage(UINT templateId);
CFilterPage2* CreateEqualizeToProfilePage(UINT templateId);
CFilterPage2* CreateMixToWavesPage(UINT templateId);
CFilterPage2* CreateRotateShadowTemperaturePage(UINT templateId);
