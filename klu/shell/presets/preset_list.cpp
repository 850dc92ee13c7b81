// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/shell/presets/preset_list.h"

#include "kba/registry.h"
#include "klu/shell/options/registry_values.h"

namespace {

constexpr wchar_t kCount[] = L"count";
constexpr wchar_t kName[] = L"name";
constexpr wchar_t kKeyName[] = L"keyName";

}  // namespace

std::wstring PresetListKey(const std::wstring& settingsKey) { return settingsKey + L"\\Manager"; }

std::wstring PresetEntryKey(const std::wstring& settingsKey, int entry) {
  return PresetListKey(settingsKey) + L"\\" + std::to_wstring(entry);
}

StoredPreset LoadPresetEntry(const std::wstring& settingsKey, int entry) {
  const std::wstring key = PresetEntryKey(settingsKey, entry);
  return {LoadRegString(key.c_str(), kName, L""), LoadRegString(key.c_str(), kKeyName, L"")};
}

std::vector<StoredPreset> LoadPresetList(const std::wstring& settingsKey) {
  const int count = KbaLoadRegIntW(PresetListKey(settingsKey).c_str(), kCount, 0, 0, 0, 0);
  std::vector<StoredPreset> presets;
  for (int i = 0; i < count; ++i) presets.push_back(LoadPresetEntry(settingsKey, i));
  return presets;
}

void SavePresetEntry(const std::wstring& settingsKey, int entry, const StoredPreset& preset) {
  const std::wstring entryKey = PresetEntryKey(settingsKey, entry);
  KbaSaveRegStringW(entryKey.c_str(), kName, preset.name.c_str(), 0);
  KbaSaveRegStringW(entryKey.c_str(), kKeyName, preset.keyName.c_str(), 0);
}

void SavePresetCount(const std::wstring& settingsKey, int count) {
  KbaSaveRegIntW(PresetListKey(settingsKey).c_str(), kCount, count, 0);
}
