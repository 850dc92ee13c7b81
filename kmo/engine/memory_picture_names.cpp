// SPDX-License-Identifier: GPL-3.0-or-later
#include "kmo/engine/memory_picture_names.h"

#include <cwctype>

bool IsMemoryPictureName(std::wstring_view name) {
  constexpr std::wstring_view kPrefix = L"HIMAGE:";
  if (name.size() < kPrefix.size()) return false;
  for (size_t i = 0; i < kPrefix.size(); ++i) {
    if (std::towupper(name[i]) != kPrefix[i]) return false;
  }
  return true;
}
