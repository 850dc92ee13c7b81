// SPDX-License-Identifier: GPL-3.0-or-later
// The setting pages of the filter elements whose pages are mostly a table of their parameters.
#pragma once

#include "klu/filters/filter_page.h"

// The page of that template, or null when it is not one of these pages.
CFilterPage2* CreateSimpleFilterPage(UINT templateId);

// The creator of the filter registry's row whose page has that template.
template <UINT TemplateId>
CFilterPage2* CreateSimplePage() {
  return CreateSimpleFilterPage(TemplateId);
}
