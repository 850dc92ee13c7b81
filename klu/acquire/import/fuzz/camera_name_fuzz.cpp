// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes as a camera item's name and checks that what becomes a file name is a
// plain name: no separator, no NUL, never "." or "..", and short enough for a file name.
#include <limits.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "klu/acquire/import/camera_item_name.h"
#include "platform/win/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::wstring name = ReduceCameraItemName(std::string_view(reinterpret_cast<const char*>(data), size));
  if (name.empty()) return 0;
  if (name.find_first_of(L"/\\") != std::wstring::npos) __builtin_trap();
  if (name.find(L'\0') != std::wstring::npos) __builtin_trap();
  if (name == L"." || name == L"..") __builtin_trap();
  if (kp::WideToUtf8(name).size() > NAME_MAX) __builtin_trap();
  return 0;
}
