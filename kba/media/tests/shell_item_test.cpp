// SPDX-License-Identifier: GPL-3.0-or-later
// File-system items over real files: metadata read, changed and written back (checked with
// exiftool), the flags names decide, icons, renames that carry side files and copies into
// another folder.
#include "kba/media/shell_item.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>

#include "kba/album.h"
#include "kba/folder_items.h"
#include "kba/kim.h"
#include "kba/kim_format_ids.h"
#include "kba/kim_saving.h"
#include "kba/media/tests/journal_listener.h"
#include "kba/media_context.h"
#include "platform/com/malloc.h"
#include "platform/shell/file_info.h"
#include "platform/win/text.h"
#include "tests/support/started_media.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kExiftool = "/usr/bin/exiftool";

class ShellItems : public StartedMedia {
 protected:
  void TearDown() override {
    StartedMedia::TearDown();
    fs::remove(kelvo::test::JournalPath());
    fs::remove_all(dir_);
  }
  kp::ComPtr<IKdaItem> Item(const fs::path& path, int32_t options = KDA_ITEM_OPTIONS_FOLDER) {
    kp::ComPtr<IKdaItem> item;
    item.Attach(KdaCreateShellItem(context_, kp::Utf8ToWide(path.string()).c_str(), options));
    return item;
  }
  fs::path Jpeg(const std::string& name) {
    const fs::path path = dir_ / name;
    const HIMAGE image = KIMCreateImage(32, 24, 24);
    const tagKbaFormatInfo jpeg{kKimFormatJPEG, 0, 90, 0, 0, 0, 0};
    EXPECT_TRUE(KimSaveImageToFileW(path.wstring().c_str(), image, &jpeg, nullptr, nullptr, nullptr));
    KIMDeleteImage(image);
    return path;
  }
  static std::string Exif(const fs::path& file, const std::string& tag) {
    const auto tool = kelvo::test::RunProgram(kExiftool, {"-s3", "-" + tag, file.string()});
    EXPECT_EQ(tool.exit_code, 0) << tool.err;
    std::string out = tool.out;
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
  }
  static uint32_t Flags(IKdaItem* item, uint32_t mask) {
    uint32_t flags = 0;
    EXPECT_EQ(item->TestFlags(mask, &flags), S_OK);
    return flags;
  }

  const fs::path dir_ = kelvo::test::MakeTempDir("shell_items");
};

