// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/shell/presets/preset_list.h"

#include "kba/registry.h"
#include "klu/shell/options/registry_values.h"
#include "platform/win/registry.h"

namespace {

// Stores a dialog's preset list as registry values and reads it back, composing every key from the
// settings key. Loading goes by the stored count and reads entries by number from 0, so the
// numbers must run without gaps. Adding a preset takes separate writes of an entry and the count,
// while ReplacePresetList hands over a whole new list at once.
constexpr wchar_t kCount[] = L"count";
constexpr wchar_t kName[] = L"name";
constexpr wchar_t kKeyName[] = L"keyName";
constexpr wchar_t kUnique[] = L"unique";

kp::RegistryValueWrite IntWrite(const std::wstring& key, const wchar_t* name, int value) {
  // The bytes go lowest first, as a REG_DWORD is stored: 258 becomes 02 01 00 00. Shifting the
  // unsigned copy keeps the sign of a negative value out of it.
  const auto bits = static_cast<uint32_t>(value);
  return {key, name, REG_DWORD, {static_cast<BYTE>(bits), static_cast<BYTE>(bits >> 8), static_cast<BYTE>(bits >> 16),
                                 static_cast<BYTE>(bits >> 24)}};
}

kp::RegistryValueWrite TextWrite(const std::wstring& key, const wchar_t* name, const std::wstring& text) {
  const auto* first = reinterpret_cast<const BYTE*>(text.c_str());
  // The added 1 takes in the terminating null that REG_SZ data carries: "ab" is written as three
  // characters, an empty text as one.
  return {key, name, REG_SZ, std::vector<BYTE>(first, first + (text.size() + 1) * sizeof(wchar_t))};
}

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
  // A count of zero or below gives an empty list. An entry with missing values still takes its
  // place, so positions here match the entry numbers.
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

bool ReplacePresetList(const std::wstring& settingsKey, const std::wstring& deletedKeyName, int unique,
                       const std::vector<StoredPreset>& kept) {
  const HKEY root = KbaGetRegRootKey(0, 0);
  if (root == nullptr) return false;
  const std::wstring list = PresetListKey(settingsKey);
  std::vector<kp::RegistryValueWrite> writes = {IntWrite(list, kCount, static_cast<int>(kept.size())),
                                                IntWrite(list, kUnique, unique)};
  // Entries are numbered afresh from 0, so a removal leaves no gap: with 0, 1 and 2 stored and 1
  // dropped, the old 2 is written as 1.
  for (size_t i = 0; i < kept.size(); ++i) {
    const std::wstring entry = PresetEntryKey(settingsKey, static_cast<int>(i));
    writes.push_back(TextWrite(entry, kName, kept[i].name));
    writes.push_back(TextWrite(entry, kKeyName, kept[i].keyName));
  }
  // A preset without a key name of its own has no settings to delete (its empty name would
  // name the settings key itself).
  std::vector<std::wstring> deletions = {list};
  if (!deletedKeyName.empty()) deletions.push_back(settingsKey + L"\\" + deletedKeyName);
  const LSTATUS status = kp::ReplaceRegistryKeysTogether(root, deletions, writes);
  RegCloseKey(root);
  return status == ERROR_SUCCESS;
}
