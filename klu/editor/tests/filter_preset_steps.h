// SPDX-License-Identifier: GPL-3.0-or-later
// A filter preset saved the way the filter dialog saves one, for the tests of the preset manager.
#pragma once

#include <string>

#include "kba/registry.h"
#include "klu/shell/presets/preset_list.h"

namespace filter_preset_test {

// Adds a preset named `name` to the group's list under the group's next key, with one value.
inline void SavePreset(const std::wstring& group, const wchar_t* name, int value) {
  const std::wstring manager = PresetListKey(group);
  const int count = KbaLoadRegIntW(manager.c_str(), L"count", 0, 0, 1000, 0);
  const int unique = KbaLoadRegIntW(manager.c_str(), L"unique", 0, 0, 1000, 0);
  const std::wstring keyName = L"Preset" + std::to_wstring(unique);
  SavePresetEntry(group, count, StoredPreset{name, keyName});
  SavePresetCount(group, count + 1);
  KbaSaveRegIntW(manager.c_str(), L"unique", unique + 1, 0);
  KbaSaveRegIntW((group + L"\\" + keyName).c_str(), L"InputMinValueRGB", value, 0);
}

}  // namespace filter_preset_test
