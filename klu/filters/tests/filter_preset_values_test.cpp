// SPDX-License-Identifier: GPL-3.0-or-later
// A preset file's import holds each filter preset to what its elements declare: real preset
// files are written from the registry (with the values a case puts there), read back and
// imported; a file whose preset holds a value its element does not declare, in another type or
// beyond its size, is refused whole and writes nothing.
#include "klu/filters/filter_preset_values.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "klu/shell/settings_files/preset_file_entries.h"
#include "klu/shell/settings_files/registry_file.h"
#include "platform/win/registry.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

const std::wstring kTree = kCurrentSettingsTree;

// A value of a case: the key below the preset's own key, the name, the type and the data.
struct Value {
  std::wstring subkey, name;
  DWORD type;
  std::vector<BYTE> data;
};

Value Number(const std::wstring& subkey, const std::wstring& name, DWORD number) {
  return {subkey, name, REG_DWORD,
          {static_cast<BYTE>(number), static_cast<BYTE>(number >> 8), static_cast<BYTE>(number >> 16),
           static_cast<BYTE>(number >> 24)}};
}

Value Text(const std::wstring& subkey, const std::wstring& name, const std::wstring& text) {
  const BYTE* first = reinterpret_cast<const BYTE*>(text.c_str());
  return {subkey, name, REG_SZ, std::vector<BYTE>(first, first + (text.size() + 1) * sizeof(wchar_t))};
}

Value Block(const std::wstring& subkey, const std::wstring& name, size_t size) {
  return {subkey, name, REG_BINARY, std::vector<BYTE>(size, 7)};
}

bool KeyExists(const std::wstring& key) {
  HKEY opened = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) return false;
  RegCloseKey(opened);
  return true;
}

// Puts the values into the group's Preset0, writes the preset file, empties the tree, and
// imports the file's preset as Preset3 under the check: whether the import went through.
bool ExportAndImport(const std::wstring& group, const std::vector<Value>& values, const fs::path& file) {
  RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\KELVO");
  const std::wstring own = kTree + L"\\" + group + L"\\Preset0";
  std::vector<kp::RegistryValueWrite> writes;
  for (const Value& v : values) writes.push_back({v.subkey.empty() ? own : own + L"\\" + v.subkey, v.name, v.type, v.data});
  EXPECT_EQ(kp::SetRegistryValuesTogether(HKEY_CURRENT_USER, writes), ERROR_SUCCESS);
  CPresetFileEntries exported;
  SPresetFileEntry entry;
  entry.Set(own.c_str(), L"Mine", group.c_str(), -1);
  exported.Add(entry);
  EXPECT_TRUE(exported.ExportToFile(file.wstring().c_str()));
  RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\KELVO");
  CPresetFileEntries read;
  EXPECT_EQ(read.ReadFromFile(file.wstring().c_str()), 1);
  if (read.GetSize() != 1) return false;
  read.GetAt(0).target = 3;
  const bool imported = read.ImportFromFile(file.wstring().c_str(), IsFilterPresetValue) != FALSE;
  EXPECT_EQ(KeyExists(kTree + L"\\" + group + L"\\Preset3"), imported) << "a refused file writes nothing";
  return imported;
}

}  // namespace

TEST(FilterPresetValues, AnImportWritesOnlyWhatThePresetsElementsDeclare) {
  const std::wstring blur = L"Dialogs\\Filters\\Blur", text = L"Dialogs\\Convert\\TextOverlay",
                     curves = L"Dialogs\\Filters\\Curves", chain = L"Dialogs\\Filter2";
  const struct Case {
    const char* what;
    std::wstring group;
    std::vector<Value> values;
    bool imported;
  } cases[] = {
      {"a filter's declared numbers", blur, {Number(L"", L"Blur", 5), Number(L"", L"Type", 2), Number(L"", L"Enabled", 1)},
       true},
      {"a name the filter does not declare", blur, {Number(L"", L"Blur", 5), Text(L"", L"Startup", L"x")}, false},
      {"a declared number stored as text", blur, {Text(L"", L"Blur", L"5")}, false},
      {"a key below a filter's preset", blur, {Number(L"Inner", L"Blur", 5)}, false},
      {"a declared text within its size", text, {Text(L"", L"OverlayText", std::wstring(4000, L'a'))}, true},
      {"a declared text beyond its size", text, {Text(L"", L"OverlayText", std::wstring(5000, L'a'))}, false},
      {"a curve's points", curves, {Block(L"", L"RGB", 64), Text(L"", L"ClipShadows", L"0.5")}, true},
      {"a block where the filter keeps none", blur, {Block(L"", L"Blur", 4)}, false},
      {"a curve beyond its size", curves, {Block(L"", L"RGB", 70000)}, false},
      {"a chain's elements", chain,
       {Text(L"000 Blur", L"", L"0"), Number(L"000 Blur", L"Blur", 9), Number(L"001 Negative", L"Enabled", 0)}, true},
      {"a chain element of an earlier kind", chain, {Number(L"000 Sharpen", L"Strength", 40)}, true},
      {"a chain element of no kind", chain, {Number(L"000 Nothing", L"Blur", 9)}, false},
      {"a chain key that names no element", chain, {Number(L"Run", L"Blur", 9)}, false},
      {"a value on the chain's own key", chain, {Number(L"", L"Blur", 9)}, false},
      {"a chain element's undeclared name", chain, {Number(L"000 Blur", L"Radius", 9)}, false},
      {"a group that is no filter's", L"Preferences\\General", {Number(L"", L"Blur", 9)}, false},
  };
  const fs::path file = kelvo::test::MakeTempDir("preset-values") / "presets.kfp";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ExportAndImport(c.group, c.values, file), c.imported);
  }
  RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\KELVO");
}
