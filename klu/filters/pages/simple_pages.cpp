// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/filters/pages/simple_pages.h"

#include <new>

#include "klu/filters/pages/simple_page_groups.h"

// Turns a template id into a new setting page: CreateSimpleFilterPage asks the groups in turn
// until one answers, and a group with no class for the id searches its tables here. Null means no
// match or no memory.
CFilterPage2* CreateTablePage(std::span<const SimplePageTable> tables, UINT templateId) {
  for (const SimplePageTable& table : tables)
    if (table.templateId == templateId) return new (std::nothrow) CSimpleFilterPage(table);
  return nullptr;
}

CFilterPage2* CreateSimpleFilterPage(UINT templateId) {
  for (auto* group : {CreateButtonToEnhancementPage, CreateBlurToCropPage, CreateEqualizeToProfilePage, CreateMixToWavesPage,
                      CreateRotateShadowTemperaturePage}) {
    if (CFilterPage2* page = group(templateId)) return page;
  }
  return nullptr;
}
