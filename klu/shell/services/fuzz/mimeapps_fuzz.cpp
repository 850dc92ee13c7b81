// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes, as a user's mimeapps.list, to the key-file check and to the reader of
// a type's default. A default read is a part of the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "klu/shell/services/desktop_associations.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  IsWellFormedKeyFile(text);
  for (const char* type : {"image/jpeg", "image/png", ""}) {
    const std::string found = DefaultsInMimeApps(text, type);
    if (!found.empty() && text.find(found) == std::string::npos) std::abort();
  }
  return 0;
}
