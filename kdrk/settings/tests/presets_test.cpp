// SPDX-License-Identifier: GPL-3.0-or-later
// Presets: the folder under the data folder, the files listed as they lie there (sub-folders
// left out), a preset of one group that changes only that group when applied, the default
// entry that loads the defaults, a vanished preset that changes nothing, and names that would
// reach outside the folder refused for every operation; the user's default file stored and
// removed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "kdrk/settings/param_lib.h"
#include "kdrk/settings/presets.h"
#include "klu/tests/language_module.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace kdrk {
namespace {

namespace fs = std::filesystem;

// Runs the preset functions on real directories, so that results are checked on disk as well as in
// the records. Saving writes the groups named by a mask, and applying lays them over another
// record. The folder is passed as text ending in a slash. Settings stored as defaults are shared
// state: a newly constructed CParamLib starts from that file, so a test that writes it must also
// remove it.
std::wstring Wide(const fs::path& path) { return kp::Utf8ToWide(path.string()); }

// Calls Next until it returns false. A set is used because directory order is unspecified, so
// callers can compare the result with a fixed list.
std::set<std::wstring> Listed(const fs::path& folder) {
  CPresetFileFinder finder(Wide(folder) + L"/");
  std::set<std::wstring> names;
  std::wstring name;
  while (finder.Next(name)) names.insert(name);
  EXPECT_TRUE(name.empty()) << "the last call empties the name";
  return names;
}

TEST(Presets, TheFolderLiesUnderTheConvertersDataFolder) {
  const std::wstring folder = GetPresetsFolder();
  // Compared as text, so the trailing slash is part of the expected result.
  EXPECT_EQ(kp::WideToUtf8(folder), (fs::path(getenv("XDG_DATA_HOME")) / "kelvo/Kdrk/Presets/").string());
  EXPECT_TRUE(fs::is_directory(kp::WideToUtf8(folder)));
}

TEST(Presets, EveryFileOfTheFolderIsListedAndSubFoldersAreNot) {
  const fs::path folder = kelvo::test::MakeTempDir("presets");
  kelvo::test::WriteFileBytes(folder / "Warm", "x");
  // Listing goes by the directory entry alone; neither the extension nor the content decides
  // whether a file appears.
  kelvo::test::WriteFileBytes(folder / "copied by hand.txt", "not a settings file");
  fs::create_directory(folder / "sub");
  EXPECT_EQ(Listed(folder), (std::set<std::wstring>{L"Warm", L"copied by hand.txt"}));
  // A missing folder gives an empty list, not an error.
  EXPECT_TRUE(Listed(folder / "missing").empty());
}

TEST(Presets, APresetOfOneGroupChangesOnlyThatGroup) {
  const fs::path folder = kelvo::test::MakeTempDir("presets");
  const std::wstring prefix = Wide(folder) + L"/";
  CParamLib saved;
  saved.SetInt(kParamTemperature, 3200, 0);
  saved.SetFloat(kParamExpComp, 1.5f, 0);
  // Both temperature and exposure were changed in the record, but the mask lets only white balance
  // into the file.
  ASSERT_TRUE(SavePreset(prefix.c_str(), &saved, L"Tungsten", kGroupWhiteBalance));
  ASSERT_TRUE(fs::exists(folder / "Tungsten")) << "the name as typed, no extension added";

  CParamLib open;
  // Neither -0.5 nor 130 is a default, and -0.5 also differs from the saved 1.5, so a reset or an
  // unwanted copy would show.
  open.SetFloat(kParamExpComp, -0.5f, 0);
  open.SetInt(8, 130, 0);
  ASSERT_TRUE(ApplyPreset(prefix.c_str(), &open, L"Tungsten"));
  EXPECT_EQ(open.GetValue(kParamTemperature), 3200);
  EXPECT_EQ(open.GetValue(kParamExpComp), -0.5f) << "exposure is not in the preset";
  EXPECT_EQ(open.GetValue(8), 130) << "nor colour";

  // Saving again under the same name replaces the file.
  saved.SetInt(kParamTemperature, 7000, 0);
  ASSERT_TRUE(SavePreset(prefix.c_str(), &saved, L"Tungsten", kGroupWhiteBalance));
  ASSERT_TRUE(ApplyPreset(prefix.c_str(), &open, L"Tungsten"));
  EXPECT_EQ(open.GetValue(kParamTemperature), 7000);

  ASSERT_TRUE(DeletePreset(prefix.c_str(), L"Tungsten"));
  EXPECT_FALSE(DeletePreset(prefix.c_str(), L"Tungsten"));
  // 4000 differs from the 7000 last applied, so a load from leftover data would be noticed.
  open.SetInt(kParamTemperature, 4000, 0);
  EXPECT_FALSE(ApplyPreset(prefix.c_str(), &open, L"Tungsten")) << "a vanished preset";
  EXPECT_EQ(open.GetValue(kParamTemperature), 4000) << "leaves the record as it was";
}

TEST(Presets, TheDefaultEntryLoadsTheDefaultsInAnyCase) {
  const KluLanguageModule language;
  const fs::path folder = kelvo::test::MakeTempDir("presets");
  const std::wstring prefix = Wide(folder) + L"/";
  // The folder is empty, so this entry cannot come from a file. The name itself is recognised,
  // whatever its case.
  for (const wchar_t* entry : {L"Default settings", L"DEFAULT SETTINGS"}) {
    CParamLib open;
    open.SetFloat(kParamExpComp, 2.0f, 0);
    open.SetInt(kParamTemperature, 3000, 0);
    // Without this check the later IsDefault would pass even if applying the entry did nothing.
    ASSERT_FALSE(open.IsDefault());
    EXPECT_TRUE(ApplyPreset(prefix.c_str(), &open, entry));
    EXPECT_TRUE(open.IsDefault()) << kp::WideToUtf8(entry);
  }
}

TEST(Presets, NamesThatWouldReachOutsideTheFolderAreRefused) {
  const fs::path root = kelvo::test::MakeTempDir("presets");
  fs::create_directory(root / "Presets");
  const std::wstring prefix = Wide(root / "Presets") + L"/";
  // A real settings file lies where ../outside would lead, so a refusal to apply or delete it
  // cannot be explained by a missing file.
  kelvo::test::WriteFileBytes(root / "outside", "<kdv:develop></kdv:develop>");
  CParamLib record;
  for (const wchar_t* name : {L"", L".", L"..", L"../outside", L"a/b", L"/tmp/x"}) {
    SCOPED_TRACE(kp::WideToUtf8(name));
    EXPECT_FALSE(IsValidPresetName(name));
    EXPECT_FALSE(SavePreset(prefix.c_str(), &record, name, kAllGroups));
    EXPECT_FALSE(ApplyPreset(prefix.c_str(), &record, name));
    EXPECT_FALSE(DeletePreset(prefix.c_str(), name));
  }
  // The outside file is still there after the delete attempts, and the empty folder shows that no
  // refused save left anything behind.
  EXPECT_TRUE(fs::exists(root / "outside"));
  EXPECT_TRUE(fs::is_empty(root / "Presets"));
  // Three dots are an ordinary file name, unlike one or two. Extensions, spaces and accented
  // letters are allowed as well.
  for (const wchar_t* name : {L"...", L"Warm.kdv", L"a b \u00e9"}) EXPECT_TRUE(IsValidPresetName(name));
  // A valid name does not make up for a null record; both calls return false.
  EXPECT_FALSE(ApplyPreset(prefix.c_str(), nullptr, L"Warm"));
  EXPECT_FALSE(SavePreset(prefix.c_str(), nullptr, L"Warm", kAllGroups));
}

// Stored twice without a change in between: the file is written, then removed again.
TEST(DefaultSettings, StoringTheDefaultsTwiceWritesThenRemovesTheFile) {
  const fs::path file = kp::WideToUtf8(GetDefaultSettingsPath());
  CParamLib record;
  record.SetInt(8, 140, 0);
  // The result tells which way the call went: true when the file was written, false when the
  // record already equalled the defaults and the file was removed.
  EXPECT_TRUE(StoreAsDefaults(record));
  ASSERT_TRUE(fs::exists(file));
  EXPECT_EQ(CParamLib().GetValue(8), 140) << "a fresh record starts from the user's defaults";
  EXPECT_FALSE(StoreAsDefaults(record)) << "the record now equals the defaults";
  EXPECT_FALSE(fs::exists(file));
  EXPECT_EQ(CParamLib().GetValue(8), 100);

  // The file is gone by now, so the same record differs from the defaults again (140 against 100)
  // and is written once more, which gives RemoveDefaultFile something to delete.
  EXPECT_TRUE(StoreAsDefaults(record));
  EXPECT_TRUE(RemoveDefaultFile());
  EXPECT_FALSE(RemoveDefaultFile()) << "nothing left to remove";
  EXPECT_FALSE(fs::exists(file));
}

}  // namespace
}  // namespace kdrk
