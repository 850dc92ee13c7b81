// SPDX-License-Identifier: GPL-3.0-or-later
// The record behind an archive item, filled from an archived image's row or from an archive
// folder, and the one-time keyword check.
#include "kba/catalog/archive_entry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "kba/archive.h"
#include "kba/components.h"
#include "kba/catalog/archive_folders.h"
#include "kba/catalog/archive_item.h"
#include "kba/catalog/archive_manager.h"
#include "kba/catalog/archive_path.h"
#include "kba/catalog/tests/archive_test_support.h"
#include "kba/kim.h"
#include "kba/kim_info.h"
#include "kba/materialize.h"
#include "kba/media/item_base.h"
#include "kba/media/media_context.h"
#include "kba/media/removable_media.h"
#include "kba/media/shell_path.h"
#include "kba/media/snapshot_path.h"
#include "kba/media_context.h"
#include "kba/media_events.h"
#include "kba/media_formats.h"
#include "kba/media_loader.h"
#include "kba/runtime/cross_thread_calls.h"
#include "platform/com/com.h"
#include "platform/win/files.h"
#include "platform/win/text.h"
#include "tests/support/started_media.h"

namespace {

using kba_archive_test::NewArchiveFolder;
using kelvo::test::SqliteCli;
namespace fs = std::filesystem;

// The details that set an item's keywords to the multi-string.
InfoItemDetails KeywordDetails(const std::wstring& keywords) {
  // The size is in bytes and comes from the string's own length, so embedded and closing NULs
  // count. L"Sea\0Rock\0\0" built with length 10 gives 4 + 5 + 1 characters, thus 10 *
  // sizeof(wchar_t).
  InfoItemDetails details{};
  details.id = 9;
  details.type = 7;
  details.size = static_cast<uint32_t>(keywords.size() * sizeof(wchar_t));
  return details;
}

// The rows go into the database first, then the manager is opened on it, so every test starts with
// image 1 at CARD/Photos/sea.jpg on a medium that is not mounted. A test that later changes
// mediums or paths by SQL calls RebuildFolders(true) before it relies on the folder tree; tests
// that change just Images or Authors do without.
class ArchiveEntryTest : public StartedMedia {
 protected:
  void SetUp() override {
    // A fatal failure in a called function returns from that function alone. This wrapper ends
    // SetUp too, so no rows are written for a context that did not start.
    ASSERT_NO_FATAL_FAILURE(StartedMedia::SetUp());
    ASSERT_NE(context_, nullptr);
    // Image 1 carries every value; image 2 only what a row must have.
    SqliteCli(database_,
            "INSERT INTO Mediums (MED_ID, MED_VolumeSerialNumber, MED_DisplayName, MED_Type, MED_Path) VALUES "
            "(1, 11, 'Card', 1, '/media/u/CARD');"
            "INSERT INTO Paths (PTH_ID, PTH_ParentID, PTH_PathName, PTH_MediumID) VALUES "
            "(1, -1, 'CARD', 1), (2, 1, 'Photos', 1);"
            "INSERT INTO Images (IMG_ID, IMG_PathID, IMG_FileName, IMG_FileSize, IMG_CreateTime, IMG_ModifyTime, "
            "IMG_ImageType, IMG_ImageWidth, IMG_ImageHeight, IMG_ImageBPP, IMG_ImageCompression, "
            "IMG_ImageColorModel, IMG_ImageDPI, IMG_ImagePreviewID, IMG_ImageLargePreviewID, IMG_AudioDataPresent, "
            "IMG_CameraDataPresent, IMG_TextDataPresent, IMG_TextName, IMG_TextAuthorID, IMG_TextEditorCopyright, "
            "IMG_TextPhotographCopyright, IMG_CamFlashType, IMG_CamExposureTimeNum, IMG_CamExposureTimeDenom, "
            "IMG_CamAperture, IMG_CamISO, IMG_CamExposureAdjustment, IMG_CamWhiteBalance, IMG_CamLightSource, "
            "IMG_CamHwMaker, IMG_CamHwModel) VALUES "
            "(1, 2, 'sea.jpg', 4096, 133000000000000000, 133000000010000000, 1, 640, 480, 24, 6, 2, 72.5, 7, 8, "
            "-1, 0, -1, 'Sea', 3, '', 'Me', 1, 1, 250, 5.6, 200, -0.5, 1, 10, 'Maker', 'Model 1'),"
            "(2, 2, 'b.png', 10, 0, 0, NULL, 1, 1, 8, NULL, NULL, 0, NULL, NULL, 0, 0, 0, NULL, NULL, NULL, NULL, "
            "NULL, NULL, NULL, 0, 0, NULL, NULL, NULL, NULL, NULL);"
            // The schema gives the other camera modes a default value; here they are unknown.
            "UPDATE Images SET IMG_CamExposureMeteringMode=NULL, IMG_CamExposureMode=NULL, IMG_CamModePSMA=NULL, "
            "IMG_CamOrientation=NULL, IMG_CamSharpness=NULL, IMG_CamContrast=NULL, IMG_CamStauration=NULL, "
            "IMG_CamGainControl=NULL, IMG_CamSceneCaptureType=NULL;");
    manager_ = kp::ComPtr<CKdaArchiveManager>(KdaArchiveOpen(context_, folder_.wstring().c_str()));
    ASSERT_TRUE(manager_);
    PIDLIST_RELATIVE list = nullptr;
    // Image id 1 becomes an id list and then an archive location, so location_ stands for sea.jpg
    // in the tests that create items from it.
    ASSERT_EQ(CKdaArchiveManager::MakeIdList(1, &list), S_OK);
    ASSERT_EQ(KdaArchiveCreatePath(folder_.wstring().c_str(), list, 0, location_.Put()), S_OK);
  }
  // The fixture's members are destroyed after TearDown has run. Without these resets the location
  // and the manager, which was opened on context_, would outlive the base class's teardown.
  void TearDown() override {
    location_.Reset();
    manager_.Reset();
    StartedMedia::TearDown();
  }
  // Reads the row afresh and fills a new entry on each call, so a second call shows what changed
  // in the database or the mount state and forgets an earlier keyword check. The checks are
  // EXPECTs because ASSERT cannot be used in a function that returns a value.
  KdaArchiveEntry ImageEntry(int32_t imageId) {
    ADOBImageRecord row;
    EXPECT_EQ(manager_->GetImageRecord(imageId, row), S_OK);
    KdaArchiveEntry entry;
    EXPECT_EQ(KdaArchiveFillImageEntry(entry, manager_.Get(), row, location_.Get()), S_OK);
    return entry;
  }

  // The item of a medium folder, made through its archive location; null on failure.
  kp::ComPtr<IKdaItem> FolderItem(const wchar_t* medium) {
    PIDLIST_RELATIVE list = nullptr;
    kp::ComPtr<IKluPath> path;
    kp::ComPtr<IKdaItem> item;
    // The steps run left to right and stop at the first result other than S_OK: id list, then
    // path, then item. S_FALSE counts as failure here as well. The lookup covers children of the
    // browse root, so a folder below a medium has to be built by other means.
    if (CKdaArchiveManager::MakeFolderIdList(manager_->browseRoot()->FindChild(medium), nullptr, &list) != S_OK ||
        KdaArchiveCreatePath(folder_.wstring().c_str(), list, 0, path.Put()) != S_OK ||
        path->CreateItem(context_, item.Put(), 0, nullptr) != S_OK) {
      item.Reset();
    }
    return item;
  }

  // A folder standing for the card, with the archived photo "CARD/Photos/sea.jpg" (64 by 48) on it.
  static fs::path CardWithPhoto(const std::string& stem) {
    // Returns the parent folder, not the card: callers mount media / "CARD". The picture is 64 by
    // 48 while image 1's row says 640 by 480, so a width shows whether it came from the file or
    // from the row.
    const fs::path media = kelvo::test::MakeTempDir(stem);
    fs::create_directories(media / "CARD/Photos");
    EXPECT_EQ(kelvo::test::RunProgram("/usr/bin/convert", {"-size", "64x48", "xc:green",
                                                            (media / "CARD/Photos/sea.jpg").string()})
                  .exit_code,
              0);
    return media;
  }

