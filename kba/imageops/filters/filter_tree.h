// SPDX-License-Identifier: GPL-3.0-or-later
// The filter tree's records, for the exports and for the code that fills the tree.
#pragma once

#include <list>
#include <string>

#include "kba/kpi_filter_tree.h"
#include "kba/kpi_plugin.h"

struct KPITreeFilter {
  std::string name;
  std::string path;  // of its plug-in file
  int index = 0;     // its position in the file's filter walk, from 0
  int menuId = -1;   // given by the last menu built; -1 for none
};

struct KPITreeCategory {
  std::string name;
  std::list<KPITreeFilter> filters;  // descending by name, each name once
};

struct KPIFilterTree {
  std::list<KPITreeCategory> categories;  // descending by name
  std::list<std::string> folders;         // the most recently added first
  int filterCount = 0;                    // 0: not counted yet
};

// Adds the filter to its category (made at its place when missing) unless the category holds a
// filter of that name already.
void AddTreeFilter(KPIFilterTree& tree, const std::string& category, KPITreeFilter filter);
// Whether the folder, or a folder holding it, is listed (compared without regard to case).
bool IsTreeFolderListed(const KPIFilterTree& tree, const std::string& folder);
