// SPDX-License-Identifier: GPL-3.0-or-later
// Settings and preset files: parts of the registry in the text form of the registry editor,
// version 5.00 (UTF-16LE after a byte-order mark, CR LF line ends), with two comment lines
// before each preset (";KLUPRESETNAME: " and ";KLUPRESETTYPE: ") and a closing checksum line.
// The reader also takes the older 8-bit "REGEDIT4" form, and maps the keys of the suite's
// earlier versions ("Software\KELVO\Kelvo Lumiva N") onto the current tree.
#pragma once

#include <string>

#include "platform/win/registry.h"
#include "platform/win/types.h"

class CPresetFileEntries;

// The application's settings tree in the current user's hive, and the start that every
// version's tree shares.
constexpr wchar_t kCurrentSettingsTree[] = L"Software\\KELVO\\Kelvo Lumiva 13";
constexpr wchar_t kSuiteSettingsTreeStart[] = L"Software\\KELVO\\Kelvo Lumiva ";
// The key below the settings root listing the files deleted at exit. It never travels in a
// settings file, either way: an entry names a path to delete.
constexpr wchar_t kDeleteAtExitKey[] = L"OnExit\\Delete";

// A value left out of an export: the full path of its key ends with `keyEnding` and its name
// equals `name` exactly. A list of them ends with a null `keyEnding`.
struct SRegExcludedValue {
  const wchar_t* keyEnding;
  const wchar_t* name;
};

// What the settings export leaves out: keys (a null-terminated list; a key whose full path ends
// with one is left out with everything below it) and values. The values are machine-bound
// (folders, the look) or are kept elsewhere (the files deleted at exit).
extern const wchar_t* const kSettingsExportExcludedKeys[];
extern const SRegExcludedValue kSettingsExportExcludedValues[];

// Writes root\subkey with everything below it: depth first, subkeys and values in the
// registry's order; strings, binary data and 32-bit numbers (values of other types are not
// written). Without `append` the file is created (replacing an old one) with its header; with
// it the keys are added to the end. The preset lines come first when both name and type are
// given. A key that cannot be opened or a file that cannot be written fails the export, and the
// file is deleted.
BOOL ExportRegistryToFile(HKEY root, const wchar_t* subkey, const wchar_t* fileName,
                          const wchar_t* const* excludedKeys = nullptr,
                          const SRegExcludedValue* excludedValues = nullptr, BOOL append = FALSE,
                          const wchar_t* presetName = nullptr, const wchar_t* presetType = nullptr);

// The version N of the first key line ("[HKEY_CURRENT_USER\Software\KELVO\Kelvo Lumiva N...]"):
// positive for a version 5.00 file, negative for a REGEDIT4 file, 0 for any other file.
int GetRegistryFileVersion(const wchar_t* fileName);

// Reads the whole file and then writes its values into the current user's hive in one
// transaction: a file that cannot be read wholly (wrong header, a key outside the suite's
// trees, a malformed value line, a limit passed) or a write that fails changes nothing. Keys
// of earlier versions land in the current tree. Deletion marks ("[-key]", "name"=-) are not
// part of the format, so a file holding one is refused; nothing is read into the list of files
// deleted at exit. With a preset list, the presets of the file are imported by the list's target
// numbers: an entry's preset is left out with -1, and otherwise lands in "Preset<target number>".
// Such a file holds presets only: a key outside every preset, or a preset's key other than
// "<the entry's type>\Preset<n>" and the keys below it, refuses the whole file.
// With a check, every value of a preset must pass it too: it is given the preset's type, the key
// below the preset's own key (empty for that key) and the value.
using PresetValueCheck = bool (*)(const std::wstring& type, const std::wstring& subkey,
                                  const kp::RegistryValueWrite& value);
BOOL ImportRegistryFile(const wchar_t* fileName, const CPresetFileEntries* presets = nullptr,
                        PresetValueCheck check = nullptr);

// A quoted text starting at its opening quotation mark: a backslash makes the next character
// literal ("\\" a backslash, "\"" a quotation mark, any other character itself), and the text
// ends at the first unescaped quotation mark. Copies the text into `out` (room for the rest of
// the input with its terminator) and its length into *length, and answers the closing
// quotation mark; null when the input ends before one.
const wchar_t* RegFileUnquoteW(const wchar_t* text, wchar_t* out, int* length);
const char* RegFileUnquoteA(const char* text, char* out, int* length);