  fs::path folder_ = NewArchiveFolder("archive_entry");
  // Built from folder_, so it must stay declared after it: members are initialised in the order of
  // their declaration.
  fs::path database_ = folder_ / "kdadb.mdb";
  kp::ComPtr<CKdaArchiveManager> manager_;
  // The archive location of image 1, made in SetUp.
  kp::ComPtr<IKluPath> location_;
};

TEST_F(ArchiveEntryTest, AnImageEntryCarriesItsRowsValuesAndWhichOfThemArePresent) {
  KdaArchiveEntry full = ImageEntry(1);
  int32_t ownId = 0;
  // The entry's own id is an id list; decoding it must give back the image id it was filled from.
  ASSERT_EQ(CKdaArchiveManager::GetIdFromIdList(full.ownId.get(), &ownId), S_OK);
  EXPECT_EQ(ownId, 1);
  EXPECT_EQ(full.location.Get(), location_.Get());
  EXPECT_FALSE(full.IsFolder());
  // Row 1 has -1 for audio and text and 0 for camera data, so two flags join the 0x191 that image
  // 2, with all three at 0, shows alone further down.
  EXPECT_EQ(full.itemFlags, 0x191u | kArchiveItemAudio | kArchiveItemText);  // medium not mounted
  EXPECT_EQ(full.pathId, 2);
  EXPECT_EQ(full.name, L"sea.jpg");
  EXPECT_EQ(full.fileSize, 4096);
  // The high half is widened to 64 bits before the shift, since shifting a 32-bit value by 32 is
  // undefined. The create and modify times in the row differ by 10000000, so mixing up the two
  // columns would show here.
  EXPECT_EQ((int64_t(full.modifyTime.dwHighDateTime) << 32) | full.modifyTime.dwLowDateTime, 133000000010000000);
  EXPECT_EQ(full.imageType, 1);
  EXPECT_EQ(full.width, 640);
  EXPECT_EQ(full.bitsPerPixel, 24);
  EXPECT_EQ(full.compression, 6);
  EXPECT_FLOAT_EQ(full.resolution, 72.5f);
  EXPECT_EQ(full.previewId, 7);
  EXPECT_EQ(full.largePreviewId, 8);
  EXPECT_EQ(full.title, L"Sea");
  EXPECT_EQ(full.authorId, 3);
  EXPECT_FALSE(full.editorCopyright);  // an empty text is absent
  EXPECT_EQ(full.photographCopyright, L"Me");
  EXPECT_EQ(full.exposureTimeDenom, 250);
  // 5.6 has no exact binary form and passes through the database, so the comparison allows for
  // rounding in the last places.
  EXPECT_FLOAT_EQ(full.aperture, 5.6f);
  EXPECT_FLOAT_EQ(full.exposureAdjustment, -0.5f);
  // SetUp leaves white balance at 1 and light source at 10 and sets the other camera modes to
  // NULL, which gives the two modes checked here.
  EXPECT_EQ(full.mode[2], 1);
  EXPECT_EQ(full.mode[10], 10);
  EXPECT_EQ(full.cameraModel, L"Model 1");
  // A mode n that is present adds kArchiveEntryFirstMode << n, here for 2 and 10. The row's
  // aperture and ISO, though set, add no flag to the expected value, and neither do the texts.
  EXPECT_EQ(full.entryFlags, kArchiveEntryCompression | kArchiveEntryColorModel | kArchiveEntryFlash |
                                 kArchiveEntryExposureTime | kArchiveEntryExposureAdjustment |
                                 (kArchiveEntryFirstMode << 2) | (kArchiveEntryFirstMode << 10));

  // Image 2 shows how NULL columns come out: -1 for the type, the preview ids and the author, an
  // empty optional for texts, and no entry flags at all. A reader can therefore tell a missing
  // value from a stored 0.
  const KdaArchiveEntry bare = ImageEntry(2);
  EXPECT_EQ(bare.itemFlags, 0x191u);
  EXPECT_EQ(bare.imageType, -1);
  EXPECT_EQ(bare.previewId, -1);
  EXPECT_EQ(bare.largePreviewId, -1);
  EXPECT_EQ(bare.authorId, -1);
  EXPECT_FALSE(bare.title || bare.photographCopyright || bare.cameraMaker);
  EXPECT_EQ(bare.entryFlags, 0u);

  // Mounting changes the manager, not entries filled earlier. The flag shows because ImageEntry
  // fills a new one afterwards.
  ASSERT_EQ(manager_->MountMediumById(L"/media/u/CARD/", 1), S_OK);
  EXPECT_EQ(ImageEntry(2).itemFlags, 0x191u | kArchiveItemMounted);

  ADOBImageRecord row;
  // Both the manager and the location are required; leaving out either one gives E_INVALIDARG.
  EXPECT_EQ(KdaArchiveFillImageEntry(full, nullptr, row, location_.Get()), E_INVALIDARG);
  EXPECT_EQ(KdaArchiveFillImageEntry(full, manager_.Get(), row, nullptr), E_INVALIDARG);
}

// The entry remembers that its keywords were looked up. The first check answers S_OK, later ones
// S_FALSE without looking again, and filling the entry anew makes the next check run again.
TEST_F(ArchiveEntryTest, TheKeywordCheckRunsOnceUntilTheEntryIsFilledAgain) {
  KdaArchiveEntry entry = ImageEntry(1);
  // A refused call does not use up the one check: the next line still gets S_OK.
  EXPECT_EQ(KdaArchiveEntryCheckKeywords(entry, nullptr), E_INVALIDARG);
  ASSERT_EQ(KdaArchiveEntryCheckKeywords(entry, manager_.Get()), S_OK);
  EXPECT_FALSE(entry.itemFlags & kArchiveItemHasKeywords);

  int32_t keyword = -1;
  ASSERT_EQ(manager_->FindOrAddKeyword(L"Sea", &keyword), S_OK);
  // The image gains a keyword after the entry was checked. The entry goes on saying it has none
  // until it is refilled, so code that changes keywords must refill an entry to see them.
  ASSERT_EQ(manager_->SetImageKeyword(1, keyword, kArchiveJoinFromFile), S_OK);
  EXPECT_EQ(KdaArchiveEntryCheckKeywords(entry, manager_.Get()), S_FALSE);  // known already
  EXPECT_FALSE(entry.itemFlags & kArchiveItemHasKeywords);

  entry = ImageEntry(1);
  ASSERT_EQ(KdaArchiveEntryCheckKeywords(entry, manager_.Get()), S_OK);
  EXPECT_TRUE(entry.itemFlags & kArchiveItemHasKeywords);

  ASSERT_EQ(manager_->SetImageKeyword(1, keyword, kArchiveJoinRemoved), S_OK);
  entry = ImageEntry(1);
  ASSERT_EQ(KdaArchiveEntryCheckKeywords(entry, manager_.Get()), S_OK);
  EXPECT_FALSE(entry.itemFlags & kArchiveItemHasKeywords);  // a removed keyword does not count
}

TEST_F(ArchiveEntryTest, AFolderEntryTellsItsKindChildrenAndMountedMedium) {
  // Mounted before any entry is filled, because the mounted flag is taken up when the entry is
  // filled.
  ASSERT_EQ(manager_->MountMediumById(L"/media/u/CARD/", 1), S_OK);
  ArchiveFolder* card = manager_->browseRoot()->FindChild(L"Card");
  ASSERT_NE(card, nullptr);
  struct Case {
    ArchiveFolder* folder;
    uint32_t itemFlags;
  };
  // The card has Photos below it and so carries kArchiveItemHasChildFolders; Photos has no folder
  // of its own and lacks it. Photos still counts as mounted, since it lies on the card's medium.
  const Case cases[] = {
      {card, 0x10u | kArchiveItemHasChildFolders | kArchiveItemPathFolder | kArchiveItemMounted},
      {card->FindChild(L"Photos"), 0x10u | kArchiveItemPathFolder | kArchiveItemMounted},
      {manager_->browseRoot()->children().back().Get(), 0x10u},  // every image: no medium
  };
  for (const Case& test : cases) {
    // Stops before a folder that FindChild did not find is used below.
    ASSERT_NE(test.folder, nullptr);
    KdaArchiveEntry entry;
    ASSERT_EQ(KdaArchiveFillFolderEntry(entry, test.folder, location_.Get()), S_OK);
    EXPECT_EQ(entry.itemFlags, test.itemFlags);
    EXPECT_EQ(entry.name, test.folder->name());
    EXPECT_EQ(entry.entryFlags, 0x9u);
    // A folder has neither an image nor a path id of its own in the entry, so both are -1, as is
    // the image type.
    EXPECT_EQ(entry.imageId, -1);
    EXPECT_EQ(entry.pathId, -1);
    EXPECT_EQ(entry.imageType, -1);
    // The own id is relative to the parent, so it has to be resolved from test.folder->parent()
    // and not from the browse root.
    ArchiveFolder* resolved = nullptr;
    EXPECT_EQ(CKdaArchiveManager::ResolveFolder(test.folder->parent(), entry.ownId.get(), &resolved), S_OK);
    EXPECT_EQ(resolved, test.folder);  // the own id is the folder's name element
    // This is the first check of a new entry, yet it answers S_FALSE, where an image entry's first
    // check answers S_OK.
    EXPECT_EQ(KdaArchiveEntryCheckKeywords(entry, manager_.Get()), S_FALSE);  // nothing to determine
  }
  KdaArchiveEntry entry;
  EXPECT_EQ(KdaArchiveFillFolderEntry(entry, card, nullptr), E_INVALIDARG);
}

TEST_F(ArchiveEntryTest, ItemsOfArchiveLocationsAnswerFromTheRowsWithTheMediumAbsent) {
  kp::ComPtr<IKdaItem> image;
  // The item is created with no medium mounted, so the answers below have to come from the
  // archive's rows.
  ASSERT_EQ(location_->CreateItem(context_, image.Put(), 0, nullptr), S_OK);
  int32_t kind = 0;
  ASSERT_EQ(image->GetKind(&kind), S_OK);
  EXPECT_EQ(kind, 1);
  wchar_t text[260] = L"x";
  EXPECT_EQ(image->GetDisplayName(text, 260), S_OK);
  EXPECT_STREQ(text, L"sea.jpg");
  // With the medium absent there is no file path: the call returns S_FALSE and clears the buffer,
  // which still held "sea.jpg" from the call before.
  EXPECT_EQ(image->GetFilePath(text, 260), S_FALSE);
  EXPECT_STREQ(text, L"");
  // Starts as TRUE so that the FALSE checked below must have been written by GetTargetPath.
  BOOL reachable = TRUE;
  EXPECT_EQ(image->GetTargetPath(text, 260, &reachable), S_OK);
  EXPECT_STREQ(text, L"/media/u/CARD/Photos/sea.jpg");  // where it was archived from
  EXPECT_FALSE(reachable);
  // The high half starts at 1 for the same reason: 4096 fits the low half, so the call has to
  // write 0 to the other.
  uint32_t low = 0, high = 1;
  EXPECT_EQ(image->GetFileSize(&low, &high), S_OK);
  EXPECT_EQ(low, 4096u);
  EXPECT_EQ(high, 0u);
  kp::ComPtr<IKluPath> path;
  ASSERT_EQ(image->GetPath(path.Put()), S_OK);
  // The item hands back the very location object it was created from, not an equal copy.
  EXPECT_EQ(path.Get(), location_.Get());
  EXPECT_EQ(image->Rename(L"new", FALSE), S_FALSE);  // only mediums are renamed
  EXPECT_EQ(image->CommitChanges(), S_FALSE);

  int32_t keyword = -1;
  ASSERT_EQ(manager_->FindOrAddKeyword(L"Sea", &keyword), S_OK);
  ASSERT_EQ(manager_->SetImageKeyword(1, keyword, kArchiveJoinFromFile), S_OK);
  uint32_t flags = 0;
  // This query has to come before the one without the top bit. That one makes the item look its
  // keywords up, after which they would be known and this query could no longer give 0.
  ASSERT_EQ(image->TestFlags(kArchiveItemHasKeywords | 0x80000000u, &flags), S_OK);
  EXPECT_EQ(flags, 0u);  // the top bit asks for what is known only
  ASSERT_EQ(image->TestFlags(kArchiveItemHasKeywords, &flags), S_OK);
  EXPECT_EQ(flags, kArchiveItemHasKeywords);

  kp::ComPtr<IKdaItem> readOnly;
  // Read-only is chosen when the item is created. CommitChanges on a writable item with nothing to
  // commit gives S_FALSE; on a read-only one it gives E_UNEXPECTED.
  ASSERT_EQ(location_->CreateItem(context_, readOnly.Put(), kArchiveItemReadOnly, nullptr), S_OK);
  EXPECT_EQ(readOnly->CommitChanges(), E_UNEXPECTED);
  EXPECT_EQ(readOnly->DiscardChanges(), E_UNEXPECTED);

  // A medium folder is a folder item that renames its medium.
  const kp::ComPtr<IKdaItem> medium = FolderItem(L"Card");
  ASSERT_TRUE(medium);
  ASSERT_EQ(medium->GetKind(&kind), S_OK);
  EXPECT_EQ(kind, 2);
  EXPECT_EQ(medium->GetFileSize(&low, &high), S_FALSE);
  // With TRUE as the second argument a null name is accepted. With FALSE the name is really set,
  // so an empty one is refused.
  EXPECT_EQ(medium->Rename(nullptr, TRUE), S_OK);
  EXPECT_EQ(medium->Rename(L"", FALSE), E_INVALIDARG);
  ASSERT_EQ(medium->Rename(L"Trip", FALSE), S_OK);
  // The new name is read back with SQL, which shows that Rename reached the database and not just
  // the item.
  EXPECT_EQ(SqliteCli(database_, "SELECT MED_DisplayName FROM Mediums WHERE MED_ID=1"), "Trip");

  // Image 42 has no row. The id list and the path are still made without error; the lack shows at
  // CreateItem, which fails and leaves the pointer null.
  PIDLIST_RELATIVE missing = nullptr;
  ASSERT_EQ(CKdaArchiveManager::MakeIdList(42, &missing), S_OK);
  kp::ComPtr<IKluPath> missingPath;
  ASSERT_EQ(KdaArchiveCreatePath(folder_.wstring().c_str(), missing, 0, missingPath.Put()), S_OK);
  kp::ComPtr<IKdaItem> none;
  EXPECT_EQ(missingPath->CreateItem(context_, none.Put(), 0, nullptr), E_FAIL);
  EXPECT_FALSE(none);
}

TEST_F(ArchiveEntryTest, ItemDetailsComeFromTheRowAndKeywordsAreWrittenToTheArchive) {
  // Row 1 names author 3, but SetUp adds no authors. Without this insert detail 5 would have no
  // name to find.
  SqliteCli(database_, "INSERT INTO Authors (AUT_ID, AUT_Name) VALUES (3, 'Ann');"
                     "UPDATE Images SET IMG_TextDescription='Low tide' WHERE IMG_ID=1");
  kp::ComPtr<IKdaItem> image;
  ASSERT_EQ(location_->CreateItem(context_, image.Put(), 0, nullptr), S_OK);
  // One detail id with its expected result. A null text means the integer is compared; in the text
  // cases the integer is just a filler.
  struct Case {
    uint32_t id;
    HRESULT result;
    uint8_t type;
    int32_t integer;
    const wchar_t* text;
  };
  // The values trace back to the rows of SetUp: 21 gives the ISO 200, 53 the compression 6, 85 and
  // 86 the medium's name Card and serial number 11. Detail 9, the keywords, is S_FALSE because
  // none are set yet.
  const Case cases[] = {
      {1, S_OK, 2, 1, nullptr},       {2, S_OK, 2, 0, nullptr},   {4, S_OK, 1, 0, L"Sea"},
      {5, S_OK, 1, 0, L"Ann"},        {6, S_OK, 1, 0, L"Low tide"}, {7, S_FALSE, 0, 0, nullptr},
      {8, S_OK, 1, 0, L"Me"},         {15, S_OK, 2, 1, nullptr},  {21, S_OK, 2, 200, nullptr},
      {24, S_FALSE, 0, 0, nullptr},   {26, S_OK, 2, 1, nullptr},  {34, S_OK, 2, 10, nullptr},
      {36, S_OK, 1, 0, L"Model 1"},   {53, S_OK, 2, 6, nullptr},  {85, S_OK, 1, 0, L"Card"},
      {86, S_OK, 2, 11, nullptr},     {9, S_FALSE, 0, 0, nullptr}, {89, S_OK, 2, 0, nullptr},
      {91, S_FALSE, 0, 0, nullptr},
  };
  for (const Case& test : cases) {
    wchar_t text[64] = L"";
    InfoItemDetails details{};
    details.id = test.id;
    details.size = sizeof(text);
    EXPECT_EQ(image->GetDetailValue(text, &details), test.result) << test.id;
    // Bit 0x2 goes with the result: it is set when the detail has no value and clear when the
    // result is S_OK.
    EXPECT_EQ((details.flags & 0x2) != 0, test.result != S_OK) << test.id;
    // Type and value are compared just for details that were found.
    if (test.result != S_OK) continue;
    EXPECT_EQ(details.type, test.type) << test.id;
    if (test.text) {
      EXPECT_STREQ(text, test.text) << test.id;
    } else {
      EXPECT_EQ(details.value.integer, test.integer) << test.id;
    }
  }
  // The exposure time is kept as a fraction, so the row's 1 over 250 arrives with its denominator
  // intact and is not rounded to 0.004.
  InfoItemDetails exposure{};
  exposure.id = 16;
  ASSERT_EQ(image->GetDetailValue(nullptr, &exposure), S_OK);
  EXPECT_EQ(exposure.value.rational.denominator, 250u);
  InfoItemDetails needed{};
  needed.id = 4;
  // A null buffer with size 0 asks how much room is needed: the call succeeds and puts the byte
  // count in size.
  ASSERT_EQ(image->GetDetailValue(nullptr, &needed), S_OK);
  EXPECT_EQ(needed.size, 4 * sizeof(wchar_t));  // three characters and the terminator

  kp::ComPtr<IKdaItem> replacement;
  EXPECT_EQ(image->Reconcile(nullptr, replacement.Put(), nullptr, nullptr), S_FALSE);  // nothing changed
  // The explicit length is needed: without it the string would end at the first NUL and hold just
  // "Sea".
  const std::wstring keywords(L"Sea\0Rock\0\0", 10);
  InfoItemDetails set = KeywordDetails(keywords);
  ASSERT_EQ(image->SetDetailValue(keywords.data(), &set), S_OK);
  // The inner query sorts the names before they are joined with commas, so the expected text does
  // not depend on the order in which the keywords were stored.
  EXPECT_EQ(SqliteCli(database_, "SELECT group_concat(KEY_Name, ',') FROM (SELECT KEY_Name FROM Keywords JOIN "
                               "ImageKeywordJoin ON IKJ_KeywordID=KEY_ID WHERE IKJ_ImageID=1 ORDER BY KEY_Name)"),
            "Rock,Sea");
  wchar_t list[64] = {};
  InfoItemDetails read{};
  read.id = 9;
  // size goes in as the buffer's capacity in bytes and comes back as the bytes used. Dividing it
  // by sizeof(wchar_t) gives the length for the comparison below.
  read.size = sizeof(list);
  ASSERT_EQ(image->GetDetailValue(list, &read), S_OK);
  // The names come back sorted, though they were set as Sea, Rock. The length is again 10: 5 for
  // Rock and its NUL, 4 for Sea and its NUL, 1 for the closing NUL.
  EXPECT_EQ(std::wstring(list, read.size / sizeof(wchar_t)), std::wstring(L"Rock\0Sea\0\0", 10));
  EXPECT_FALSE(read.flags & 0x1);  // a writable archive
  // The same call gave S_FALSE before the keywords were set. Now it reports a change, and the
  // replacement is the same object, so callers may keep their pointer.
  ASSERT_EQ(image->Reconcile(nullptr, replacement.Put(), nullptr, nullptr), S_OK);
  EXPECT_EQ(replacement.Get(), image.Get());
  uint32_t flags = 0;
  ASSERT_EQ(image->TestFlags(kArchiveItemHasKeywords, &flags), S_OK);
  EXPECT_EQ(flags, kArchiveItemHasKeywords);

  // A mount counts as a change too: Reconcile answers S_OK, and the item then carries the mounted
  // flag.
  ASSERT_EQ(manager_->MountMediumById(L"/media/u/CARD/", 1), S_OK);
  ASSERT_EQ(image->Reconcile(nullptr, replacement.Put(), nullptr, nullptr), S_OK);
  ASSERT_EQ(image->TestFlags(kArchiveItemMounted, &flags), S_OK);
  EXPECT_EQ(flags, kArchiveItemMounted);

  // The keyword details are reused with the title's id. The title can be read but not set through
  // the archive, so the call is refused and bit 0x2 is set in the details.
  set.id = 4;
  EXPECT_EQ(image->SetDetailValue(L"Title", &set), E_INVALIDARG);
  EXPECT_TRUE(set.flags & 0x2);
  kp::ComPtr<IKdaItem> readOnly;
  ASSERT_EQ(location_->CreateItem(context_, readOnly.Put(), kArchiveItemReadOnly, nullptr), S_OK);
  set.id = 9;
  // The same keywords that the writable item accepted are refused with E_UNEXPECTED here.
  EXPECT_EQ(readOnly->SetDetailValue(keywords.data(), &set), E_UNEXPECTED);
}

TEST_F(ArchiveEntryTest, ItemsLoadStoredPreviewsWithTheMediumAbsentAndTheFileWhenItIsThere) {
  const HIMAGE picture = KIMCreateImage(400, 200, 24);
  const tagKdaArchivePreviewSpec spec = {400, 400, 90, 80};
  int32_t previewId = -1;
  // StorePreview returns the preview's id but does not link it to the image; the UPDATE below does
  // that. The picture can be deleted straight after, since the stored preview does not depend on
  // it.
  ASSERT_EQ(manager_->StorePreview(picture, spec, 1, &previewId, false, false), S_OK);
  KIMDeleteImage(picture);
  // Just the thumbnail is linked and the large preview is NULL, so every picture delivered while
  // the medium is away must come from the thumbnail. The item is created after this update.
  SqliteCli(database_, "UPDATE Images SET IMG_ImagePreviewID=" + std::to_string(previewId) +
                         ", IMG_ImageLargePreviewID=NULL WHERE IMG_ID=1");
  kp::ComPtr<IKdaItem> image;
  ASSERT_EQ(location_->CreateItem(context_, image.Put(), 0, nullptr), S_OK);
  int32_t type = 0, width = 0, height = 0, bits = 0;
  uint32_t format = 0;
  ASSERT_EQ(image->GetImageInfo(&type, &width, &height, &bits, &format), S_OK);
  // 640 is the width in the row, not that of the 400 pixel picture behind the preview.
  EXPECT_EQ(width, 640);
  EXPECT_EQ(format & KDA_CAN_PREVIEW, KDA_CAN_PREVIEW);  // a thumbnail is stored

  struct Case {
    int32_t kind;
    HRESULT result;
  };
  // Without the medium, the thumbnail also serves requests for an image and for a screen preview.
  // The two full kinds need the file and give S_FALSE, which is not an error code, while 8 is no
  // valid kind.
  const Case absent[] = {{KDA_LOAD_THUMBNAIL, S_OK}, {KDA_LOAD_FULL, S_FALSE}, {KDA_LOAD_IMAGE, S_OK},
                         {KDA_LOAD_SCREEN_PREVIEW, S_OK}, {KDA_LOAD_FULL_NO_RAW_THUMB, S_FALSE}, {8, E_INVALIDARG}};
  for (const Case& test : absent) {
    KdaLoadedImage loaded{};
    EXPECT_EQ(image->LoadImage(context_, test.kind, &loaded), test.result) << test.kind;
    // The result structure agrees with the return value: without S_OK its kind is KDA_LOADED_NONE,
    // so callers may test either.
    EXPECT_EQ(loaded.kind, test.result == S_OK ? KDA_LOADED_IMAGE : KDA_LOADED_NONE) << test.kind;
    if (loaded.kind == KDA_LOADED_IMAGE) {
      int boxWidth = 0, boxHeight = 0;
      KdaContextGetThumbnailSize(context_, &boxWidth, &boxHeight);
      // The handle is an integer carried in a pointer-sized field, hence the two casts. The
      // picture was 400 wide, so this shows that it was fitted to the context's thumbnail box.
      EXPECT_LE(KIMWidth(static_cast<HIMAGE>(reinterpret_cast<uintptr_t>(loaded.object))), boxWidth);
    }
    // Called for each case, including those that loaded nothing.
    KdaFreeLoadedImage(&loaded);
  }
  EXPECT_EQ(image->LoadImage(context_, KDA_LOAD_THUMBNAIL, nullptr), E_INVALIDARG);

  // The medium comes back: the full image is read from its file.
  const fs::path media = kelvo::test::MakeTempDir("archive_item_media");
  fs::create_directories(media / "CARD/Photos");
  const fs::path file = media / "CARD/Photos/sea.jpg";
  ASSERT_EQ(kelvo::test::RunProgram("/usr/bin/convert", {"-size", "64x48", "xc:blue", file.string()}).exit_code, 0);
  // The mount point is the CARD folder itself, as it stands for the path row 'CARD';
  // Photos/sea.jpg is looked up below it.
  ASSERT_EQ(manager_->MountMediumById((media / "CARD").wstring().c_str(), 1), S_OK);
  kp::ComPtr<IKdaItem> mounted;
  ASSERT_EQ(location_->CreateItem(context_, mounted.Put(), 0, nullptr), S_OK);
  KdaLoadedImage full{};
  ASSERT_EQ(mounted->LoadImage(context_, KDA_LOAD_FULL, &full), S_OK);
  ASSERT_EQ(full.kind, KDA_LOADED_IMAGE);
  // 64 is the width of the file on the card. The row's 640 or the preview's 400 would mean that
  // the file was not read.
  EXPECT_EQ(KIMWidth(static_cast<HIMAGE>(reinterpret_cast<uintptr_t>(full.object))), 64);
  KdaFreeLoadedImage(&full);

  const kp::ComPtr<IKdaItem> folder = FolderItem(L"Card");
  ASSERT_TRUE(folder);
  KdaLoadedImage none{};
  // A folder has no picture to load, which is S_FALSE and not an error.
  EXPECT_EQ(folder->LoadImage(context_, KDA_LOAD_THUMBNAIL, &none), S_FALSE);
}

// What a requester received: the code and the width of the image it was handed.
struct Delivery {
  // Starts at 0, the code of no event, as in the table entries that expect no delivery.
  int32_t code = 0;
  int width = 0;
};

// The event code decides how data is read: for KDA_EVENT_THUMBNAIL it is the image handle itself,
// for KDA_EVENT_LOADED it points to a KdaLoadedImage that holds the handle. Any other code is
// recorded with width 0.
HRESULT Receive(void* user, tagKdaContext*, int32_t code, KdaOperation*, void* data) {
  HIMAGE image = 0;
  if (code == KDA_EVENT_THUMBNAIL) image = reinterpret_cast<HIMAGE>(data);
  KdaLoadedImage* loaded = code == KDA_EVENT_LOADED ? static_cast<KdaLoadedImage*>(data) : nullptr;
  if (loaded && loaded->kind == KDA_LOADED_IMAGE) image = static_cast<HIMAGE>(reinterpret_cast<uintptr_t>(loaded->object));
  // The width is measured before the delete below, after which the handle is no longer valid.
  static_cast<std::vector<Delivery>*>(user)->push_back({code, image ? KIMWidth(image) : 0});
  if (code == KDA_EVENT_THUMBNAIL && image) KIMDeleteImage(image);  // the receiver owns a thumbnail
  return S_OK;
}

TEST_F(ArchiveEntryTest, RequestsDeliverStoredPreviewsWhileTheMediumIsAwayAndTheFileOnceItIsThere) {
  const HIMAGE picture = KIMCreateImage(400, 200, 24);
  int32_t thumbnailId = -1, largeId = -1;
  ASSERT_EQ(manager_->StorePreview(picture, {400, 400, 90, 80}, 1, &thumbnailId, false, false), S_OK);
  // Both previews are linked this time, so the widths below tell which of the two was used.
  ASSERT_EQ(manager_->StorePreview(picture, {400, 400, 90, 80}, 1, &largeId, true, true), S_OK);
  KIMDeleteImage(picture);
  SqliteCli(database_, "UPDATE Images SET IMG_ImagePreviewID=" + std::to_string(thumbnailId) +
                         ", IMG_ImageLargePreviewID=" + std::to_string(largeId) + " WHERE IMG_ID=1");
  std::vector<Delivery> received;
  // The notify keeps the address of received, so it must be closed before the vector goes out of
  // scope.
  KdaNotify* notify = KdaNotifyCreateFromCallback(context_, Receive, &received);
  // Sends one request and waits for its first delivery. Without an operation nothing will arrive,
  // so the wait is skipped. The received list is cleared first, so what it holds afterwards
  // belongs to this request.
  const auto request = [&](IKdaItem* item, int32_t kind) {
    received.clear();
    KdaOperation* operation = nullptr;
    const HRESULT result = item->RequestImage(context_, kind, notify, &operation);
    EXPECT_EQ(result == S_OK, operation != nullptr) << kind;
    // Deliveries come through this thread's calls and events, so the loop has to serve both. The
    // limit of 300 rounds lets a lost delivery fail the test rather than hang it.
    for (int round = 0; round < 300 && operation && received.empty(); ++round) {
      tcWaitForCall(100);
      KdaCheckForEvents(0);
    }
    return result;
  };
  int boxWidth = 0, boxHeight = 0;
  KdaContextGetThumbnailSize(context_, &boxWidth, &boxHeight);

  kp::ComPtr<IKdaItem> image;
  ASSERT_EQ(location_->CreateItem(context_, image.Put(), 0, nullptr), S_OK);
  struct Case {
    int32_t kind;
    HRESULT result;
    int32_t code;
    int width;  // of the delivered image
  };
  // Thumbnail requests take the box width, which the 2:1 picture fills, and arrive as a bare
  // handle. Preview and image requests get the large preview at its stored 400 pixels in a
  // KdaLoadedImage.
  const Case away[] = {
      {KDA_LOAD_THUMBNAIL, S_OK, KDA_EVENT_THUMBNAIL, boxWidth},  // fitted to the thumbnail box
      {KDA_LOAD_BACKGROUND_THUMBNAIL, S_OK, KDA_EVENT_THUMBNAIL, boxWidth},
      {KDA_LOAD_SCREEN_PREVIEW, S_OK, KDA_EVENT_LOADED, 400},  // the large preview as stored
      {KDA_LOAD_IMAGE, S_OK, KDA_EVENT_LOADED, 400},
      {KDA_LOAD_CACHED_THUMBNAIL, S_FALSE, 0, 0},  // nothing at hand: the worker is not asked
      {KDA_LOAD_FULL, S_FALSE, 0, 0},              // the full image needs the medium
  };
  for (const Case& test : away) {
    EXPECT_EQ(request(image.Get(), test.kind), test.result) << test.kind;
    // Exactly one delivery for an accepted request and none for a declined one. ASSERT is used
    // because received[0] is read below.
    ASSERT_EQ(received.size(), test.result == S_OK ? 1u : 0u) << test.kind;
    if (received.empty()) continue;
    EXPECT_EQ(received[0].code, test.code) << test.kind;
    EXPECT_EQ(received[0].width, test.width) << test.kind;
  }
  KdaOperation* none = nullptr;
  EXPECT_EQ(image->RequestImage(context_, 8, notify, &none), E_INVALIDARG);
  EXPECT_EQ(image->RequestImage(context_, KDA_LOAD_THUMBNAIL, nullptr, &none), E_INVALIDARG);
  const kp::ComPtr<IKdaItem> folder = FolderItem(L"Card");
  ASSERT_TRUE(folder);
  EXPECT_EQ(request(folder.Get(), KDA_LOAD_THUMBNAIL), S_FALSE);

  // The medium is back: the full image comes from its file.
  const fs::path media = CardWithPhoto("archive_request_media");
  ASSERT_EQ(manager_->MountMediumById((media / "CARD").wstring().c_str(), 1), S_OK);
  // A new item is created after the mount, so that it starts out knowing the medium is there.
  kp::ComPtr<IKdaItem> mounted;
  ASSERT_EQ(location_->CreateItem(context_, mounted.Put(), 0, nullptr), S_OK);
  EXPECT_EQ(request(mounted.Get(), KDA_LOAD_FULL), S_OK);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].code, KDA_EVENT_LOADED);
  EXPECT_EQ(received[0].width, 64);
  KdaNotifyClose(notify);
}

