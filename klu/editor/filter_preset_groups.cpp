// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/editor/filter_preset_groups.h"

#include <algorithm>

#include "kba/registry.h"
#include "klu/filters/filter_registry.h"
#include "klu/shell/settings_files/registry_file.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/dialog.h"

namespace filter_presets {
namespace {

constexpr UINT kDeleteQuestion = 31108;

int ListNumber(const std::wstring& groupKey, const wchar_t* name) {
  return KbaLoadRegIntW(PresetListKey(groupKey).c_str(), name, 0, 0, INT32_MAX, 0);
}

void SaveListNumber(const std::wstring& groupKey, const wchar_t* name, int value) {
  KbaSaveRegIntW(PresetListKey(groupKey).c_str(), name, value, 0);
}

// Number 7 gives "Preset7".
std::wstring KeyNameOf(int number) { return L"Preset" + std::to_wstring(number); }

}  // namespace

// The chain group comes first and the others follow in the order of their first registry row. Rows
// may share a settings key, so each key is looked up before it is added, by exact comparison.
std::vector<std::wstring> GroupKeys() {
  std::vector<std::wstring> keys = {kChainGroup};
  for (int row = 0; row < kFilterRegistryRows; ++row) {
    const sFilterRegistryEntry* entry = GetFilterRegistryEntry(row);
    if (!entry || !entry->settingsKey[0]) continue;
    const std::wstring key = entry->settingsKey;
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
  }
  return keys;
}

std::vector<std::pair<std::wstring, std::vector<Record>>> ListedGroups() {
  std::vector<std::pair<std::wstring, std::vector<Record>>> groups;
  for (const std::wstring& group : GroupKeys()) {
    std::vector<Record> records;
    for (const StoredPreset& preset : LoadPresetList(group)) {
      records.push_back({PresetPath(group, preset.keyName), preset.name, group, -1});
    }
    if (!records.empty()) groups.emplace_back(group, std::move(records));
  }
  return groups;
}

std::wstring PresetPath(const std::wstring& groupKey, const std::wstring& keyName) {
  return std::wstring(kCurrentSettingsTree) + L"\\" + groupKey + L"\\" + keyName;
}

bool NameTaken(const std::wstring& groupKey, const std::wstring& name) {
  const std::vector<StoredPreset> presets = LoadPresetList(groupKey);
  return std::any_of(presets.begin(), presets.end(), [&](const StoredPreset& p) { return p.name == name; });
}

// The list is split into the first entry with this key name and the ones to keep, before anything
// is written. A No or an unknown key name therefore leaves the registry untouched.
bool DeleteGroupPreset(HWND owner, const std::wstring& groupKey, const std::wstring& keyName, bool ask) {
  std::vector<StoredPreset> kept;
  std::wstring name;
  bool found = false;
  for (StoredPreset& preset : LoadPresetList(groupKey)) {
    if (!found && preset.keyName == keyName) {
      found = true;
      name = preset.name;
    } else {
      kept.push_back(std::move(preset));
    }
  }
  if (!found) return false;
  if (ask && AppMessageBox(owner, LoadTextFilled(kDeleteQuestion, {name}).c_str(), MB_YESNO, nullptr) != IDYES) {
    return false;
  }
  // Read before the list key is deleted and written back afterwards. Losing it would restart the
  // numbering, and a later import could take a key name that a kept preset still uses.
  const int unique = ListNumber(groupKey, L"unique");
  KbaDeleteRegKeyRecursiveW((groupKey + L"\\" + keyName).c_str(), 0);
  // Removing the whole list key leaves no old entry behind the new end. The kept ones are
  // rewritten from 0: of entries 0, 1 and 2, deleting 1 turns 2 into 1.
  KbaDeleteRegKeyRecursiveW(PresetListKey(groupKey).c_str(), 0);
  SavePresetCount(groupKey, static_cast<int>(kept.size()));
  SaveListNumber(groupKey, L"unique", unique);
  for (size_t i = 0; i < kept.size(); ++i) SavePresetEntry(groupKey, static_cast<int>(i), kept[i]);
  return true;
}

// Records of one group must be adjacent. With "unique" at 4, two chosen records of a group get 4
// and 5; one left out between them uses up no number.
void NumberImports(std::vector<Record>& records) {
  const Record* previous = nullptr;
  for (Record& record : records) {
    if (record.number == -1) continue;
    record.number = previous && previous->groupKey == record.groupKey ? previous->number + 1
                                                                       : ListNumber(record.groupKey, L"unique");
    previous = &record;
  }
}

// Must see the records in the order NumberImports saw them: it counts up from the same "unique"
// value and so arrives at the same numbers. With "count" 2 and "unique" 4, two records become
// entries 2 and 3 named "Preset4" and "Preset5", and the values end at 4 and 6.
void ListImported(const std::vector<Record>& records) {
  for (const Record& record : records) {
    if (record.number == -1) continue;
    const int count = ListNumber(record.groupKey, L"count"), unique = ListNumber(record.groupKey, L"unique");
    SavePresetEntry(record.groupKey, count, StoredPreset{record.name, KeyNameOf(unique)});
    SavePresetCount(record.groupKey, count + 1);
    SaveListNumber(record.groupKey, L"unique", unique + 1);
  }
}

}  // namespace filter_presets
