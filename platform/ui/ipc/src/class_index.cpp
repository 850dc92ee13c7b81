// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/ipc/src/class_index.h"

#include <fstream>

#include "platform/win/file_replace.h"
#include "platform/win/text.h"

namespace kp::ui::ipc {

std::string ClassIndexPath(const std::string& socket_path) { return socket_path + ".classes"; }

int WriteClassIndex(const std::string& socket_path, const std::vector<std::wstring>& classes) {
  std::string bytes;
  for (const std::wstring& name : classes) {
    bytes += WideToUtf8(name);
    bytes += '\0';
  }
  // The index goes with its process (and its socket), so a crash of the system leaves nothing it
  // would have to find again: it is replaced whole for the readers, without a disk sync.
  return ReplaceFileContentForReaders(ClassIndexPath(socket_path), bytes);
}

std::optional<bool> IndexListsClass(const std::string& socket_path, const std::wstring& class_name) {
  std::ifstream in(ClassIndexPath(socket_path), std::ios::binary);
  if (!in) return std::nullopt;
  for (std::string name; std::getline(in, name, '\0');) {
    if (EqualsNoCase(Utf8ToWide(name), class_name)) return true;
  }
  return false;
}

}  // namespace kp::ui::ipc