// A host that answers the medium request by reading the mount object and mounting the medium
// at its folder (none: it declines).
struct Host {
  // An empty path means that the host declines and does not call Mount.
  std::wstring mountAt;
  std::vector<std::wstring> shown;  // name, label, path, serial
  // E_PENDING means that Mount was not called. Tests set it again to find out whether the host was
  // asked once more.
  HRESULT mounted = E_PENDING;
};

// Returns S_OK whether or not the medium was mounted, so the caller has to look at the mount state
// afterwards to learn how the request ended.
HRESULT AskForMedium(void* user, tagKdaContext*, int32_t code, KdaOperation*, void* data) {
  auto& host = *static_cast<Host*>(user);
  EXPECT_EQ(code, KDA_EVENT_ARCHIVE_MEDIUM_WANTED);
  auto* medium = static_cast<IKdaMountMedium*>(data);
  // The getters run in this fixed order and the serial number follows, so each request adds four
  // entries to shown: name, label, path, serial.
  for (HRESULT (IKdaMountMedium::*get)(wchar_t**) :
       {&IKdaMountMedium::GetDisplayName, &IKdaMountMedium::GetVolumeLabel, &IKdaMountMedium::GetPath}) {
    wchar_t* text = nullptr;
    EXPECT_EQ((medium->*get)(&text), S_OK);
    host.shown.push_back(text ? text : L"?");
    // The strings belong to the caller, which copies them first and then frees them with
    // CoTaskMemFree.
    CoTaskMemFree(text);
  }
  DWORD serial = 0;
  EXPECT_EQ(medium->GetVolumeSerialNumber(&serial), S_OK);
  host.shown.push_back(std::to_wstring(serial));
  EXPECT_EQ(medium->GetPath(nullptr), E_INVALIDARG);
  if (!host.mountAt.empty()) host.mounted = medium->Mount(host.mountAt.c_str());
  return S_OK;
}

