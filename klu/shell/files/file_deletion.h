// SPDX-License-Identifier: GPL-3.0-or-later
// Deleting a list of files and folders: each into the trash of its volume, or permanently.
// "/", mount points and the home folder are never taken.
#pragma once

#include <string>
#include <vector>

// What a delete left undone.
struct DeleteOutcome {
  int failures = 0;                       // entries that stayed where they were
  std::vector<std::wstring> withoutTrash;  // entries kept because their volume has no trash
};

// Moves each entry into its volume's trash (toTrash) or deletes it permanently. An entry whose
// volume has no trash is left in place and listed, so the caller may ask before deleting it
// permanently; it is not counted among the failures.
DeleteOutcome DeleteEntries(const std::vector<std::wstring>& paths, bool toTrash);
