// SPDX-License-Identifier: GPL-3.0-or-later
// The published classes of each listening process, kept in a file beside its socket
// ("ipc-<pid>.classes": the class names in UTF-8, each ended by a NUL), so that a search asks
// only the processes that publish the class it looks for.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kp::ui::ipc {

// The index file of the process that listens on `socket_path`.
std::string ClassIndexPath(const std::string& socket_path);
// Replaces the index of the process that listens on `socket_path` with `classes`, whole; 0 or
// the errno of the failure.
int WriteClassIndex(const std::string& socket_path, const std::vector<std::wstring>& classes);
// Whether the index of the process that listens on `socket_path` lists the class (letter case
// ignored); nothing when that process has no index.
std::optional<bool> IndexListsClass(const std::string& socket_path, const std::wstring& class_name);

}  // namespace kp::ui::ipc
