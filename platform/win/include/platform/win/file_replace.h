// SPDX-License-Identifier: GPL-3.0-or-later
// Replacing the whole content of a file so that a crash, a full disk or a writer killed in the
// middle leaves either the old file or the new one whole, never a mix or an empty file.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/win/export.h"

namespace kp {

// The end of the chain of symbolic links that starts at path (at most 40 links): the file a
// replacement writes, so that the links stay links.
KPLATFORM_API std::string LinkChainEnd(std::string path);

// Writes the bytes to a new file beside target, forces them to the disk, renames the file over
// target and forces the folder's entries to the disk. The permissions and file marks of the file
// replaced are kept; a new target gets the permissions new files get. Answers 0 or the errno of
// the first step that failed; the new file is gone then, and target is as it was unless only the
// folder's final sync failed.
KPLATFORM_API int ReplaceFileContent(const std::string& target, std::string_view bytes);

// The same replacement without forcing anything to the disk: a reader still finds the old
// content or the new one whole, but after a crash of the system either may be there, or
// neither. For files that live no longer than the process that writes them (those of the
// runtime folder, which lies in memory and is emptied with each session), where a disk sync
// protects nothing and costs the writer its time.
KPLATFORM_API int ReplaceFileContentForReaders(const std::string& target, std::string_view bytes);

// Writes all the bytes to the descriptor, again after a short write or an interruption; false
// with errno (ENOSPC when the system takes nothing more).
KPLATFORM_API bool WriteAll(int fd, std::string_view bytes);

// The same for content that fill writes into the open new file piece by piece (false, with
// errno set, when it could not). A symbolic link named target is never followed: it is
// replaced like any entry, and its permissions pass to nothing.
KPLATFORM_API int ReplaceFileContentWith(const std::string& target, const std::function<bool(int fd)>& fill);

}  // namespace kp
