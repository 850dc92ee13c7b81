// SPDX-License-Identifier: GPL-3.0-or-later
// The files of a developed image handed back to the main application: made new, of this user's
// alone, so that no file or link planted under their names is followed or reused.
#pragma once

#include <string>

namespace kdrk {

// A new file of this user's alone (mode 0600), opened for writing; -1 when the name is taken or
// the file cannot be made.
int CreateOwnFile(const std::wstring& path);

// The note beside a handed-back image: the source path as UTF-16LE, at most one block less its
// terminating zero, zero-padded to the block, written in one write to a new file of its own.
// False when it cannot be written.
bool WriteNote(const std::wstring& path, const std::wstring& source);

}  // namespace kdrk