TEST_F(ShellItems, MetadataIsReadChangedAndWrittenBackOnRelease) {
  const fs::path photo = Jpeg("rated.jpg");
  const auto tool = kelvo::test::RunProgram(
      kExiftool, {"-q", "-overwrite_original", "-XMP:Rating=3", "-XMP:Label=Red", "-FNumber=2.8", photo.string()});
  ASSERT_EQ(tool.exit_code, 0) << tool.err;
  {
    kp::ComPtr<IKdaItem> item = Item(photo, 0);
    ASSERT_TRUE(item);
    EXPECT_EQ(Flags(item.Get(), KDA_ITEM_METADATA_READABLE | KDA_ITEM_METADATA_WRITABLE | KDA_ITEM_ANSWERS_FLAGS),
              KDA_ITEM_METADATA_READABLE | KDA_ITEM_METADATA_WRITABLE | KDA_ITEM_ANSWERS_FLAGS);
    // Asking without loading answers what is known; asking with it reads the camera data.
    EXPECT_EQ(Flags(item.Get(), KDA_ITEM_CAMERA_DATA | KDA_ITEM_NO_LOAD), 0u);
    EXPECT_EQ(Flags(item.Get(), KDA_ITEM_CAMERA_DATA), KDA_ITEM_CAMERA_DATA);
    int32_t rating = 0;
    EXPECT_EQ(item->GetRating(&rating, FALSE), S_OK);
    EXPECT_EQ(rating, 3);
    wchar_t label[64] = {};
    EXPECT_EQ(item->GetLabel(label, 64, TRUE), S_OK);
    EXPECT_STREQ(label, L"Red");
    InfoItemDetails width{};
    width.id = 99;
    ASSERT_EQ(item->GetDetailValue(nullptr, &width), S_OK);
    EXPECT_EQ(width.value.integer, 32);

    InfoItemDetails stars{};
    stars.id = 91;
    stars.type = kInfoTypeInteger;
    stars.value.integer = 5;
    ASSERT_EQ(item->SetDetailValue(nullptr, &stars), S_OK);
    EXPECT_EQ(Exif(photo, "XMP:Rating"), "3") << "nothing reaches the file before commit or release";
    InfoItemDetails own{};
    own.id = KDA_DETAIL_MODIFIED;
    EXPECT_EQ(item->SetDetailValue(nullptr, &own), E_UNEXPECTED);
  }
  EXPECT_EQ(Exif(photo, "XMP:Rating"), "5") << "the release committed the change";

  // A discarded change never reaches the file; an item made with cached information refuses.
  kp::ComPtr<IKdaItem> item = Item(photo, 0);
  InfoItemDetails stars{};
  stars.id = 91;
  stars.type = kInfoTypeInteger;
  stars.value.integer = 1;
  ASSERT_EQ(item->SetDetailValue(nullptr, &stars), S_OK);
  EXPECT_EQ(item->DiscardChanges(), S_OK);
  EXPECT_EQ(item->CommitChanges(), S_FALSE);
  item.Reset();
  EXPECT_EQ(Exif(photo, "XMP:Rating"), "5");
  EXPECT_EQ(Item(photo)->SetDetailValue(nullptr, &stars), E_UNEXPECTED);
  // A read-only file refuses before anything changes.
  fs::permissions(photo, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  EXPECT_EQ(Item(photo, 0)->SetDetailValue(nullptr, &stars), E_FAIL);
}

TEST_F(ShellItems, NamesDecideHiddenSideFilesRawCameraDataAndTheBackupFlag) {
  const fs::path photo = Jpeg("IMG.jpg");
  for (const char* side :
       {"IMG.jpg.exifbak", "IMG.xmp", "shot.cr2", "SHOT.NEF", "first.3FR", "last.x3f", "near.nefx", "notes.txt",
        "kelvin.\u212Adc", "accent.\u00C9rf"}) {
    kelvo::test::WriteFileBytes(dir_ / side, "x");
  }
  const struct {
    const char* name;
    uint32_t mask, expected;
  } cases[] = {
      {"IMG.jpg.exifbak", KDA_ITEM_HIDDEN, KDA_ITEM_HIDDEN},
      {"IMG.xmp", KDA_ITEM_HIDDEN, KDA_ITEM_HIDDEN},
      {"IMG.jpg", KDA_ITEM_HIDDEN | KDA_ITEM_BACKUP_EXISTS, KDA_ITEM_BACKUP_EXISTS},
      // A camera RAW file carries camera data before its metadata is read.
      {"shot.cr2", KDA_ITEM_CAMERA_DATA | KDA_ITEM_NO_LOAD, KDA_ITEM_CAMERA_DATA},
      {"SHOT.NEF", KDA_ITEM_CAMERA_DATA | KDA_ITEM_NO_LOAD, KDA_ITEM_CAMERA_DATA},
      {"first.3FR", KDA_ITEM_CAMERA_DATA, KDA_ITEM_CAMERA_DATA},
      {"last.x3f", KDA_ITEM_CAMERA_DATA, KDA_ITEM_CAMERA_DATA},
      {"near.nefx", KDA_ITEM_CAMERA_DATA, 0},
      // Letters beyond ASCII are lowered by the simple case mapping: the Kelvin sign is a "k".
      {"kelvin.\u212Adc", KDA_ITEM_CAMERA_DATA, KDA_ITEM_CAMERA_DATA},
      {"accent.\u00C9rf", KDA_ITEM_CAMERA_DATA, 0},
      {"IMG.jpg", KDA_ITEM_CAMERA_DATA, 0},
      {"notes.txt", KDA_ITEM_METADATA_READABLE | KDA_ITEM_CAMERA_DATA, 0},
  };
  for (const auto& c : cases) {
    kp::ComPtr<IKdaItem> item = Item(dir_ / c.name);
    ASSERT_TRUE(item) << c.name;
    EXPECT_EQ(Flags(item.Get(), c.mask), c.expected) << c.name;
  }
  kp::ComPtr<IKdaItem> item = Item(photo);
  int32_t icon = 0, open = 0, overlay = 0, index = 5;
  EXPECT_EQ(item->GetIconInfo(&icon, &open, &overlay, &index), S_OK);
  EXPECT_EQ(icon, KP_ICON_FILE);
  EXPECT_EQ(overlay, -1);
  EXPECT_EQ(index, 0);
  kp::ComPtr<IKdaItem> folder = Item(dir_);
  EXPECT_EQ(folder->GetIconInfo(&icon, &open, nullptr, nullptr), S_OK);
  EXPECT_EQ(icon, KP_ICON_FOLDER);
  EXPECT_EQ(open, KP_ICON_FOLDER_OPEN);
  uint32_t low = 7;
  EXPECT_EQ(folder->GetFileSize(&low, nullptr), S_FALSE) << "a folder has no file size";
  EXPECT_EQ(Flags(folder.Get(), KDA_ITEM_HAS_SUBFOLDERS), 0u);
  // A link to a file is no sub-folder; a link to a folder is one.
  const fs::path links = dir_ / "links";
  fs::create_directory(links);
  fs::create_symlink(photo, links / "to-file");
  EXPECT_EQ(Flags(Item(links).Get(), KDA_ITEM_HAS_SUBFOLDERS), 0u);
  fs::create_directory_symlink(dir_, links / "to-folder");
  EXPECT_EQ(Flags(Item(links).Get(), KDA_ITEM_HAS_SUBFOLDERS), KDA_ITEM_HAS_SUBFOLDERS);
  fs::remove_all(links);
  fs::create_directory(dir_ / "sub");
  EXPECT_EQ(Flags(Item(dir_).Get(), KDA_ITEM_HAS_SUBFOLDERS), KDA_ITEM_HAS_SUBFOLDERS);
  EXPECT_EQ(folder->CheckValid(0), E_INVALIDARG);
  EXPECT_EQ(folder->CheckValid(1), S_OK);
}

// An unreadable folder shows no sub-folder, though its link count tells of one. Permissions bind
// every user but the superuser, so the case runs without its rights in a child process.
TEST_F(ShellItems, AnUnreadableFolderHasNoSubfolders) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto leave = [this] {
    if (!kelvo::test::LeaveSuperuserRights()) std::_Exit(10);
    const fs::path locked = dir_ / "locked";
    fs::create_directories(locked / "sub");
    fs::permissions(locked, fs::perms::none);
    const uint32_t flags = Flags(Item(locked).Get(), KDA_ITEM_HAS_SUBFOLDERS);
    fs::permissions(locked, fs::perms::owner_all);
    std::_Exit(flags == 0 ? 0 : 11);
  };
  EXPECT_EXIT(leave(), testing::ExitedWithCode(0), "");
}

