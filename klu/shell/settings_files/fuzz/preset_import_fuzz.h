// SPDX-License-Identifier: GPL-3.0-or-later
// What the preset import's fuzz targets share: arbitrary bytes written as a preset file into a
// folder of the target's own (which also holds the settings hive, removed at exit), read by the
// preset list's reader, and every preset it lists imported; when the import succeeds, the
// target's soundness test walks the settings tree, and a tree it refuses aborts.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "kba/registry.h"
#include "kba/runtime.h"
#include "klu/shell/settings_files/preset_file_entries.h"
#include "klu/shell/settings_files/registry_file.h"
#include "platform/win/registry.h"
#include "platform/win/text.h"

namespace preset_fuzz {

inline std::string& ScratchFolder() {
  static std::string folder;
  return folder;
}

inline void RemoveScratch() {
  std::error_code ignored;
  std::filesystem::remove_all(ScratchFolder(), ignored);
}

// The target's own folder "<temp>/<stem>-XXXXXX", made and the library started on first use.
inline std::filesystem::path Scratch(const char* stem) {
  static const std::filesystem::path folder = [stem] {
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(stem) + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) std::abort();
    ScratchFolder() = pattern;
    std::atexit(RemoveScratch);
    setenv("XDG_CONFIG_HOME", pattern.c_str(), 1);
    KbaSetRegRoot("Software\\KELVO\\Kelvo Lumiva 13");
    KbaInit();
    return std::filesystem::path(pattern);
  }();
  return folder;
}

// Whether the settings tree (its key, with its full path) holds only what the entries may write.
using SoundTree = bool (*)(HKEY tree, const std::wstring& path, const CPresetFileEntries& entries);

// One input: each listed preset imported as Preset<its position + 1>, under the check (may be null).
inline int ImportInput(const uint8_t* data, size_t size, const char* stem, PresetValueCheck check, SoundTree sound) {
  const std::filesystem::path file = Scratch(stem) / "input.kfp";
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  const std::wstring name = kp::Utf8ToWide(file.string());
  CPresetFileEntries entries;
  if (entries.ReadFromFile(name.c_str()) <= 0) return 0;
  for (int i = 0; i < entries.GetSize(); ++i) entries.GetAt(i).target = i + 1;
  RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\KELVO");
  if (entries.ImportFromFile(name.c_str(), check)) {
    HKEY tree = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kCurrentSettingsTree, 0, KEY_READ, &tree) == ERROR_SUCCESS) {
      const bool sound_tree = sound(tree, kCurrentSettingsTree, entries);
      RegCloseKey(tree);
      if (!sound_tree) std::abort();
    }
  }
  RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\KELVO");
  return 0;
}

// The key of an entry's preset: "<tree>\<its type>\Preset<its target>".
inline std::wstring OwnKey(const SPresetFileEntry& entry) {
  return std::wstring(kCurrentSettingsTree) + L"\\" + entry.type + L"\\Preset" + std::to_wstring(entry.target);
}

}  // namespace preset_fuzz
