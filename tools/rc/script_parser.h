// SPDX-License-Identifier: GPL-3.0-or-later
// The statements of a preprocessed resource script: LANGUAGE and STRINGTABLE. Other resource
// statements are refused as not supported yet.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/rc/lexer.h"

namespace rc {

// The language of resources when no LANGUAGE statement names one: US English, as with RC.
inline constexpr uint16_t kDefaultLanguage = 0x0409;

struct StringResource {
  uint16_t language = 0;
  uint16_t id = 0;
  std::u16string text;
};

struct ResourceScript {
  std::vector<StringResource> strings;  // ids are unique per language
};

// Throws SourceError.
ResourceScript ParseScript(const std::vector<Token>& tokens);

}  // namespace rc
