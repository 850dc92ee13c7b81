// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/utils/companion_files.h"

#include <algorithm>

void CollectCompanionFiles(const std::filesystem::path& file, std::vector<std::filesystem::path>* list,
                           const tagKdaSideFileKinds* kinds) {
  KdaSideFileList found;
  KdaCollectSideFiles(file.wstring().c_str(), &found, kinds);
  for (const KdaSideFileEntry& entry : found.entries) {
    const std::filesystem::path companion(entry.path);
    if (std::find(list->begin(), list->end(), companion) != list->end()) continue;
    list->push_back(companion);
  }
}
