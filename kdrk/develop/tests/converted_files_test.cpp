// SPDX-License-Identifier: GPL-3.0-or-later
#include "kdrk/develop/converted_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "tests/support/started_library.h"
#include "tests/support/test_support.h"

namespace kdrk {
namespace {

namespace fs = std::filesystem;

// Checks that tagConvertedFiles maps a photo's path to its DNG and deletes the files it lets go.
// Plenty and Scarce answer its question for free space, so both cases run whatever the disk holds.
uint64_t Plenty(const std::wstring&) { return kLowSpaceBytes * 10; }
uint64_t Scarce(const std::wstring&) { return kLowSpaceBytes - 1; }

class ConvertedFiles : public StartedLibrary {
 protected:
  // Writes a real file, so a test can see whether the cache deleted it.
  std::wstring Dng(const std::string& name) {
    const fs::path path = folder_ / name;
    kelvo::test::WriteFileBytes(path, name);
    return path.wstring();
  }
  fs::path folder_ = kelvo::test::MakeTempDir("converted");
};

TEST_F(ConvertedFiles, EntriesAreReplacedAndTheirFilesDeleted) {
  // Held in an optional so that reset can end the cache and show that its remaining files go with
  // it.
  std::optional<tagConvertedFiles> cache(std::in_place, Plenty);
  const std::wstring first = Dng("first.dng"), second = Dng("second.dng"), other = Dng("other.dng");
  EXPECT_EQ(cache->Lookup(L"/photos/a.nef"), L"");
  cache->Add(L"/photos/a.nef", first);
  cache->Add(L"/photos/a.nef", first);
  EXPECT_TRUE(fs::exists(first)) << "the same file again changes nothing";
  cache->Add(L"/photos/A.NEF", other);
  EXPECT_EQ(cache->Lookup(L"/photos/a.nef"), first) << "letter case names another photo here";
  cache->Add(L"/photos/a.nef", second);
  EXPECT_EQ(cache->Lookup(L"/photos/a.nef"), second);
  EXPECT_FALSE(fs::exists(first)) << "the replaced DNG is deleted";
  EXPECT_EQ(cache->entries.size(), 2u);
  cache.reset();
  EXPECT_FALSE(fs::exists(second));
  EXPECT_FALSE(fs::exists(other));
}

TEST_F(ConvertedFiles, LowSpaceKeepsOnlyTheNewest) {
  tagConvertedFiles cache(Scarce);
  const std::wstring first = Dng("first.dng"), second = Dng("second.dng");
  cache.Add(L"/photos/a.nef", first);
  EXPECT_TRUE(fs::exists(first));
  // Scarce reports one byte less than kLowSpaceBytes, so adding this entry drops the older one and
  // its file, while the first entry alone was kept.
  cache.Add(L"/photos/b.nef", second);
  EXPECT_FALSE(fs::exists(first));
  EXPECT_EQ(cache.Lookup(L"/photos/a.nef"), L"");
  EXPECT_EQ(cache.Lookup(L"/photos/b.nef"), second);
  EXPECT_GT(FreeSpaceOf(folder_.wstring()), 0u);
}

}  // namespace
}  // namespace kdrk
