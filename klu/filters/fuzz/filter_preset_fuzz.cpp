// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes, as a preset file, to the preset list's reader and then to the preset
// manager's import of every preset it lists, held to what the filter elements declare, in a
// settings hive of the target's own. An import that succeeds must have written nothing but
// declared values of filter presets in the presets' own keys.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kba/registry.h"
#include "kba/runtime.h"
#include "klu/filters/filter_preset_values.h"
#include "klu/shell/settings_files/preset_file_entries.h"
#include "klu/shell/settings_files/registry_file.h"
#include "platform/win/registry.h"
#include "platform/win/text.h"

namespace {

std::string scratchFolder;

void RemoveScratch() {
  std::error_code ignored;
  std::filesystem::remove_all(scratchFolder, ignored);
}

// A folder of the target's own for the input file and the settings hive, removed at exit.
std::filesystem::path Scratch() {
  static const std::filesystem::path folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "filter-preset-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    scratchFolder = pattern;
    std::atexit(RemoveScratch);
    setenv("XDG_CONFIG_HOME", pattern.c_str(), 1);
    KbaSetRegRoot("Software\\KELVO\\Kelvo Lumiva 13");
    KbaInit();
    return std::filesystem::path(pattern);
  }();
  return folder;
}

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
      const std::wstring own = std::wstring(kCurrentSettingsTree) + L"\\" + entries.GetAt(i).type + L"\\Preset" +
                               std::to_wstring(entries.GetAt(i).target);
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
  const std::filesystem::path file = Scratch() / "input.kfp";
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  const std::wstring name = kp::Utf8ToWide(file.string());
  CPresetFileEntries entries;
  if (entries.ReadFromFile(name.c_str()) <= 0) return 0;
  for (int i = 0; i < entries.GetSize(); ++i) entries.GetAt(i).target = i + 1;
  RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\KELVO");
  if (entries.ImportFromFile(name.c_str(), IsFilterPresetValue)) {
    HKEY tree = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kCurrentSettingsTree, 0, KEY_READ, &tree) == ERROR_SUCCESS) {
      const bool sound = OnlyDeclaredValues(tree, kCurrentSettingsTree, entries);
      RegCloseKey(tree);
      if (!sound) std::abort();
    }
  }
  RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\KELVO");
  return 0;
}
