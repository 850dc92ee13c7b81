// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/shell/files/file_deletion.h"

#include "platform/shell/recycle_bin.h"

DeleteOutcome DeleteEntries(const std::vector<std::wstring>& paths, bool toTrash) {
  DeleteOutcome outcome;
  for (const std::wstring& path : paths) {
    // The trash and the permanent delete refuse the protected folders themselves.
    if (!toTrash) {
      outcome.failures += !kp::shell::DeletePermanently(path);
      continue;
    }
    const kp::shell::TrashResult trashed = kp::shell::MoveToTrash(path);
    if (trashed == kp::shell::TrashResult::kNoTrash) {
      outcome.withoutTrash.push_back(path);
    } else {
      outcome.failures += trashed != kp::shell::TrashResult::kTrashed;
    }
  }
  return outcome;
}
