// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes, as a preset file, to the preset list's reader and then to the preset
// manager's import of every preset it lists, held to what the filter elements declare, in a
// settings hive of the target's own. An import that succeeds must have written nothing but
// declared values of filter presets in the presets' own keys.
#include <string>
#include <vector>

#include "klu/filters/filter_preset_values.h"
#include "klu/shell/settings_files/fuzz/preset_import_fuzz.h"

namespace {

// Whether every value of the key and below it is a declared value of one entry's preset: `path`
// is the key's full path below the user's hive.
bool OnlyDeclaredValues(HKEY key, const std::wstring& path, const CPresetFileEntries& entries) {
  for (DWORD index = 0;; ++index) {
    wchar_t name[512] = {};
    DWORD length = 512, type = 0, size = 0;
    if (RegEnumValueW(key, index, name, &length, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) break;
    std::vector<BYTE> data(size);
    length = 512;
    if (RegEnumValueW(key, index, name, &length, nullptr, &type, data.data(), &size) != ERROR_SUCCESS) return false;
    data.resize(size);
    const kp::RegistryValueWrite value{path, name, type, data};
    bool declared = false;
    for (int i = 0; i < entries.GetSize() && !declared; ++i) {
      const std::wstring own = preset_fuzz::OwnKey(entries.GetAt(i));
      if (path == own) declared = IsFilterPresetValue(entries.GetAt(i).type, L"", value);
      if (path.starts_with(own + L"\\")) {
        declared = IsFilterPresetValue(entries.GetAt(i).type, path.substr(own.size() + 1), value);
      }
    }
    if (!declared) return false;
  }
  for (DWORD index = 0;; ++index) {
    wchar_t name[256] = {};
    DWORD length = 256;
    if (RegEnumKeyExW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    HKEY opened = nullptr;
    if (RegOpenKeyExW(key, name, 0, KEY_READ, &opened) != ERROR_SUCCESS) continue;
    const bool below = OnlyDeclaredValues(opened, path + L"\\" + name, entries);
    RegCloseKey(opened);
    if (!below) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return preset_fuzz::ImportInput(data, size, "filter-preset-fuzz", IsFilterPresetValue, OnlyDeclaredValues);
}