TEST_F(ArchiveEntryTest, CheckingAnItemAsksItsHostForTheMediumAndMountsOnlyTheArchivedOne) {
  // The card is a folder: its volume's serial number is the archived one.
  const fs::path media = kelvo::test::MakeTempDir("archive_check_media");
  fs::create_directories(media / "CARD/Photos");
  DWORD serial = 0;
  // Asks for the serial number of the volume that holds the temporary folder, so the test works on
  // whatever disk it runs.
  ASSERT_NE(KdaMediumGetTypeW(media.wstring().c_str(), &serial, nullptr, 0), 0);
  // The column holds a signed 32-bit number, so the unsigned serial is cast first: 0xFFFFFFFF is
  // written as -1 and not as 4294967295.
  SqliteCli(database_, "UPDATE Mediums SET MED_VolumeSerialNumber=" + std::to_string(static_cast<int32_t>(serial)) +
                         ", MED_VolumeLabel='CARD' WHERE MED_ID=1");
  ASSERT_EQ(manager_->RebuildFolders(true), S_OK);
  // Done after the rebuild, on the medium objects the manager holds from then on. Otherwise the
  // card might count as present and the host would not be asked.
  for (const auto& medium : manager_->mediums()) medium->ClearMountPath();  // the card is out
  kp::ComPtr<IKdaItem> image;
  ASSERT_EQ(location_->CreateItem(context_, image.Put(), 0, nullptr), S_OK);
  Host host;
  KdaNotify* notify = KdaNotifyCreateFromCallback(context_, AskForMedium, &host);
  // CheckValid takes the notify as an integer, hence the cast; 0 means no notify and is refused at
  // the end of the test.
  const auto check = [&](IKdaItem* item) { return item->CheckValid(reinterpret_cast<uintptr_t>(notify)); };

  EXPECT_EQ(check(image.Get()), KDA_E_ARCHIVE_MEDIUM_ABSENT);  // the host declines
  // Exactly four entries show that the host was asked once.
  EXPECT_EQ(host.shown, (std::vector<std::wstring>{L"Card", L"CARD", L"/media/u/CARD", std::to_wstring(serial)}));

  host.mountAt = L"/no/such/volume/anywhere";
  EXPECT_EQ(check(image.Get()), KDA_E_ARCHIVE_MEDIUM_ABSENT);
  EXPECT_EQ(host.mounted, E_FAIL);  // no folder there, though the volume above it answers
  host.mountAt = (media / "CARD").wstring();
  // The same item turns valid during the call: the host mounts the medium inside the callback, and
  // the check then finds it there.
  EXPECT_EQ(check(image.Get()), S_OK);
  EXPECT_EQ(host.mounted, S_OK);
  // Temporary folders can have long paths, so the buffer is larger than the usual 260 characters.
  std::vector<wchar_t> file(4096);
  BOOL reachable = FALSE;
  ASSERT_EQ(image->GetTargetPath(file.data(), file.size(), &reachable), S_OK);
  EXPECT_TRUE(reachable);
  // The target path follows the new mount point, though the item was created while the row's
  // /media/u/CARD was the last known place.
  EXPECT_EQ(std::wstring(file.data()), (media / "CARD/Photos/sea.jpg").wstring());
  host.mounted = E_PENDING;
  EXPECT_EQ(check(image.Get()), S_OK);  // mounted already: the host is not asked
  EXPECT_EQ(host.mounted, E_PENDING);

  // Another volume at the place is not the archived medium.
  kp::ComPtr<IKdaMountMedium> other;
  ADOBMediumRecord row;
  // Path 2 is Photos, whose medium is medium 1. The row is then changed in memory alone; the
  // database keeps the true serial number.
  ASSERT_EQ(manager_->GetMediumRowOfPathId(2, &row), S_OK);
  row.volumeSerialNumber = static_cast<int32_t>(serial + 1);
  for (const auto& medium : manager_->mediums()) medium->ClearMountPath();
  ASSERT_EQ(KdaArchiveCreateMountMedium(manager_.Get(), row, other.Put()), S_OK);
  EXPECT_EQ(other->IsMounted(), S_FALSE);
  // The folder exists, but the serial number is off by one, so the mount is refused with a code of
  // its own instead of E_FAIL.
  EXPECT_EQ(other->Mount((media / "CARD").wstring().c_str()), KDA_E_ARCHIVE_OTHER_MEDIUM);
  row.volumeSerialNumber = static_cast<int32_t>(serial);
  ASSERT_EQ(KdaArchiveCreateMountMedium(manager_.Get(), row, other.Put()), S_OK);
  EXPECT_EQ(other->Mount((media / "CARD").wstring().c_str()), S_OK);
  EXPECT_EQ(other->IsMounted(), S_OK);
  // Mounting what is already mounted answers S_FALSE.
  EXPECT_EQ(other->Mount((media / "CARD").wstring().c_str()), S_FALSE);
  // The mount object works on the manager's own mediums, so the item sees a mount that was made
  // without it.
  EXPECT_EQ(check(image.Get()), S_OK);
  EXPECT_EQ(image->CheckValid(0), E_INVALIDARG);
  KdaNotifyClose(notify);
}

