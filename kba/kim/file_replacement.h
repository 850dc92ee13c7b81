// SPDX-License-Identifier: GPL-3.0-or-later
// Replacing the content of a user's file so that neither a failed write nor a killed process
// leaves a half-written file where a complete one was. The earlier file is first copied to a
// backup "<target>.<hex>.kbk" (the hex number being the process clock's milliseconds modulo
// 0x100000); the new content is written to a temporary "kim????.tmp" beside the target and
// renamed over it; the backup is removed once the new content is in place. When the write
// fails the target was never touched: the temporary file and the backup are removed.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// Named steps of a replacement at which tests make the process die (see crash_points.h).
inline constexpr char kKimStepBackedUp[] = "save-backed-up";
inline constexpr char kKimStepWritten[] = "save-written";
inline constexpr char kKimStepReplaced[] = "save-replaced";

// "<target>.<hex>.kbk" for a process clock reading in milliseconds.
std::wstring KimBackupName(const wchar_t* target, int64_t process_milliseconds);

// Deletes a backup (read-only or not); nothing happens when it does not exist. A backup that
// cannot be deleted is handed to the indexing thread's deferred deletions, or, when that
// refuses it, reported to the change journal, so that it stays visible.
void KimRemoveBackup(const std::wstring& backup);

enum class KimReplaceResult {
  kReplaced,    // the new content is in place
  kCannotOpen,  // the target cannot be written (read-only, a folder, no writable folder)
  kWriteFailed  // the writer failed; the target is as it was
};

// Writes the new content of `target` through `write`, which receives the path of the file to
// write and answers whether it succeeded. On success the target is reported to the change
// journal as changed or added.
KimReplaceResult KimReplaceFileContent(const wchar_t* target, const std::function<bool(const wchar_t*)>& write);
