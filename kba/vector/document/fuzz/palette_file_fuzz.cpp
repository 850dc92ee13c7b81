// SPDX-License-Identifier: GPL-3.0-or-later
// Reads arbitrary bytes as a palette file (profile text, text in the ANSI code page, or raw
// colours), writes the palette back and reads that again: the second reading must give the
// same entries, and no reading may hold more entries than a palette can.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "kba/vector/document/palette.h"

namespace {

std::string FileNamed(const char* stem) {
  const char* folder = std::getenv("TMPDIR");
  return std::string(folder && *folder ? folder : "/tmp") + "/kelvo-palette-fuzz-" + std::to_string(getpid()) + stem;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string input = FileNamed(".pal"), output = FileNamed("-out.pal");
  FILE* file = std::fopen(input.c_str(), "wb");
  if (!file) return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  CKWPalette palette;
  palette.LoadFromFile(CKString(input.c_str()));
  if (palette.GetCount() > 65536) __builtin_trap();
  if (!palette.SaveToFile(CKString(output.c_str()))) return 0;
  CKWPalette again;
  again.LoadFromFile(CKString(output.c_str()));
  if (again.GetCount() != palette.GetCount()) __builtin_trap();
  for (long i = 0; i < palette.GetCount(); ++i) {
    if (again.GetColor(i)->GetType() != palette.GetColor(i)->GetType()) __builtin_trap();
  }
  std::remove(input.c_str());
  std::remove(output.c_str());
  return 0;
}