TEST_F(ArchiveEntryTest, IconsTellMediumsByKindFoldersAndImagesByExtension) {
  // Medium 2 has type 4 where the card has type 1, and image 3 has a name without an extension;
  // both choose different icons below. Path 3 gives the disc a top folder with an empty name.
  SqliteCli(database_, "INSERT INTO Mediums (MED_ID, MED_VolumeSerialNumber, MED_DisplayName, MED_Type, MED_Path) "
                     "VALUES (2, 12, 'Disc', 4, '/media/u/DISC');"
                     "INSERT INTO Paths (PTH_ID, PTH_ParentID, PTH_PathName, PTH_MediumID) VALUES (3, -1, '', 2);"
                     "INSERT INTO Images (IMG_ID, IMG_PathID, IMG_FileName, IMG_AudioDataPresent, IMG_CameraDataPresent, "
                     "IMG_TextDataPresent) VALUES (3, 2, 'noextension', 0, 0, 0)");
  ASSERT_EQ(manager_->RebuildFolders(true), S_OK);
  // The expected icons are asked of KdaIconsOfName with a sample name, so no icon number is fixed
  // in the test.
  const auto icons = [](const wchar_t* name, DWORD attributes) {
    int32_t icon = -2, open = -2;
    KdaIconsOfName(name, attributes, &icon, &open);
    return std::pair{icon, open};
  };
  const auto imageItem = [&](int32_t id) {
    PIDLIST_RELATIVE list = nullptr;
    kp::ComPtr<IKluPath> path;
    kp::ComPtr<IKdaItem> item;
    EXPECT_EQ(CKdaArchiveManager::MakeIdList(id, &list), S_OK);
    EXPECT_EQ(KdaArchiveCreatePath(folder_.wstring().c_str(), list, 0, path.Put()), S_OK);
    EXPECT_EQ(path->CreateItem(context_, item.Put(), 0, nullptr), S_OK);
    return item;
  };
  kp::ComPtr<IKdaItem> photos;
  {
    PIDLIST_RELATIVE list = nullptr;
    kp::ComPtr<IKluPath> path;
    // Photos lies one level below the medium, out of reach of FolderItem, so its item is built
    // here step by step.
    ASSERT_EQ(CKdaArchiveManager::MakeFolderIdList(manager_->browseRoot()->FindChild(L"Card")->FindChild(L"Photos"),
                                                   nullptr, &list),
              S_OK);
    ASSERT_EQ(KdaArchiveCreatePath(folder_.wstring().c_str(), list, 0, path.Put()), S_OK);
    ASSERT_EQ(path->CreateItem(context_, photos.Put(), 0, nullptr), S_OK);
  }
  struct Case {
    kp::ComPtr<IKdaItem> item;
    std::pair<int32_t, int32_t> expected;
  };
  // A medium's icon follows its type, a path folder looks like a plain directory, and an image
  // goes by its extension. An image without one gets the icon of a .txt file.
  const Case cases[] = {
      {FolderItem(L"Disc"), icons(L"test._kdaoamedcd", FILE_ATTRIBUTE_NORMAL)},
      {FolderItem(L"Card"), icons(L"test._kdaoameddef", FILE_ATTRIBUTE_NORMAL)},
      {photos, icons(L"test", FILE_ATTRIBUTE_DIRECTORY)},
      {imageItem(1), icons(L"test.jpg", FILE_ATTRIBUTE_NORMAL)},
      {imageItem(3), icons(L"test.txt", FILE_ATTRIBUTE_NORMAL)},
  };
  // Guards the table itself: if both names gave the same icon, the cases could not tell a folder
  // from a medium.
  EXPECT_NE(cases[2].expected, cases[1].expected);  // a folder does not look like a medium
  for (const Case& test : cases) {
    ASSERT_TRUE(test.item);
    // -2 is none of the values expected for the overlay, so -1 and 0 below must have been written
    // by the call.
    int32_t icon = -2, open = -2, overlay = -2, overlayIndex = -2;
    ASSERT_EQ(test.item->GetIconInfo(&icon, &open, &overlay, &overlayIndex), S_OK);
    EXPECT_EQ(std::pair(icon, open), test.expected);
    EXPECT_EQ(overlay, -1);
    EXPECT_EQ(overlayIndex, 0);
  }
}

