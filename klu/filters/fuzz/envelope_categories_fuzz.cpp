// SPDX-License-Identifier: GPL-3.0-or-later
// The envelope category reader over arbitrary envelopes.ini bytes, written into a category
// folder of a scratch envelopes folder: it never faults, a name never exceeds the name size,
// and the folder is listed exactly when it has a name.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

#include "klu/filters/envelope_categories.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace fs = std::filesystem;
  static const fs::path root = [] {
    const fs::path dir = fs::temp_directory_path() / ("envelope_fuzz_" + std::to_string(getpid()));
    fs::create_directories(dir / "frames");
    std::atexit([] {
      std::error_code error;
      fs::remove_all(fs::temp_directory_path() / ("envelope_fuzz_" + std::to_string(getpid())), error);
    });
    return dir;
  }();
  const fs::path ini = root / "frames" / "envelopes.ini";
  FILE* file = std::fopen(ini.c_str(), "wb");
  if (!file) return 0;
  if (size > 0) std::fwrite(data, 1, size, file);
  std::fclose(file);
  const std::wstring name = ReadEnvelopeCategoryName(ini.wstring());
  if (name.size() >= static_cast<size_t>(kEnvelopeCategoryNameSize)) std::abort();
  const auto categories = ListEnvelopeCategories(root.wstring());
  if (categories.size() != (name.empty() ? 0u : 1u)) std::abort();
  if (!categories.empty() && (categories[0].name != name || categories[0].folder != L"frames")) std::abort();
  return 0;
}
