// SPDX-License-Identifier: GPL-3.0-or-later
// The archive configuration file over arbitrary bytes: decoded as UTF-16 (a byte-order mark,
// an odd last byte) and parsed over the built-in defaults. It never faults; every department
// offers "<žádné>" first, and every template is normalised (no apostrophe, no backslash, a
// folder ending in a separator).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "klu/wizards/archive/archive_config.h"

namespace {

void Require(bool holds) {
  if (!holds) std::abort();
}

void RequireNormalised(const std::wstring& text, bool folder) {
  Require(text.find_first_of(L"'\\") == std::wstring::npos);
  if (folder) Require(!text.empty() && text.back() == L'/');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::wstring text = ArchiveConfigTextOfBytes(std::string_view(reinterpret_cast<const char*>(data), size));
  ArchiveConfig config;
  ArchiveParameterTable table = DefaultArchiveParameters();
  if (ParseArchiveConfig(text, config, table) != ArchiveConfigStatus::kRead) return 0;
  for (const ArchiveDepartment& department : config.departments) {
    Require(!department.sections.empty() && department.sections.front() == L"<žádné>");
  }
  RequireNormalised(config.folder_template, true);
  RequireNormalised(config.agenda_folder_template, true);
  RequireNormalised(config.file_template, false);
  RequireNormalised(config.agenda_file_template, false);
  return 0;
}