TEST_F(ArchiveEntryTest, ACopyOutOfTheArchiveCarriesTheKeywordsGivenInTheArchive) {
  const fs::path media = CardWithPhoto("archive_copy_media");
  const fs::path target = kelvo::test::MakeTempDir("archive_copy_target");
  kp::ComPtr<IKdaItem> image;
  ASSERT_EQ(location_->CreateItem(context_, image.Put(), 0, nullptr), S_OK);
  wchar_t* copied = nullptr;
  EXPECT_EQ(image->CopyToFolder(1, target.wstring().c_str(), &copied), E_FAIL);  // the medium is away
  // A folder item refuses the copy with E_UNEXPECTED, whatever the state of its medium; an image
  // whose medium is away gives E_FAIL.
  EXPECT_EQ(FolderItem(L"Card")->CopyToFolder(1, target.wstring().c_str(), &copied), E_UNEXPECTED);

  ASSERT_EQ(manager_->MountMediumById((media / "CARD").wstring().c_str(), 1), S_OK);
  // The item is created again after the mount, replacing the one made while the medium was away.
  ASSERT_EQ(location_->CreateItem(context_, image.Put(), 0, nullptr), S_OK);
  const std::wstring keywords(L"Harbour\0Boats\0\0", 16);
  InfoItemDetails set = KeywordDetails(keywords);
  // The keywords go into the archive and not into the file on the card. The copy is what receives
  // them, as the tags read below show.
  ASSERT_EQ(image->SetDetailValue(keywords.data(), &set), S_OK);
  ASSERT_EQ(image->CopyToFolder(1, target.wstring().c_str(), &copied), S_OK);
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(fs::path(copied), target / "sea.jpg");
  CoTaskMemFree(copied);
  // The tags are read by a separate program, so the test does not rely on the code that wrote
  // them. -s3 prints bare values and -sep joins the list with commas.
  const kelvo::test::RunResult tags =
      kelvo::test::RunProgram("/usr/bin/exiftool", {"-s3", "-sep", ",", "-Subject", (target / "sea.jpg").string()});
  ASSERT_EQ(tags.exit_code, 0) << tags.err;
  EXPECT_EQ(tags.out, "Boats,Harbour\n");
  // A second copy gets a name of its own and is not handed back when not asked for.
  EXPECT_EQ(image->CopyToFolder(1, target.wstring().c_str(), nullptr), S_OK);
  // The number goes before the extension, and the first copy is left in place.
  EXPECT_TRUE(fs::exists(target / "sea (1).jpg"));
}

}  // namespace