TEST_F(ShellItems, FolderDetailsComeFromTheAlbumsWebSiteTexts) {
  const std::wstring folder = kp::Utf8ToWide(dir_.string());
  ASSERT_TRUE(KdaAlbumSetAttrW(folder.c_str(), L"HtmlSite", L"Description", L"Harbour at dusk"));
  kp::ComPtr<IKdaItem> item = Item(dir_);
  InfoItemDetails description{};
  description.id = 6;
  ASSERT_EQ(item->GetDetailValue(nullptr, &description), S_OK);
  EXPECT_EQ(description.size, 16 * sizeof(wchar_t)) << "the length with the terminator, without a buffer";
  wchar_t text[32] = {};
  description.size = sizeof(text);
  ASSERT_EQ(item->GetDetailValue(text, &description), S_OK);
  EXPECT_STREQ(text, L"Harbour at dusk");
  const struct {
    uint32_t id;
    int32_t value;
  } integers[] = {{3, 1}, {1, 0}, {89, 0}};
  for (const auto& c : integers) {
    InfoItemDetails details{};
    details.id = c.id;
    ASSERT_EQ(item->GetDetailValue(nullptr, &details), S_OK) << c.id;
    EXPECT_EQ(details.value.integer, c.value) << c.id;
  }
  InfoItemDetails title{};
  title.id = 4;
  ASSERT_EQ(item->GetDetailValue(nullptr, &title), S_OK);
  EXPECT_EQ(title.size, sizeof(wchar_t)) << "a missing title is empty";
  InfoItemDetails other{};
  other.id = 91;
  EXPECT_EQ(item->GetDetailValue(nullptr, &other), S_FALSE);
}

