// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes as a category's envelopes.ini: the name read (through the UTF-16 copy
// where one is made) stays within the longest name, and no temporary copy is left behind; the
// target's folder goes when it ends.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

#include "klu/wizards/postcards/envelope_library.h"

namespace {

namespace fs = std::filesystem;

// The target's own folder, removed with everything in it when the process ends.
struct ScratchFolder {
  fs::path path;
  ~ScratchFolder() {
    std::error_code error;
    fs::remove_all(path, error);
  }
};

size_t TemporaryFiles(const fs::path& folder) {
  size_t count = 0;
  for (const auto& entry : fs::directory_iterator(folder)) count += entry.path().filename().string().rfind("env", 0) == 0;
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const ScratchFolder scratch = [] {
    const fs::path folder = fs::temp_directory_path() / ("envelope_ini_fuzz." + std::to_string(getpid()));
    fs::create_directories(folder / "tmp");
    fs::create_directories(folder / "category");
    setenv("TMPDIR", (folder / "tmp").c_str(), 1);
    return ScratchFolder{folder};
  }();
  const fs::path& root = scratch.path;
  FILE* file = std::fopen((root / "category" / "envelopes.ini").c_str(), "wb");
  if (!file) std::abort();
  if (size > 0) std::fwrite(data, 1, size, file);
  std::fclose(file);
  const std::wstring name = ReadEnvelopeCategoryName((root / "category" / "envelopes.ini").wstring());
  if (name.size() >= kEnvelopeCategoryNameSize) std::abort();
  if (TemporaryFiles(root / "tmp") != 0) std::abort();
  return 0;
}
