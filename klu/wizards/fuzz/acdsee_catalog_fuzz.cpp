// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the catalogue reader: records come only from the dialect the text
// was detected as, ratings stay within 0 to 5, every asset with a usable folder is found by
// its own path, and split keywords and read dates keep their shape.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "klu/wizards/acdsee_catalog.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  AcdSeeCatalog catalog;
  const bool read = catalog.Parse(bytes);
  const bool assets = catalog.LoadedFormat() == AcdSeeCatalog::kAssetRecords;
  Require(catalog.LoadedFormat() == AcdSeeCatalog::DetectFormat(bytes));
  Require(assets ? catalog.Files().empty() : catalog.Assets().empty());
  Require(read == !(catalog.Files().empty() && catalog.Assets().empty()));
  for (const AcdSeeAssetRecord& asset : catalog.Assets()) {
    Require(asset.rating <= 5);
    const auto path = AcdSeeCatalog::AssetPath(asset);
    if (path && !path->empty()) Require(catalog.FindAsset(*path) != nullptr);
    if (const auto date = AcdSeeCatalog::ParseAssetDate(asset.db_date)) {
      Require(date->millisecond >= 0 && date->millisecond <= 999 && date->second >= 0 && date->second < 60);
    }
  }
  for (const AcdSeeFileRecord& file : catalog.Files()) {
    if (!file.relative_filename.empty()) Require(catalog.FindFile(file.relative_filename) != nullptr);
    for (const std::string& keyword : AcdSeeCatalog::SplitKeywords(file.keywords)) {
      Require(!keyword.empty() && keyword.front() != ' ' && keyword.find_first_of("\r\n,;") == std::string::npos);
    }
    AcdSeeCatalog::ParseFileDate(file.date);
  }
  return 0;
}
