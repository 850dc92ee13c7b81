// SPDX-License-Identifier: GPL-3.0-or-later
// The presets of a preset file: each one's registry key, name, type (the owner's settings key,
// which holds its preset list) and target number for an import (-1: not imported).
#pragma once

#include <string>
#include <vector>

#include "klu/shell/settings_files/registry_file.h"
#include "platform/win/types.h"

struct SPresetFileEntry {
  std::wstring keyPath;  // below the current user's hive
  std::wstring name;
  std::wstring type;
  int target = -1;

  // Takes a copy of every text given (null leaves that field as it is) and the number.
  void Set(const wchar_t* keyPath, const wchar_t* name, const wchar_t* type, int target);
};

class CPresetFileEntries {
 public:
  int GetSize() const { return static_cast<int>(entries.size()); }
  SPresetFileEntry& GetAt(int index) { return entries[static_cast<size_t>(index)]; }
  const SPresetFileEntry& GetAt(int index) const { return entries[static_cast<size_t>(index)]; }
  void Add(const SPresetFileEntry& entry) { entries.push_back(entry); }

  // Writes every entry's key as a preset, then the checksum line. Any entry that fails fails
  // the whole export and leaves no file.
  BOOL ExportToFile(const wchar_t* fileName) const;
  // Lists the presets of a file (name and type, no key, target -1) and answers how many; 0
  // and the list kept as it was when the file's checksum is damaged, 0 and an empty list when
  // the file cannot be read or a name line lacks its type line.
  int ReadFromFile(const wchar_t* fileName);
  // Imports the file's presets by the entries' target numbers; with a check, each preset value
  // must pass it (ImportRegistryFile).
  BOOL ImportFromFile(const wchar_t* fileName, PresetValueCheck check = nullptr) const;
  void FreeAll() { entries.clear(); }

 private:
  std::vector<SPresetFileEntry> entries;
};
