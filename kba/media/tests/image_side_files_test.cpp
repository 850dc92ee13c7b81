// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/media/image_side_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

class SideFiles : public testing::Test {
 protected:
  void SetUp() override { root_ = kelvo::test::MakeTempDir("side_files"); }

  void Touch(std::initializer_list<const char*> names) {
    for (const char* name : names) kelvo::test::WriteFileBytes(root_ / name, "x");
  }
  std::wstring Path(const char* name) const { return (root_ / name).wstring(); }

  // The names (without folder) of the list's entries, in order.
  std::vector<std::wstring> NamesOf(const KdaSideFileList& list) const {
    std::vector<std::wstring> names;
    for (const auto& entry : list.entries) {
      EXPECT_EQ(fs::path(entry.path).parent_path(), root_);
      names.push_back(fs::path(entry.path).filename().wstring());
    }
    return names;
  }
  std::vector<std::wstring> Collect(const char* image, const tagKdaSideFileKinds* kinds = nullptr) {
    KdaSideFileList list;
    KdaCollectSideFiles(Path(image).c_str(), &list, kinds);
    return NamesOf(list);
  }
  std::vector<std::wstring> Owners(const char* side_file, BOOL may_be_gone = FALSE) {
    KdaSideFileList list;
    KdaCollectSideFileOwners(Path(side_file).c_str(), &list, may_be_gone);
    return NamesOf(list);
  }

  fs::path root_;
};

using Names = std::vector<std::wstring>;

TEST_F(SideFiles, CollectsTheKindsEachImageTypeCanHave) {
  Touch({"a.jpg", "a.jpg.exifbak", "a.xmp", "a.thm", "a.wav", "b.png", "b.wav", "c.cr2", "c.xmp", "c.thm"});
  // JPEG: the EXIF backup only (no side-car, no thumbnail file, audio only through metadata).
  EXPECT_EQ(Collect("a.jpg"), Names({L"a.jpg.exifbak"}));
  EXPECT_EQ(Collect("b.png"), Names({L"b.wav"}));
  EXPECT_EQ(Collect("c.cr2"), Names({L"c.xmp", L"c.thm"}));
}

TEST_F(SideFiles, SelectorChoosesKindsAndSameNameFilesSkipTheImage) {
  Touch({"a.jpg", "a.jpg.exifbak", "a.xmp", "a.txt", "ab.txt"});
  const tagKdaSideFileKinds only_same_name{FALSE, FALSE, FALSE, FALSE, TRUE};
  Names names = Collect("a.jpg", &only_same_name);
  std::sort(names.begin(), names.end());
  // "a.jpg.exifbak" matches "a.*" but does not end in ".jpg"; "ab.txt" does not match.
  EXPECT_EQ(names, Names({L"a.jpg.exifbak", L"a.txt", L"a.xmp"}));
}

TEST_F(SideFiles, NothingForMissingImagesOrFolders) {
  fs::create_directory(root_ / "dir.cr2");
  Touch({"dir.xmp", "gone.xmp"});
  EXPECT_TRUE(Collect("gone.cr2").empty());
  EXPECT_TRUE(Collect("dir.cr2").empty());
}

TEST_F(SideFiles, OwnersOfEachSideFileKind) {
  Touch({"a.cr2", "a.jpg", "a.xmp", "a.thm", "a.wav", "b.jpg", "c.mov", "c.thm"});
  EXPECT_EQ(Owners("a.xmp"), Names({L"a.cr2"}));
  Names thumbnail_owners = Owners("a.thm");
  EXPECT_EQ(thumbnail_owners, Names({L"a.cr2"}));
  EXPECT_EQ(Owners("c.thm"), Names({L"c.mov"}));
  Names audio_owners = Owners("a.wav");
  std::sort(audio_owners.begin(), audio_owners.end());
  EXPECT_EQ(audio_owners, Names({L"a.cr2", L"a.jpg", L"a.thm"}));
  EXPECT_EQ(Owners("b.jpg.exifbak", TRUE), Names({L"b.jpg"}));
  EXPECT_TRUE(Owners("gone.jpg.exifbak", TRUE).empty());
  EXPECT_TRUE(Owners("a.txt", TRUE).empty());
}

TEST_F(SideFiles, ExtensionsCompareWithoutCase) {
  Touch({"P.CR2", "P.XMP"});
  EXPECT_EQ(Collect("P.CR2"), Names({L"P.XMP"}));
  EXPECT_EQ(Owners("P.XMP"), Names({L"P.CR2"}));
  EXPECT_EQ(KdaSideFileTableIndex(KdaSideFileTable::AudioByMetadata, L"JPEG"), 4);
  EXPECT_EQ(KdaSideFileTableIndex(KdaSideFileTable::XmpSideCar, L"jpg"), -1);
}

TEST_F(SideFiles, DuplicatesAreRemovedAfterTheFirst) {
  KdaSideFileList list;
  for (const wchar_t* path : {L"/x/a.xmp", L"/x/a.wav", L"/x/a.xmp", L"/x/A.xmp", L"/x/a.xmp"}) {
    list.entries.push_back({path, {}});
  }
  EXPECT_EQ(RemoveDuplicateSideFiles(&list), 2);
  ASSERT_EQ(list.entries.size(), 3u);  // names differing in case are different files
  EXPECT_EQ(list.entries[2].path, L"/x/A.xmp");
  FreeSideFileEntries(&list);
  EXPECT_TRUE(list.entries.empty());
}

}  // namespace
