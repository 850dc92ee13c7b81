// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes, as a preset file, to the preset list's reader and then to the import of
// every preset it lists, in a settings hive of the target's own. An import that succeeds must
// have written nothing but the presets' own keys.
#include <string>

#include "klu/shell/settings_files/fuzz/preset_import_fuzz.h"

namespace {

// Whether every key below the tree is a preset key of an entry, or holds one.
bool OnlyPresetKeys(HKEY key, const std::wstring& path, const CPresetFileEntries& entries) {
  for (DWORD index = 0;; ++index) {
    wchar_t name[256] = {};
    DWORD length = 256;
    if (RegEnumKeyExW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    const std::wstring child = path + L"\\" + name;
    bool allowed = false;
    for (int i = 0; i < entries.GetSize(); ++i) {
      const std::wstring own = preset_fuzz::OwnKey(entries.GetAt(i));
      allowed = allowed || own == child || own.starts_with(child + L"\\") || child.starts_with(own + L"\\");
    }
    if (!allowed) return false;
    HKEY opened = nullptr;
    if (RegOpenKeyExW(key, name, 0, KEY_READ, &opened) != ERROR_SUCCESS) continue;
    const bool below = OnlyPresetKeys(opened, child, entries);
    RegCloseKey(opened);
    if (!below) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return preset_fuzz::ImportInput(data, size, "preset-fuzz", nullptr, OnlyPresetKeys);
}
