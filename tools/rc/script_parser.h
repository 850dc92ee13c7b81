// SPDX-License-Identifier: GPL-3.0-or-later
// The statements of a preprocessed resource script: LANGUAGE, STRINGTABLE, and resources
// named by an integer id: MENU, MENUEX, ACCELERATORS, DIALOG, DIALOGEX, DLGINIT, RCDATA, and
// ICON, CURSOR and BITMAP, which name a file.
// Other resource statements are refused as not supported yet.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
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

// A resource compiled into its Windows binary layout.
struct CompiledResource {
  uint16_t type = 0;
  uint16_t name = 0;
  uint16_t language = 0;
  std::vector<std::byte> bytes;
};

struct ResourceScript {
  std::vector<StringResource> strings;       // ids are unique per language
  std::vector<CompiledResource> resources;   // (type, name, language) is unique
  std::vector<std::filesystem::path> files_read;  // the image files the statements named
};

// Throws SourceError.
ResourceScript ParseScript(const std::vector<Token>& tokens);

}  // namespace rc