namespace {

TEST_F(ArchiveEntryTest, ACopyOutOfTheArchiveNeverReachesAFileBesideTheArchivedOne) {
  const fs::path media = CardWithPhoto("archive_hostile_media");
  // These two files exist so that a path leading out of Photos would find something to copy;
  // without them the copies would fail for want of a file.
  kelvo::test::WriteFileBytes(media / "CARD/secret.txt", "on the card, not archived");
  kelvo::test::WriteFileBytes(media / "outside.txt", "beside the card");
  // Names a database may hold: climbing out of the folder, absolute, with a NUL, overlong, and a
  // folder named "..".
  SqliteCli(database_, "INSERT INTO Paths (PTH_ID, PTH_ParentID, PTH_PathName, PTH_MediumID) VALUES (3, 2, '..', 1);"
                     "INSERT INTO Images (IMG_ID, IMG_PathID, IMG_FileName, IMG_AudioDataPresent, "
                     "IMG_CameraDataPresent, IMG_TextDataPresent) VALUES "
                     "(3, 2, '../secret.txt', 0, 0, 0), (4, 2, '/etc/hostname', 0, 0, 0), "
                     "(5, 2, 'sea.jpg' || char(0) || '../../outside.txt', 0, 0, 0), "
                     "(6, 2, '" + std::string(300, 'n') + ".jpg', 0, 0, 0), (7, 3, 'secret.txt', 0, 0, 0), "
                     "(8, 2, '..', 0, 0, 0)");
  ASSERT_EQ(manager_->RebuildFolders(true), S_OK);
  ASSERT_EQ(manager_->MountMediumById((media / "CARD").wstring().c_str(), 1), S_OK);
  const fs::path target = kelvo::test::MakeTempDir("archive_hostile_target");
  // A name may be refused when the item is created or when it is copied. Both end in a failure
  // code here, so the loop below does not depend on which step refuses.
  const auto copy = [&](int32_t id, wchar_t** copied) {
    PIDLIST_RELATIVE list = nullptr;
    kp::ComPtr<IKluPath> path;
    kp::ComPtr<IKdaItem> image;
    EXPECT_EQ(CKdaArchiveManager::MakeIdList(id, &list), S_OK);
    EXPECT_EQ(KdaArchiveCreatePath(folder_.wstring().c_str(), list, 0, path.Put()), S_OK);
    if (path->CreateItem(context_, image.Put(), 0, nullptr) != S_OK) return E_FAIL;  // refused on the way in
    return image->CopyToFolder(1, target.wstring().c_str(), copied);
  };
  // Id 5 is left out because its copy succeeds; it is checked separately below.
  for (int32_t id : {3, 4, 6, 7, 8}) {
    SCOPED_TRACE(id);
    wchar_t* copied = nullptr;
    EXPECT_TRUE(FAILED(copy(id, &copied)));
    EXPECT_EQ(copied, nullptr);
  }
  // Refused copies must leave nothing behind, not even an empty or partly written file.
  EXPECT_TRUE(fs::is_empty(target));
  // A name is read up to its NUL: what is left names the archived photo itself.
  wchar_t* copied = nullptr;
  // Row 5 holds 'sea.jpg', a NUL and '../../outside.txt'. Reading stops at the NUL, so the name is
  // sea.jpg in Photos.
  ASSERT_EQ(copy(5, &copied), S_OK);
  EXPECT_EQ(fs::path(copied), target / "sea.jpg");
  CoTaskMemFree(copied);
  // The content is compared as well, since the name alone would not show which file was copied.
  EXPECT_EQ(kelvo::test::ReadFileBytes(target / "sea.jpg"), kelvo::test::ReadFileBytes(media / "CARD/Photos/sea.jpg"));
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(target)) files.push_back(entry.path().filename());
  EXPECT_EQ(files, std::vector<fs::path>{"sea.jpg"});
}

}  // namespace