TEST_F(ShellItems, RenameCarriesTheSideFilesAndNeverReplaces) {
  const fs::path photo = Jpeg("IMG.jpg");
  kelvo::test::WriteFileBytes(dir_ / "IMG.jpg.exifbak", "backup");
  kelvo::test::WriteFileBytes(dir_ / "RAW.cr2", "raw");
  kelvo::test::WriteFileBytes(dir_ / "RAW.xmp", "side car");
  kelvo::test::WriteFileBytes(dir_ / "Taken.jpg", "another photo");
  kelvo::test::Listener listener;
  kp::ComPtr<IKdaItem> item = Item(photo);
  EXPECT_EQ(item->Rename(L"Beach.jpg", TRUE), S_OK) << "the check renames nothing";
  EXPECT_TRUE(fs::exists(photo));
  EXPECT_EQ(item->Rename(L"../Out.jpg", FALSE), E_INVALIDARG) << "a new name stays in its folder";
  EXPECT_EQ(item->Rename(L"", FALSE), E_INVALIDARG);
  EXPECT_EQ(item->Rename(L"Taken.jpg", FALSE), S_FALSE);
  EXPECT_EQ(kelvo::test::ReadFileBytes(dir_ / "Taken.jpg"), "another photo") << "never renamed over a file";

  // The backup follows the full name, the side-car the name without extension.
  ASSERT_EQ(item->Rename(L"Beach.jpg", FALSE), S_OK);
  ASSERT_EQ(Item(dir_ / "RAW.cr2")->Rename(L"Dune.cr2", FALSE), S_OK);
  const struct {
    const char* gone;
    const char* made;
  } moved[] = {{"IMG.jpg", "Beach.jpg"}, {"IMG.jpg.exifbak", "Beach.jpg.exifbak"}, {"RAW.cr2", "Dune.cr2"},
               {"RAW.xmp", "Dune.xmp"}};
  std::vector<std::wstring> subjects;
  for (const kelvo::test::Record& record : kelvo::test::ReadJournal()) subjects.push_back(record.subject);
  for (const auto& m : moved) {
    EXPECT_FALSE(fs::exists(dir_ / m.gone)) << m.gone;
    EXPECT_TRUE(fs::exists(dir_ / m.made)) << m.made;
    // Each rename reaches the journal as its old and its new name.
    for (const char* name : {m.gone, m.made}) {
      const std::wstring path = kp::Utf8ToWide((dir_ / name).string());
      EXPECT_NE(std::find(subjects.begin(), subjects.end(), path), subjects.end()) << name;
    }
  }
  EXPECT_EQ(kelvo::test::ReadFileBytes(dir_ / "Dune.xmp"), "side car");
  EXPECT_EQ(Item(dir_)->Rename(L"x", TRUE), S_OK) << "folders rename too";
  EXPECT_EQ(Item("/")->Rename(L"x", TRUE), S_FALSE) << "a root cannot be renamed";
}

TEST_F(ShellItems, CopyToFolderTakesTheFirstFreeName) {
  kelvo::test::WriteFileBytes(dir_ / "a.jpg", "the photo's bytes");
  const fs::path target = dir_ / "target";
  fs::create_directory(target);
  kelvo::test::WriteFileBytes(target / "a.jpg", "old");
  kelvo::test::WriteFileBytes(target / "a (1).jpg", "older");
  kp::ComPtr<IKdaItem> item = Item(dir_ / "a.jpg");
  const std::wstring folder = kp::Utf8ToWide(target.string());
  wchar_t* made = nullptr;
  ASSERT_EQ(item->CopyToFolder(1, folder.c_str(), &made), S_OK);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(std::wstring(made), kp::Utf8ToWide((target / "a (2).jpg").string()));
  CoTaskMemFree(made);
  EXPECT_EQ(kelvo::test::ReadFileBytes(target / "a (2).jpg"), "the photo's bytes");
  EXPECT_EQ(kelvo::test::ReadFileBytes(target / "a.jpg"), "old");

  const std::wstring file = kp::Utf8ToWide((target / "a.jpg").string());
  EXPECT_EQ(item->CopyToFolder(1, file.c_str(), &made), E_FAIL) << "the target must be a folder";
  EXPECT_EQ(made, nullptr);
  EXPECT_EQ(item->CopyToFolder(0, folder.c_str(), &made), E_INVALIDARG);
  EXPECT_EQ(Item(target)->CopyToFolder(1, folder.c_str(), &made), KDA_E_NO_REAL_FILE) << "folders are not copied";
}

TEST_F(ShellItems, RebindKeepsAnUnchangedItemAndGivesANewOneForAChangedFile) {
  kelvo::test::WriteFileBytes(dir_ / "a.jpg", "the first bytes");
  kp::ComPtr<IKdaItem> item = Item(dir_ / "a.jpg");
  kp::ComPtr<IKdaItem> same;
  ASSERT_EQ(item->Rebind(same.Put()), S_FALSE);
  EXPECT_EQ(same.Get(), item.Get());

  kelvo::test::WriteFileBytes(dir_ / "a.jpg", "bytes of another length");
  fs::last_write_time(dir_ / "a.jpg", fs::last_write_time(dir_ / "a.jpg") + std::chrono::seconds(5));
  kp::ComPtr<IKdaItem> fresh;
  ASSERT_EQ(item->Rebind(fresh.Put()), S_OK);
  ASSERT_NE(fresh.Get(), item.Get());
  uint32_t low = 0;
  ASSERT_EQ(fresh->GetFileSize(&low, nullptr), S_OK);
  EXPECT_EQ(low, 23u);
  EXPECT_EQ(item->Rebind(nullptr), E_INVALIDARG);
}

}  // namespace
