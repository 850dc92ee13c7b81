// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes, as a desktop entry file, to the reader of its name and program. A
// program read is never empty and never longer than the text it came from.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "klu/shell/services/desktop_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  DesktopProgram program;
  if (ReadDesktopProgram(text, &program) && (program.program.empty() || program.program.size() > size)) std::abort();
  if (program.name.size() > size) std::abort();
  return 0;
}
