// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the postcards.xml reader: it never faults, appends nothing when it
// refuses the text, and keeps every name within the longest template name.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "klu/wizards/postcards/postcard_catalogue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<PostcardTemplate> templates;
  const bool parsed = ReadTemplates(std::string_view(reinterpret_cast<const char*>(data), size), &templates);
  if (!parsed && !templates.empty()) std::abort();
  for (const PostcardTemplate& card : templates) {
    if (card.name.size() > kPostcardNameLength) std::abort();
    if (card.kind != kPostcardCompact && card.kind != kPostcardLoose) std::abort();
  }
  return 0;
}