namespace {

// The card's folder of archived photos as a folder object, listed.
kp::ComPtr<IKdaFolder> ArchivedFolder(tagKdaContext* context, CKdaArchiveManager* manager, const fs::path& archive,
                                      const wchar_t* medium, const wchar_t* folder) {
  // A null folder name stands for the medium's own folder. Any step that fails gives a null
  // result.
  kp::ComPtr<IKdaFolder> items;
  PIDLIST_RELATIVE list = nullptr;
  kp::ComPtr<IKluPath> path;
  ArchiveFolder* found = manager->browseRoot()->FindChild(medium);
  if (found && folder) found = found->FindChild(folder);
  if (!found || CKdaArchiveManager::MakeFolderIdList(found, nullptr, &list) != S_OK ||
      KdaArchiveCreatePath(archive.wstring().c_str(), list, 0, path.Put()) != S_OK ||
      path->BindToObject(context, IID_IKdaFolder, items.PutVoid()) != S_OK) {
    return nullptr;
  }
  // Scanning is switched on before events are checked, so that the folder is listed before callers
  // ask for its item count.
  items->SetChangeScanning(1);
  items->CheckForEvents();
  return items;
}

TEST_F(ArchiveEntryTest, MaterialisingAsksForAnAbsentMediumAndCopiesOnlyOnceItIsThere) {
  const fs::path media = CardWithPhoto("archive_materialise_media");
  DWORD serial = 0;
  ASSERT_NE(KdaMediumGetTypeW(media.wstring().c_str(), &serial, nullptr, 0), 0);
  // Image 2 is removed because b.png is not on the card, which leaves sea.jpg as the single item
  // of Photos.
  SqliteCli(database_, "UPDATE Mediums SET MED_VolumeSerialNumber=" + std::to_string(static_cast<int32_t>(serial)) +
                         ", MED_VolumeLabel='CARD' WHERE MED_ID=1; DELETE FROM Images WHERE IMG_ID=2");
  ASSERT_EQ(manager_->RebuildFolders(true), S_OK);
  for (const auto& medium : manager_->mediums()) medium->ClearMountPath();  // the card is out
  const kp::ComPtr<IKdaFolder> photos = ArchivedFolder(context_, manager_.Get(), folder_, L"Card", L"Photos");
  ASSERT_TRUE(photos);
  int32_t count = 0;
  ASSERT_EQ(photos->GetItemCount(&count, KDA_LIST_ITEMS), S_OK);
  ASSERT_EQ(count, 1);
  kp::ComPtr<IKdaMaterialize> materialize;
  // Attach takes over the reference that the create function returns, without adding another.
  materialize.Attach(KdaCreateMaterialize());
  ASSERT_TRUE(materialize);
  Host host;
  KdaNotify* notify = KdaNotifyCreateFromCallback(context_, AskForMedium, &host);
  const fs::path target = kelvo::test::MakeTempDir("archive_materialise_target");
  // Both runs use the same folder, target and notify. What differs is host.mountAt, so the host's
  // answer alone decides the outcome.
  const auto run = [&] {
    return materialize->Materialize(context_, reinterpret_cast<uintptr_t>(notify), photos.Get(), FALSE, FALSE,
                                    target.wstring().c_str(), nullptr, nullptr);
  };

  // The user declines: the medium is named to the host, nothing is copied.
  EXPECT_EQ(run(), KDA_E_ARCHIVE_MEDIUM_ABSENT);
  EXPECT_EQ(host.shown, (std::vector<std::wstring>{L"Card", L"CARD", L"/media/u/CARD", std::to_wstring(serial)}));
  EXPECT_TRUE(fs::is_empty(target));
  // The user points to where the card is now: the photo comes from it.
  host.mountAt = (media / "CARD").wstring();
  EXPECT_EQ(run(), S_OK);
  EXPECT_EQ(host.mounted, S_OK);
  // No keywords were set in this archive, and the copy matches the photo on the card byte for
  // byte.
  EXPECT_EQ(kelvo::test::ReadFileBytes(target / "sea.jpg"), kelvo::test::ReadFileBytes(media / "CARD/Photos/sea.jpg"));
  KdaNotifyClose(notify);
}

// Files are copied by archived medium, whatever order they are listed in: first the file
// outside the archive, then medium 1's, then medium 3's. The host is asked for each absent
// medium in turn; it brings medium 1 and declines medium 3, which ends the run.
TEST_F(ArchiveEntryTest, MaterialisingCopiesTheFileOutsideTheArchiveFirstThenMediumByMedium) {
  const fs::path media = CardWithPhoto("archive_order_media");
  DWORD serial = 0;
  ASSERT_NE(KdaMediumGetTypeW(media.wstring().c_str(), &serial, nullptr, 0), 0);
  // Image 2 moves to a second medium with serial number 33, which gives the archive one photo on
  // each medium.
  SqliteCli(database_, "UPDATE Mediums SET MED_VolumeSerialNumber=" + std::to_string(static_cast<int32_t>(serial)) +
                         ", MED_VolumeLabel='CARD' WHERE MED_ID=1;"
                         "INSERT INTO Mediums (MED_ID, MED_VolumeSerialNumber, MED_DisplayName, MED_Type, MED_Path, "
                         "MED_VolumeLabel) VALUES (3, 33, 'Shoebox', 1, '/media/u/BOX', 'BOX');"
                         "INSERT INTO Paths (PTH_ID, PTH_ParentID, PTH_PathName, PTH_MediumID) VALUES (3, -1, 'BOX', 3);"
                         "UPDATE Images SET IMG_PathID=3, IMG_FileName='dune.jpg' WHERE IMG_ID=2;");
  ASSERT_EQ(manager_->RebuildFolders(true), S_OK);
  for (const auto& medium : manager_->mediums()) medium->ClearMountPath();  // both are out
  const fs::path home = kelvo::test::MakeTempDir("archive_order_disk") / "home.jpg";
  kelvo::test::WriteFileBytes(home, "on the disk");

  // Listed as medium 3's photo, medium 1's, then the disk's.
  kp::ComPtr<IKluPath> listed;
  ASSERT_EQ(KgiCreateInstance(CLSID_KluPath_Snapshot, nullptr, CLSCTX_INPROC_SERVER, IID_IKluPath, listed.PutVoid()),
            S_OK);
  // The object was just created from the snapshot's class id, so the cast to its concrete type
  // holds; AddPath is called on that type.
  auto* snapshot = static_cast<CKluPath_Snapshot*>(listed.Get());
  // Image 2 lies on medium 3 and image 1 on medium 1. With the disk file added last, the listing
  // is the exact reverse of the order expected for the copies.
  for (const int32_t image : {2, 1}) {
    PIDLIST_RELATIVE list = nullptr;
    kp::ComPtr<IKluPath> path;
    ASSERT_EQ(CKdaArchiveManager::MakeIdList(image, &list), S_OK);
    ASSERT_EQ(KdaArchiveCreatePath(folder_.wstring().c_str(), list, 0, path.Put()), S_OK);
    snapshot->AddPath(path.Get());
  }
  kp::ComPtr<IKluPath> disk;
  ASSERT_EQ(KluCreateShellPathFromPath(home.wstring().c_str(), disk.Put()), S_OK);
  snapshot->AddPath(disk.Get());
  kp::ComPtr<IKdaFolder> folder;
  ASSERT_EQ(listed->BindToObject(context_, IID_IKdaFolder, folder.PutVoid()), S_OK);
  folder->SetChangeScanning(1);
  folder->CheckForEvents();
  int32_t count = 0;
  ASSERT_EQ(folder->GetItemCount(&count, KDA_LIST_ITEMS), S_OK);
  // All three files must be listed before the run, or a missing one could pass for one that was
  // not copied.
  ASSERT_EQ(count, 3);

  // What the target holds after each copy.
  const fs::path target = kelvo::test::MakeTempDir("archive_order_target");
  struct Copies {
    fs::path target;
    std::vector<std::vector<std::string>> seen;
    // Static, so that it can be passed as a plain function pointer, with the object coming in
    // through user. A call with done at 0 is skipped; each later one notes what the target holds.
    static int Callback(uint32_t done, uint32_t, void* user) {
      auto& self = *static_cast<Copies*>(user);
      if (done == 0) return 0;
      std::vector<std::string> names;
      for (const auto& entry : fs::directory_iterator(self.target)) names.push_back(entry.path().filename().string());
      // A directory is read in no particular order, so the names are sorted before they are
      // compared.
      std::sort(names.begin(), names.end());
      self.seen.push_back(names);
      return 0;
    }
  } copies{target, {}};
  Host host;
  // The same folder answers both requests. Its volume matches medium 1's serial number, but medium
  // 3 expects 33, so that mount is refused and medium 3 stays absent.
  host.mountAt = (media / "CARD").wstring();
  KdaNotify* notify = KdaNotifyCreateFromCallback(context_, AskForMedium, &host);
  kp::ComPtr<IKdaMaterialize> materialize;
  materialize.Attach(KdaCreateMaterialize());
  ASSERT_TRUE(materialize);
  // The run reports the absent medium, yet the files copied before it remain in the target.
  EXPECT_EQ(materialize->Materialize(context_, reinterpret_cast<uintptr_t>(notify), folder.Get(), FALSE, FALSE,
                                     target.wstring().c_str(), &Copies::Callback, &copies),
            KDA_E_ARCHIVE_MEDIUM_ABSENT);
  KdaNotifyClose(notify);
  // The disk file comes first although it was listed last, then medium 1's photo. The third
  // listing equals the second: dune.jpg was not copied.
  EXPECT_EQ(copies.seen, (std::vector<std::vector<std::string>>{{"home.jpg"}, {"home.jpg", "sea.jpg"}, {"home.jpg", "sea.jpg"}}));
  // The mediums asked for, in turn, are those the archive's database gives the two photos.
  const std::string kMediumOf =
      "SELECT MED_DisplayName FROM Images JOIN Paths ON IMG_PathID = PTH_ID JOIN Mediums ON PTH_MediumID = MED_ID "
      "WHERE IMG_ID = ";
  // Two requests of four entries each, so the names are at 0 and 4. The size is asserted because
  // those entries are read next.
  ASSERT_EQ(host.shown.size(), 8u);
  EXPECT_EQ(kp::WideToUtf8(host.shown[0]), SqliteCli(database_, kMediumOf + "1"));
  EXPECT_EQ(kp::WideToUtf8(host.shown[4]), SqliteCli(database_, kMediumOf + "2"));
  // Pins down the query used above, so that two empty answers could not pass as a match.
  EXPECT_EQ(SqliteCli(database_, kMediumOf + "1") + "," + SqliteCli(database_, kMediumOf + "2"), "Card,Shoebox");
}

}  // namespace
