// SPDX-License-Identifier: GPL-3.0-or-later
// The filter presets across all groups: only groups with presets are listed, deleting rewrites a
// group's list without gaps, and presets exported to a preset file come back under new keys
// numbered from the group's "unique" value.
#include "klu/editor/filter_preset_groups.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "kba/registry.h"
#include "kba/runtime.h"
#include "klu/editor/tests/filter_preset_steps.h"
#include "klu/shell/settings_files/preset_file_entries.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

using filter_presets::Record;
using filter_preset_test::SavePreset;

constexpr wchar_t kLevels[] = L"Dialogs\\Filters\\Levels";

std::vector<std::wstring> Names(const std::wstring& group) {
  std::vector<std::wstring> names;
  for (const StoredPreset& preset : LoadPresetList(group)) names.push_back(preset.name + L"=" + preset.keyName);
  return names;
}

class FilterPresetGroups : public testing::Test {
 protected:
  // The presets' paths name the application's own root, so the test works under it.
  void SetUp() override {
    KbaInit();
    KbaSetRegRoot("Software\\KELVO\\Kelvo Lumiva 13");
    KbaDeleteRegKeyW(nullptr, nullptr);
  }
  void TearDown() override { KbaDone(); }
};

// Groups without presets are left out; a group whose last preset goes is no longer listed.
TEST_F(FilterPresetGroups, OnlyGroupsWithPresetsAreListed) {
  const std::vector<std::wstring> keys = filter_presets::GroupKeys();
  ASSERT_EQ(keys.front(), filter_presets::kChainGroup);
  ASSERT_NE(std::find(keys.begin(), keys.end(), kLevels), keys.end());
  SavePreset(filter_presets::kChainGroup, L"Web", 1);
  SavePreset(kLevels, L"Bright", 2);
  auto groups = filter_presets::ListedGroups();
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].first, filter_presets::kChainGroup);
  EXPECT_EQ(groups[1].first, kLevels);
  ASSERT_EQ(groups[1].second.size(), 1u);
  EXPECT_EQ(groups[1].second[0].name, L"Bright");
  EXPECT_EQ(groups[1].second[0].path, std::wstring(L"Software\\KELVO\\Kelvo Lumiva 13\\") + kLevels + L"\\Preset0");

  ASSERT_TRUE(filter_presets::DeleteGroupPreset(nullptr, kLevels, L"Preset0", false));
  groups = filter_presets::ListedGroups();
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0].first, filter_presets::kChainGroup);
}

// Deleting the middle preset leaves the others dense and in order, keeps "unique" and removes
// the preset's values; a key name no entry has changes nothing.
TEST_F(FilterPresetGroups, DeletingRewritesTheListWithoutGaps) {
  for (const auto& [name, value] : {std::pair{L"One", 1}, {L"Two", 2}, {L"Three", 3}}) SavePreset(kLevels, name, value);
  ASSERT_TRUE(filter_presets::DeleteGroupPreset(nullptr, kLevels, L"Preset1", false));
  EXPECT_EQ(Names(kLevels), (std::vector<std::wstring>{L"One=Preset0", L"Three=Preset2"}));
  EXPECT_EQ(KbaLoadRegIntW(PresetListKey(kLevels).c_str(), L"unique", -1, -1, 100, 0), 3);
  EXPECT_EQ(KbaLoadRegIntW((std::wstring(kLevels) + L"\\Preset1").c_str(), L"InputMinValueRGB", -1, -1, 100, 0), -1);
  const std::unique_ptr<wchar_t[]> third(KbaLoadRegStringW(PresetEntryKey(kLevels, 2).c_str(), L"name", L"<none>", 0));
  EXPECT_EQ(std::wstring(third.get()), L"<none>") << "the list's old last entry stayed";
  EXPECT_FALSE(filter_presets::DeleteGroupPreset(nullptr, kLevels, L"Preset9", false));
  EXPECT_EQ(Names(kLevels).size(), 2u);
}

// Two presets of one group exported to a preset file and imported into the group whose "unique"
// is 4 land under Preset4 and Preset5 with their values; "unique" ends at 6. A preset left out
// (-1) is not imported, and a name the group has is seen.
TEST_F(FilterPresetGroups, ImportedPresetsTakeKeysFromTheGroupsUniqueValue) {
  SavePreset(kLevels, L"Bright", 11);
  SavePreset(kLevels, L"Dark", 22);
  SavePreset(filter_presets::kChainGroup, L"Web", 33);
  CPresetFileEntries out;
  for (const auto& [group, records] : filter_presets::ListedGroups()) {
    for (const Record& record : records) {
      SPresetFileEntry entry;
      entry.Set(record.path.c_str(), record.name.c_str(), record.groupKey.c_str(), -1);
      out.Add(entry);
    }
  }
  const std::filesystem::path file = kelvo::test::MakeTempDir("presets") / "presets.kfp";
  ASSERT_TRUE(out.ExportToFile(kp::Utf8ToWide(file.string()).c_str()));

  KbaSaveRegIntW(PresetListKey(kLevels).c_str(), L"unique", 4, 0);
  EXPECT_TRUE(filter_presets::NameTaken(kLevels, L"Bright"));
  EXPECT_FALSE(filter_presets::NameTaken(kLevels, L"bright"));
  CPresetFileEntries in;
  ASSERT_EQ(in.ReadFromFile(kp::Utf8ToWide(file.string()).c_str()), 3);
  std::vector<Record> records;
  for (int i = 0; i < in.GetSize(); ++i) records.push_back({L"", in.GetAt(i).name, in.GetAt(i).type, 0});
  records[0].number = -1;  // the chain preset stays out
  filter_presets::NumberImports(records);
  EXPECT_EQ(records[1].number, 4);
  EXPECT_EQ(records[2].number, 5);
  for (int i = 0; i < in.GetSize(); ++i) in.GetAt(i).target = records[static_cast<size_t>(i)].number;
  ASSERT_TRUE(in.ImportFromFile(kp::Utf8ToWide(file.string()).c_str()));
  filter_presets::ListImported(records);

  EXPECT_EQ(Names(kLevels), (std::vector<std::wstring>{L"Bright=Preset0", L"Dark=Preset1", L"Bright=Preset4",
                                                       L"Dark=Preset5"}));
  EXPECT_EQ(KbaLoadRegIntW((std::wstring(kLevels) + L"\\Preset4").c_str(), L"InputMinValueRGB", -1, -1, 100, 0), 11);
  EXPECT_EQ(KbaLoadRegIntW((std::wstring(kLevels) + L"\\Preset5").c_str(), L"InputMinValueRGB", -1, -1, 100, 0), 22);
  EXPECT_EQ(KbaLoadRegIntW(PresetListKey(kLevels).c_str(), L"unique", -1, -1, 100, 0), 6);
  EXPECT_EQ(Names(filter_presets::kChainGroup).size(), 1u);
}

}  // namespace
