// SPDX-License-Identifier: GPL-3.0-or-later
// Changes as a directory-change monitor collects them before it delivers them: each new
// change supersedes the earlier ones of the same path, so that a burst of writes to one file
// becomes one change.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win/types.h"

// A change waiting for delivery.
struct KluPendingChange {
  enum Type : int32_t {
    kCancelled = 1,
    kRemoved = 2,
    kChanged = 3,  // changed or added
    kRenameSource = 4,
    kRenameTarget = 5,
    kValidate = 6,
    kValidateBranch = 7,
  };

  uint64_t hash = 0;  // of the path's UTF-16 form, set by the merge
  Type type = kCancelled;
  DWORD tick = 0;
  std::wstring scheme;
  std::wstring path;      // at most 259 characters
  uint32_t sequence = 0;  // rename halves: the new name's number is the old name's plus one
};

// Merges a change into the list: the same change as the last entry is dropped; earlier
// changes of the same path are cancelled (rename halves are kept), and a removal of a
// rename's new name turns the rename into a removal of its old name.
void MergePendingChange(std::vector<KluPendingChange>& list, KluPendingChange change);

// Two texts are equal, compared without regard to case.
bool EqualNoCase(std::wstring_view a, std::wstring_view b);
