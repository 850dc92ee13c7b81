// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/acquire/import/camera_item_name.h"

#include <limits.h>

#include "platform/win/text.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::wstring ReduceCameraItemName(std::string_view raw) {
  const size_t slash = raw.find_last_of("/\\");
  if (slash != std::string_view::npos) raw.remove_prefix(slash + 1);
  std::string name;
  for (const char c : raw) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) continue;
    name += c;
  }
  while (!name.empty() && IsBlank(name.front())) name.erase(name.begin());
  while (!name.empty() && IsBlank(name.back())) name.pop_back();
  if (name.empty() || name == "." || name == "..") return {};
  // Bytes that are not UTF-8 become replacement characters, which take more room on disk.
  std::wstring wide = kp::Utf8ToWide(name);
  if (kp::WideToUtf8(wide).size() > NAME_MAX) return {};
  return wide;
}
