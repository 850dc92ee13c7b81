// SPDX-License-Identifier: GPL-3.0-or-later
// The filter presets across all filters, as the preset manager sees them: the chain presets under
// "Dialogs\Filter2" and one group per kind of filter element under its settings key, each group
// with its preset list (G\Manager: "count", "unique" and the entries' "name" and "keyName").
// Deleting rewrites a list densely; an import numbers the new presets' keys from the group's
// "unique" value and lists them.
#pragma once

#include <string>
#include <vector>

#include "klu/shell/presets/preset_list.h"
#include "platform/win/types.h"

namespace filter_presets {

constexpr wchar_t kChainGroup[] = L"Dialogs\\Filter2";

// A preset as the manager lists, exports and imports it.
struct Record {
  std::wstring path;      // its key below the current user's hive
  std::wstring name;
  std::wstring groupKey;  // its group's settings key
  int number = -1;        // in an import: the number of its new key, or -1 to leave it out
};

// The chain group, then the settings key of every kind of filter element, each once.
std::vector<std::wstring> GroupKeys();
// The groups that hold at least one preset, in the order above, with their presets' records.
std::vector<std::pair<std::wstring, std::vector<Record>>> ListedGroups();

// The key below the current user's hive of the group's preset key.
std::wstring PresetPath(const std::wstring& groupKey, const std::wstring& keyName);
// Whether the group lists a preset of exactly that name.
bool NameTaken(const std::wstring& groupKey, const std::wstring& name);

// Removes the entry of that key name from the group's list, rewriting the list without gaps and
// deleting the preset's key; with `ask` the user is asked first (Yes and No, string 31108 with the
// preset's name). False when the user answers No or no entry has that key name.
bool DeleteGroupPreset(HWND owner, const std::wstring& groupKey, const std::wstring& keyName, bool ask);

// Gives every record to import (number not -1) its key's number: one more than the previous
// record's when both are of one group, otherwise the group's "unique" value.
void NumberImports(std::vector<Record>& records);
// Lists every imported record in its group: a new entry named as the record with the key name
// "Preset<number>", "count" and "unique" one up.
void ListImported(const std::vector<Record>& records);

}  // namespace filter_presets
