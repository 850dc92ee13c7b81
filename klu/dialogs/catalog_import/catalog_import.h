// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the texts, keywords, dates and ratings of an ACDSee catalogue into the metadata of
// photos. A newer catalogue names each photo by its whole path; an older one by a path below
// the browser's folder or, through the "ACDDatabase.xml" of each photo's folder, by its name.
// Each photo takes the first record of its whole path or name, never one that only begins it.
#pragma once

#include <string>
#include <vector>

#include "klu/wizards/acdsee_catalog.h"

// What the user chose to import.
struct CatalogImportChoice {
  bool author = true;
  bool date_time = true;
  bool description = true;
  bool keywords = true;
  bool notes = true;
  bool join_keywords = true;  // merged into the photo's keywords, else replacing them
};

struct CatalogImportResult {
  int written = 0;     // photos that took their record's values
  int catalogues = 0;  // catalogues read; 0 means an older catalogue matched no folder
  std::vector<std::wstring> unwritten;  // photos whose file refused the values
};

// Imports `catalogue` (read from the file the user chose) into the photos, paths of this
// system in the order given; `browser_folder` is the folder the older dialect's relative paths
// start from.
CatalogImportResult ImportCatalog(const AcdSeeCatalog& catalogue, const std::wstring& browser_folder,
                                  const std::vector<std::wstring>& photos, const CatalogImportChoice& choice);
