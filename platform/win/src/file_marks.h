// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows attribute bits that have no POSIX meaning (read-only on a folder, hidden and
// system on anything) kept in the user extended attribute "user.kelvo.attributes" as a
// decimal number. A file system without user extended attributes keeps none of them.
#pragma once

#include <string>
#include <string_view>

#include "platform/win/types.h"

namespace kp {

// The bits the extended attribute can hold.
constexpr DWORD kFileMarkBits = 0x7;  // FILE_ATTRIBUTE_READONLY | HIDDEN | SYSTEM

// The marks of the path (following links); 0 when it has none or they cannot be read.
DWORD ReadFileMarks(const std::string& path);

// The marks of `name` inside the open folder `folder` (following links), without walking the
// folder's path again. On a kernel that cannot read an extended attribute relative to a folder
// the whole path, `folderPath` (ending in '/') followed by the name, is read instead.
DWORD ReadFileMarksAt(int folder, const std::string& name, std::string_view folderPath);

// Stores the marks (only kFileMarkBits count); 0 removes the attribute. Answers 0 or the errno
// of the failure; removing marks that a file system cannot keep is no failure.
int WriteFileMarks(const std::string& path, DWORD marks);

// Gives the open file the marks that the path has (for a file written anew and renamed over
// the path). Failures are ignored: the marks are lost, the file is not.
void CopyFileMarks(const std::string& path, int fd);

}  // namespace kp
