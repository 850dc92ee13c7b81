// SPDX-License-Identifier: GPL-3.0-or-later
// The list of a dialog's presets below its settings key K, as preset_store.h lays it out:
// K\Manager holds "count" and K\Manager\0 ... each preset's "name" and "keyName".
#pragma once

#include <string>
#include <vector>

// One preset of the list: the name the user gave it and the key its settings lie under.
struct StoredPreset {
  std::wstring name, keyName;
};

// The key of the list below the settings key, and of its entry `entry`.
std::wstring PresetListKey(const std::wstring& settingsKey);
std::wstring PresetEntryKey(const std::wstring& settingsKey, int entry);
// Entry `entry` of the list; empty texts where it or its values are missing.
StoredPreset LoadPresetEntry(const std::wstring& settingsKey, int entry);
// The presets of the list in their stored order; empty when there is none.
std::vector<StoredPreset> LoadPresetList(const std::wstring& settingsKey);
// Writes the list's entry `entry`, and the list's count of entries.
void SavePresetEntry(const std::wstring& settingsKey, int entry, const StoredPreset& preset);
void SavePresetCount(const std::wstring& settingsKey, int count);
// Deletes the preset's settings key and rewrites the list with the presets kept and the
// counter of key names, in one transaction of the registry: a crash or a failure on the way
// leaves every preset as it was. FALSE when nothing was changed.
bool ReplacePresetList(const std::wstring& settingsKey, const std::wstring& deletedKeyName, int unique,
                       const std::vector<StoredPreset>& kept);
