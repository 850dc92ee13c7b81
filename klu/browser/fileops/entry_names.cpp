// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/fileops/entry_names.h"

// Compares the dot names as a whole, so "..." passes.
bool IsAcceptableItemName(std::wstring_view name) {
  // The explicit length 2 keeps the NUL in the searched set.
  return !name.empty() && name != L"." && name != L".." &&
         name.find_first_of(std::wstring_view(L"/\0", 2)) == std::wstring_view::npos;
}
