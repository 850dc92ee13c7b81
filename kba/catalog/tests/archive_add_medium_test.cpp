// SPDX-License-Identifier: GPL-3.0-or-later
// Adding a medium to the archive: a folder of real photos stands for the card. It is described,
// counted through a filter, scanned into the archive as one change, browsed with its previews
// and filter while it is away, found again when it comes back, and the archive compacted.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "kba/archive.h"
#include "kba/catalog/archive_manager.h"
#include "kba/catalog/archive_path.h"
#include "kba/catalog/tests/archive_test_support.h"
#include "kba/kim.h"
#include "kba/media/filter_std.h"
#include "kba/media/media_context.h"
#include "kba/media/removable_media.h"
#include "kba/media_context.h"
#include "kba/media_events.h"
#include "kba/media_formats.h"
#include "kba/media_loader.h"
#include "platform/win/text.h"
#include "tests/support/started_media.h"

namespace {

using kba_archive_test::NewArchiveFolder;
using kba_archive_test::RecordingUpdater;
using kelvo::test::SqliteCli;
using kelvo::test::RunProgram;
namespace fs = std::filesystem;

// A photo made by ImageMagick, then tagged by exiftool with the arguments.
void Photo(const fs::path& file, const std::string& size, const std::vector<std::string>& tags) {
  // ImageMagick does not create missing folders. A failed ASSERT returns from this function alone,
  // so callers wrap it in ASSERT_NO_FATAL_FAILURE.
  fs::create_directories(file.parent_path());
  ASSERT_EQ(RunProgram("/usr/bin/convert", {"-size", size, "gradient:navy-gold", file.string()}).exit_code, 0) << file;
  if (tags.empty()) return;
  std::vector<std::string> args = tags;
  // Without -overwrite_original exiftool would leave a backup such as harbour.jpg_original beside
  // the photo, and the card would hold more files than the tests count.
  args.insert(args.end(), {"-overwrite_original", "-q", file.string()});
  ASSERT_EQ(RunProgram("/usr/bin/exiftool", args).exit_code, 0) << file;
}

// A file's value as exiftool reads it, numbers as numbers.
std::string Exif(const fs::path& file, const std::string& tag) {
  // -s3 prints bare values, -n leaves numbers unformatted (0.004, not 1/250), and -sep joins a
  // list with commas, so two subjects read as "Boats,Sea". A tag the file lacks gives an empty
  // string.
  std::string out = RunProgram("/usr/bin/exiftool", {"-s3", "-n", "-sep", ",", "-" + tag, file.string()}).out;
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

// The progress callback: counts calls, cancels at the call given.
struct Progress {
  int calls = 0;
  // 0 never cancels, because calls is at least 1 when the two are compared. It must stay the
  // second member: a test builds Progress{0, 3} by position.
  int cancelAt = 0;
  std::vector<std::wstring> names;
  int lastDone = 0;
  int total = 0;
};
// OnProgress receives nothing but the progress record, so it finds the test's counters here. A
// test points this at its own local before the addition starts; OnProgress does not check for
// null.
Progress* g_progress = nullptr;

BOOL OnProgress(tagKdaArchiveProgress* progress) {
  Progress& seen = *g_progress;
  ++seen.calls;
  seen.names.push_back(progress->fileName);
  seen.lastDone = progress->filesDone;
  seen.total = progress->fileTotal;
  // TRUE asks for the cancel. With cancelAt 3, calls 1 and 2 return FALSE and call 3 returns TRUE.
  return seen.calls == seen.cancelAt;
}

// Mounts the medium at the folder when its host is asked for it.
HRESULT MountAt(void* folder, tagKdaContext*, int32_t code, KdaOperation*, void* data) {
  if (code != KDA_EVENT_ARCHIVE_MEDIUM_WANTED) return E_UNEXPECTED;
  // For this event data is the medium's mount interface; folder is the pointer given to
  // KdaNotifyCreateFromCallback, here the wide path of the card.
  return static_cast<IKdaMountMedium*>(data)->Mount(static_cast<const wchar_t*>(folder));
}

// Gives each test a new archive and a new card with six visible files, and keeps a manager open on
// the archive. Descriptions made through Describe stay valid until the fixture is destroyed, so
// requests may point at them.
class ArchiveAddMediumTest : public StartedMedia {
 protected:
  void SetUp() override {
    // A fatal failure in the base SetUp would return from that function alone and let this one run
    // on, hence the wrapper; context_ is needed for opening the archive below.
    ASSERT_NO_FATAL_FAILURE(StartedMedia::SetUp());
    ASSERT_NE(context_, nullptr);
    // The card: photos in two folders, a text file, a file without extension, an empty
    // folder and a hidden one.
    const std::vector<std::string> harbour = {
        "-IPTC:ObjectName=Harbour at dawn", "-XMP:Subject=Harbour", "-XMP:Subject=Boats",
        "-IPTC:By-line=Ann O'Brien", "-IPTC:Caption-Abstract=Fishing boats, 50% of them red",
        "-EXIF:Make=Kelvo", "-EXIF:Model=Test Camera", "-EXIF:ExposureTime=1/250", "-EXIF:FNumber=5.6",
        "-EXIF:ISO=200"};
    ASSERT_NO_FATAL_FAILURE(Photo(card_ / "DCIM/100/harbour.jpg", "1200x800", harbour));
    // Portrait on purpose: its thumbnail is limited by height, which the preview checks rely on.
    // It shares its author with harbour.jpg, so the two photos must end up with one Authors row.
    ASSERT_NO_FATAL_FAILURE(Photo(card_ / "DCIM/100/boats.jpg", "800x1200",
                                  {"-IPTC:ObjectName=Boats", "-XMP:Subject=Boats", "-XMP:Subject=Sea",
                                   "-IPTC:By-line=Ann O'Brien"}));
    // The capitals test that a filter written in small letters still lets the file pass.
    ASSERT_NO_FATAL_FAILURE(Photo(card_ / "DCIM/100/SHIP.JPG", "320x200", {}));
    ASSERT_NO_FATAL_FAILURE(Photo(card_ / "DCIM/101/field.png", "640x480", {}));
    // The text file and README are not pictures, yet they count as files and get rows in Images;
    // they are there to show entries without previews.
    std::ofstream(card_ / "DCIM/101/notes.txt") << "notes";
    std::ofstream(card_ / "DCIM/101/README") << "readme";
    fs::create_directories(card_ / "Empty");
    ASSERT_NO_FATAL_FAILURE(Photo(card_ / ".trash/hidden.jpg", "10x10", {}));
    manager_ = kp::ComPtr<CKdaArchiveManager>(KdaArchiveOpen(context_, folder_.wstring().c_str()));
    ASSERT_TRUE(manager_);
  }
  void TearDown() override {
    // The manager was opened with the base's context_, so it is let go before the base tears that
    // down.
    manager_.Reset();
    StartedMedia::TearDown();
  }

  // The description of the card, freed by the fixture.
  tagKdaArchiveMediumInfo* Describe(const std::wstring& path, BOOL prune) {
    tagKdaArchiveMediumInfo* info = nullptr;
    EXPECT_EQ(manager_->CreateMediumInfo(path.c_str(), prune, &info), S_OK);
    // infos_ takes ownership and the caller gets a plain pointer. On failure the result is null,
    // which callers must check, since the EXPECT above does not stop the test.
    if (info) infos_.emplace_back(info);
    return info;
  }
  // A request to add the described medium under the name, with thumbnails, and with large
  // previews when asked.
  tagKdaArchiveAddMedium Request(const wchar_t* name, tagKdaArchiveMediumInfo* info, bool large) const {
    // The request points at info and at the fixture's preview specs, so these must outlive the
    // AddMedium call. Progress and previewsAsFiles are left for the tests that need them.
    tagKdaArchiveAddMedium request;
    request.displayName = name;
    request.info = info;
    request.thumbnail = &thumbnail_;
    request.largePreview = large ? &large_ : nullptr;
    return request;
  }
  // Describes the card and adds it under the name.
  void AddCard(const fs::path& card, const wchar_t* name, bool large) {
    // FALSE keeps empty folders in the description. The ASSERTs here end this helper alone, so
    // callers wrap it as they do Photo.
    tagKdaArchiveMediumInfo* info = Describe(card.wstring(), FALSE);
    ASSERT_NE(info, nullptr);
    const tagKdaArchiveAddMedium request = Request(name, info, large);
    ASSERT_EQ(manager_->AddMedium(&request), S_OK);
  }
  void UnmountAll() {
    // Renaming the card's folder tells the manager nothing; clearing the mount paths makes it
    // forget where the card was.
    for (const auto& medium : manager_->mediums()) medium->ClearMountPath();
  }
  std::string Rows(const std::string& table) {
    return SqliteCli(database_, "SELECT count(*) FROM " + table);
  }

  // Declared before database_, whose initialiser uses it; members are initialised in the order of
  // declaration.
  fs::path folder_ = NewArchiveFolder("archive_add");
  fs::path database_ = folder_ / "kdadb.mdb";
  // The last folder is named CARD because the suggested medium name is taken from it. The
  // temporary folder around it leaves room to rename the card to CARD.away.
  fs::path card_ = kelvo::test::MakeTempDir("archive_card") / "CARD";
  kp::ComPtr<CKdaArchiveManager> manager_;
  std::vector<std::unique_ptr<tagKdaArchiveMediumInfo>> infos_;
  // The first two numbers are the box the picture is fitted into with its proportions kept:
  // 800x1200 in 160x120 is scaled by 120/1200, giving 80x120.
  const tagKdaArchivePreviewSpec thumbnail_ = {160, 120, 90, 80};
  const tagKdaArchivePreviewSpec large_ = {640, 640, 90, 85};
};

// The same card is described whole, then pruned, then recounted through a filter. Totals and the
// included flags must agree at each stage, and failed calls must leave the result pointer alone.
TEST_F(ArchiveAddMediumTest, AMediumIsDescribedWithItsFolderTreeAndCountedThroughAFilter) {
  const tagKdaArchiveMediumInfo* info = Describe(card_.wstring(), FALSE);
  ASSERT_NE(info, nullptr);
  DWORD serial = 0;
  EXPECT_EQ(info->mediumType, KdaMediumGetTypeW(card_.wstring().c_str(), &serial, nullptr, 0));
  EXPECT_EQ(info->volumeSerialNumber, serial);
  EXPECT_EQ(info->root.name, card_.wstring());
  EXPECT_EQ(info->suggestedName, L"CARD");
  EXPECT_EQ(info->folderTotal, 5);  // CARD, DCIM, 100, 101, Empty; never .trash
  // Three JPEG files and field.png, notes.txt and README; hidden.jpg is left out along with its
  // folder.
  EXPECT_EQ(info->fileTotal, 6);
  EXPECT_EQ(info->alreadyArchived, 0);
  // DCIM and Empty; the hidden folder gets no node at all.
  ASSERT_EQ(info->root.children.size(), 2u);
  EXPECT_EQ(info->root.children[0].name, L"DCIM");
  // A trailing slash must not turn the suggested name into an empty one.
  EXPECT_EQ(Describe(card_.wstring() + L"/", FALSE)->suggestedName, L"CARD");

  // Pruned, then counted through a filter of JPEG files.
  tagKdaArchiveMediumInfo* pruned = Describe(card_.wstring(), TRUE);
  ASSERT_NE(pruned, nullptr);
  EXPECT_EQ(pruned->folderTotal, 4);  // the empty folder is left out
  EXPECT_EQ(pruned->fileTotal, 6);
  EXPECT_TRUE(pruned->root.included);
  // The root stays included for the sake of the folders below it, although it has no files to
  // take.
  EXPECT_FALSE(pruned->root.takeFiles);  // no files of its own
  // Pruning marks the empty folder instead of removing its node, so index 1 is still there to be
  // read.
  EXPECT_FALSE(pruned->root.children[1].included);
  KdaExtFilter* jpeg = KdaFormatCreateExtFilterFrom(L"*.jpg;*.jpeg;");
  ASSERT_EQ(manager_->RecountMediumInfo(pruned, TRUE, jpeg), S_OK);
  // harbour.jpg, boats.jpg and SHIP.JPG remain of the six.
  EXPECT_EQ(pruned->fileTotal, 3);  // SHIP.JPG passes in capitals; README never does
  // CARD, DCIM and 100 are left.
  EXPECT_EQ(pruned->folderTotal, 3);  // 101 holds no JPEG file
  EXPECT_FALSE(pruned->root.children[0].children[1].included);
  // Flipping the lowest bit gives a serial number that differs from the card's whatever its value,
  // so the recount must see another medium and refuse.
  pruned->volumeSerialNumber ^= 1;
  EXPECT_EQ(manager_->RecountMediumInfo(pruned, TRUE, jpeg), KDA_E_ARCHIVE_OTHER_MEDIUM);
  KdaFormatDeleteExtFilter(jpeg);

  tagKdaArchiveMediumInfo* none = nullptr;
  EXPECT_EQ(manager_->CreateMediumInfo(L"no/volume/here", FALSE, &none), KDA_E_ARCHIVE_NO_MEDIUM);
  EXPECT_EQ(manager_->CreateMediumInfo(nullptr, FALSE, &none), E_INVALIDARG);
  EXPECT_EQ(none, nullptr);
}

// Follows one card through its life in the archive: added, read back from the database, browsed
// while absent, mounted again on request, and reopened after compaction. Later steps depend on the
// rows and objects of earlier ones.
TEST_F(ArchiveAddMediumTest, AnAddedCardIsBrowsedWhileAwayFoundAgainWhenBackAndCompacted) {
  tagKdaArchiveMediumInfo* info = Describe(card_.wstring(), FALSE);
  ASSERT_NE(info, nullptr);
  Progress progress;
  g_progress = &progress;
  tagKdaArchiveAddMedium request = Request(L"Holiday card", info, true);
  request.progress = OnProgress;
  // The thumbnail is looked for further down as a file under the archive folder, which needs this
  // setting.
  request.previewsAsFiles = 1;
  ASSERT_EQ(manager_->AddMedium(&request), S_OK);
  // The callback runs once per file, including the two that are not pictures.
  EXPECT_EQ(progress.calls, 6);
  EXPECT_EQ(progress.lastDone, 6);
  EXPECT_EQ(progress.total, 6);
  EXPECT_EQ(manager_->AddMedium(&request), KDA_E_ARCHIVE_NAME_TAKEN);
  EXPECT_EQ(Describe(card_.wstring(), FALSE)->alreadyArchived, 1);

  // What the archive holds, read back with sqlite3 and checked against exiftool and identify.
  DWORD serial = 0;
  KdaMediumGetTypeW(card_.wstring().c_str(), &serial, nullptr, 0);
  // The column holds the serial number as a signed 32-bit value, hence the cast: 0x80000001 would
  // read back as -2147483647. The stored path ends in a slash that card_ lacks.
  EXPECT_EQ(SqliteCli(database_, "SELECT MED_ID, MED_DisplayName, MED_VolumeSerialNumber, MED_Path FROM Mediums"),
            "1|Holiday card|" + std::to_string(static_cast<int32_t>(serial)) + "|" + card_.string() + "/");
  // The inner query fixes the order by ID before the names are joined. group_concat skips a NULL
  // name, whereas an empty one would put a comma in front of DCIM.
  EXPECT_EQ(SqliteCli(database_, "SELECT group_concat(PTH_PathName, ',') FROM (SELECT PTH_PathName FROM Paths "
                               "ORDER BY PTH_ID)"),
            "DCIM,100,101,Empty");  // the medium's own folder has no name
  const fs::path harbour = card_ / "DCIM/100/harbour.jpg";
  // Expected values come from exiftool and the file itself. The exposure is spelled out because it
  // is stored as numerator and denominator, while exiftool -n would print 0.004.
  EXPECT_EQ(SqliteCli(database_, "SELECT IMG_ImageWidth, IMG_ImageHeight, IMG_FileSize, IMG_TextName, AUT_Name, "
                               "IMG_TextDescription, IMG_CamHwMaker, IMG_CamHwModel, IMG_CamExposureTimeNum || '/' || "
                               "IMG_CamExposureTimeDenom, round(IMG_CamAperture, 1), IMG_CamISO FROM Images JOIN "
                               "Authors ON AUT_ID=IMG_TextAuthorID WHERE IMG_FileName='harbour.jpg'"),
            Exif(harbour, "ImageWidth") + "|" + Exif(harbour, "ImageHeight") + "|" +
                std::to_string(fs::file_size(harbour)) + "|" + Exif(harbour, "ObjectName") + "|" +
                Exif(harbour, "By-line") + "|" + Exif(harbour, "Caption-Abstract") + "|" + Exif(harbour, "Make") +
                "|" + Exif(harbour, "Model") + "|1/250|" + Exif(harbour, "FNumber") + "|" + Exif(harbour, "ISO"));
  EXPECT_EQ(SqliteCli(database_, "SELECT group_concat(KEY_Name || ':' || IKJ_joinType, ',') FROM (SELECT KEY_Name, "
                               "IKJ_joinType FROM ImageKeywordJoin JOIN Keywords ON KEY_ID=IKJ_KeywordID JOIN Images "
                               "ON IMG_ID=IKJ_ImageID WHERE IMG_FileName='harbour.jpg' ORDER BY KEY_Name)"),
            "Boats:1,Harbour:1");
  EXPECT_EQ(Rows("Authors"), "1");  // the name with an apostrophe was found again
  // SHIP.JPG sorts last because file names compare without case; by byte value its capitals would
  // come first. notes.txt and README have no previews and drop out.
  EXPECT_EQ(SqliteCli(database_, "SELECT group_concat(IMG_FileName, ',') FROM (SELECT IMG_FileName FROM Images WHERE "
                               "IMG_ImagePreviewID>0 AND IMG_ImageLargePreviewID>0 ORDER BY IMG_FileName)"),
            "boats.jpg,field.png,harbour.jpg,SHIP.JPG");
  // A preview file lies in a subfolder named after the medium's ID, here 1, and is itself named
  // after the preview's ID.
  const std::string thumbnailFile =
      (folder_ / "1" / (SqliteCli(database_, "SELECT IMG_ImagePreviewID FROM Images WHERE IMG_FileName='boats.jpg'") +
                        ".jpg"))
          .string();
  EXPECT_EQ(RunProgram("/usr/bin/identify", {"-format", "%w %h", thumbnailFile}).out, "80 120");

  // The card is taken away: its folders, previews and filter still answer.
  const fs::path away = card_.parent_path() / "CARD.away";
  fs::rename(card_, away);
  // Needed as well as the rename, so that what follows is answered from the archive and not
  // through the old mount path.
  UnmountAll();
  kp::ComPtr<IKluPath> location;
  ASSERT_EQ(manager_->CreatePath(manager_->browseRoot()->FindChild(L"Holiday card")->FindChild(L"DCIM")->FindChild(
                                     L"100"),
                                 nullptr, location.Put()),
            S_OK);
  kp::ComPtr<IKluFolderSource> source;
  ASSERT_EQ(location->BindToObject(context_, IID_IKluFolderSource, source.PutVoid()), S_OK);
  kp::ComPtr<RecordingUpdater> updater(new RecordingUpdater());
  kp::ComPtr<CKdaFilterStd> filter(new CKdaFilterStd(context_));
  ASSERT_EQ(source->Enumerate(updater.Get(), filter.Get(), 0), S_OK);
  // Folder 100 holds harbour.jpg, boats.jpg and SHIP.JPG.
  EXPECT_EQ(updater->reports.size(), 3u);
  filter->SetKeywordMode(2);
  // The keywords form a list closed by an empty string: the written \0 ends "Sea" and the
  // literal's own terminator ends the list.
  filter->SetKeywords(L"Sea\0");
  ASSERT_EQ(source->Enumerate(updater.Get(), filter.Get(), 0), S_OK);
  const std::string boatsId = SqliteCli(database_, "SELECT IMG_ID FROM Images WHERE IMG_FileName='boats.jpg'");
  // Of the three photos just boats.jpg has the keyword Sea. A report is a plus sign and the
  // image's ID.
  EXPECT_EQ(updater->reports, (std::vector<std::string>{"+" + boatsId}));

  PIDLIST_RELATIVE list = nullptr;
  ASSERT_EQ(CKdaArchiveManager::MakeIdList(std::stoi(boatsId), &list), S_OK);
  kp::ComPtr<IKluPath> boatsPath;
  // The new path takes over the list, so it is not freed here and a second one has to be made
  // after the compaction.
  ASSERT_EQ(KdaArchiveCreatePath(folder_.wstring().c_str(), list, 0, boatsPath.Put()), S_OK);
  kp::ComPtr<IKdaItem> boats;
  ASSERT_EQ(boatsPath->CreateItem(context_, boats.Put(), 0, nullptr), S_OK);
  // Gives the loaded picture's width, 0 when the load succeeds with something other than an image,
  // and -1 when it does not return S_OK. It captures boats by reference, so it also works on the
  // item created anew at the end.
  const auto loadedWidth = [&](int32_t kind) {
    KdaLoadedImage loaded{};
    const HRESULT result = boats->LoadImage(context_, kind, &loaded);
    const int width =
        loaded.kind == KDA_LOADED_IMAGE ? KIMWidth(static_cast<HIMAGE>(reinterpret_cast<uintptr_t>(loaded.object))) : 0;
    // Runs after failed loads too, which is why loaded starts zeroed; the width has to be read
    // before this.
    KdaFreeLoadedImage(&loaded);
    return result == S_OK ? width : -1;
  };
  EXPECT_EQ(loadedWidth(KDA_LOAD_THUMBNAIL), 80);  // the stored thumbnail
  EXPECT_EQ(loadedWidth(KDA_LOAD_FULL), -1);       // the photo itself is away

  // The card comes back: the item asks for it and reads the photo from it.
  fs::rename(away, card_);
  const std::wstring back = card_.wstring();
  // The host keeps a pointer into back, so that string must outlive it. The const_cast is there
  // because callback data is passed as void*; MountAt just reads it.
  KdaNotify* host = KdaNotifyCreateFromCallback(context_, MountAt, const_cast<wchar_t*>(back.c_str()));
  // The item asks this host for its medium, and MountAt answers with the folder the card has
  // returned to. Without that mount the full load below would still fail.
  EXPECT_EQ(boats->CheckValid(reinterpret_cast<uintptr_t>(host)), S_OK);
  KdaNotifyClose(host);
  EXPECT_EQ(loadedWidth(KDA_LOAD_FULL), 800);

  // Compacted: the previews move out into files beside the database and still load.
  boats.Reset();
  boatsPath.Reset();
  source.Reset();
  location.Reset();
  manager_.Reset();
  ASSERT_EQ(CKdaArchiveManager::Find(database_.wstring()), nullptr);
  ASSERT_EQ(KdaArchiveADOCompactJetDatabase(nullptr, database_.wstring().c_str()), S_OK);
  EXPECT_EQ(SqliteCli(database_, "SELECT count(*) FROM Previews WHERE PRV_Data IS NOT NULL"), "0");
  // The text file and README have rows too, so this is six and not four.
  EXPECT_EQ(Rows("Images"), "6");
  manager_ = kp::ComPtr<CKdaArchiveManager>(KdaArchiveOpen(context_, folder_.wstring().c_str()));
  ASSERT_TRUE(manager_);
  ASSERT_EQ(CKdaArchiveManager::MakeIdList(std::stoi(boatsId), &list), S_OK);
  ASSERT_EQ(KdaArchiveCreatePath(folder_.wstring().c_str(), list, 0, boatsPath.Put()), S_OK);  // takes the list
  ASSERT_EQ(boatsPath->CreateItem(context_, boats.Put(), 0, nullptr), S_OK);
  EXPECT_EQ(loadedWidth(KDA_LOAD_THUMBNAIL), 80);  // from its file now
}

// Compares row counts before and after an interrupted addition. The six counts are, in order,
// mediums, paths, images, previews, keyword joins and authors.
TEST_F(ArchiveAddMediumTest, ACancelOrAFailureLeavesTheArchiveAsItWas) {
  tagKdaArchiveMediumInfo* info = Describe(card_.wstring(), FALSE);
  ASSERT_NE(info, nullptr);
  tagKdaArchiveAddMedium request = Request(L"Card", info, true);
  request.previewsAsFiles = 1;
  request.progress = OnProgress;
  const std::string kEmpty = "0|0|0|0|0|0";
  const std::string kState =
      "SELECT (SELECT count(*) FROM Mediums) || '|' || (SELECT count(*) FROM Paths) || '|' || (SELECT count(*) FROM "
      "Images) || '|' || (SELECT count(*) FROM Previews) || '|' || (SELECT count(*) FROM ImageKeywordJoin) || '|' || "
      "(SELECT count(*) FROM Authors)";

  Progress progress{0, 3};
  g_progress = &progress;
  EXPECT_EQ(manager_->AddMedium(&request), KDA_S_ARCHIVE_CANCELLED);  // after the third file
  EXPECT_EQ(progress.calls, 3);
  EXPECT_EQ(SqliteCli(database_, kState), kEmpty);
  // Preview files were requested for this run, so the medium's subfolder must be gone as well as
  // its rows.
  EXPECT_FALSE(fs::exists(folder_ / "1"));

  // A statement made to fail rolls the addition back whole; a failure that only costs one
  // image its keywords or description does not stop the scan (the medium is then deleted,
  // the author it added stays).
  int failed = 0;
  // The numbers are spread out so that the failure strikes at different stages of the addition.
  // Some are fatal and some are tolerated, and the loop accepts either outcome.
  for (const int failing : {2, 3, 5, 9, 14, 20, 27, 35}) {
    // Also clears cancelAt, which is still 3 from the run above and would cancel again; g_progress
    // keeps pointing at this same object.
    progress = Progress{};
    // Taken anew in each round, because a tolerated failure may have left an author behind.
    const std::string before = SqliteCli(database_, kState);
    archive_rows::FailNthStatementForTesting(failing);
    const HRESULT added = manager_->AddMedium(&request);
    // Switched off before the checks, so that the calls that follow do not run into the planned
    // failure.
    archive_rows::FailNthStatementForTesting(0);
    if (SUCCEEDED(added)) {
      int32_t ids[1] = {};
      ASSERT_EQ(manager_->GetMediumIds(ids, 1), S_OK);
      ASSERT_EQ(manager_->DeleteMedium(ids[0]), S_OK);
      // The first nine characters, "0|0|0|0|0", are the five counts before the authors; the sixth
      // is left out.
      EXPECT_EQ(SqliteCli(database_, kState).substr(0, 9), kEmpty.substr(0, 9)) << failing;  // its author stays
      continue;
    }
    ++failed;
    EXPECT_EQ(SqliteCli(database_, kState), before) << failing;
  }
  // Guards the loop itself: if nearly all the chosen failures were tolerated, the rollback would
  // hardly have been tested.
  EXPECT_GE(failed, 4);
  progress = Progress{};
  ASSERT_EQ(manager_->AddMedium(&request), S_OK);  // the archive still takes the medium
  // DCIM and Empty, as the card was described without pruning.
  EXPECT_EQ(manager_->browseRoot()->FindChild(L"Card")->children().size(), 2u);
}

TEST_F(ArchiveAddMediumTest, AFileOfMoreThan4GiBIsRecordedWithoutASize) {
  const fs::path disk = kelvo::test::MakeTempDir("archive_big") / "DISK";
  fs::create_directories(disk);
  std::ofstream(disk / "video.bin").put('x');
  // The size is 4294967306, whose low 32 bits are just 10; a cut-off value would look plausible,
  // so the test expects -1. The uint64_t matters because 4 << 30 overflows a 32-bit int.
  fs::resize_file(disk / "video.bin", (uint64_t{4} << 30) + 10);  // sparse: no space taken
  tagKdaArchiveMediumInfo* info = Describe(disk.wstring(), FALSE);
  ASSERT_NE(info, nullptr);
  tagKdaArchiveAddMedium request = Request(L"Disk", info, false);
  // With no preview of either kind the ID stays NULL, which prints as nothing after the last bar.
  request.thumbnail = nullptr;
  ASSERT_EQ(manager_->AddMedium(&request), S_OK);
  EXPECT_EQ(SqliteCli(database_, "SELECT IMG_FileName, IMG_FileSize, IMG_ImagePreviewID FROM Images"), "video.bin|-1|");
}

TEST_F(ArchiveAddMediumTest, CameraPhotosKeepTheirCameraValues) {
  KELVO_NEED_CORPORA();
  const fs::path camera = kelvo::test::MakeTempDir("archive_camera") / "CAMERA";
  fs::create_directories(camera);
  const std::vector<std::string> photos = {"Canon.jpg", "Nikon.jpg", "FujiFilm.jpg", "Pentax.jpg", "Olympus.jpg"};
  for (const std::string& name : photos) {
    fs::copy_file(kelvo::test::CorporaDir() / "exiftool-images" / name, camera / name);
  }
  tagKdaArchiveMediumInfo* info = Describe(camera.wstring(), FALSE);
  ASSERT_NE(info, nullptr);
  const tagKdaArchiveAddMedium request = Request(L"Camera", info, false);
  ASSERT_EQ(manager_->AddMedium(&request), S_OK);
  for (const std::string& name : photos) {
    const fs::path file = camera / name;
    const std::string exposure = Exif(file, "EXIF:ExposureTime");
    // Maker and model are expected to be cut to 31 characters; shorter names pass through substr
    // unchanged.
    const std::string expected = Exif(file, "Make").substr(0, 31) + "|" + Exif(file, "Model").substr(0, 31) + "|" +
                                 Exif(file, "EXIF:ISO") + "|" + Exif(file, "EXIF:FNumber");
    // %g drops trailing zeros, so an aperture of 4.0 prints as 4, the way exiftool -n writes it.
    EXPECT_EQ(SqliteCli(database_, "SELECT IMG_CamHwMaker, IMG_CamHwModel, IMG_CamISO, printf('%g', round(IMG_CamAperture, 2)) "
                                 "FROM Images WHERE IMG_FileName='" + name + "'"),
              expected)
        << name;
    // The factor 1.0 forces a real division: 1/250 in whole numbers would give 0 instead of 0.004.
    // A missing exposure gives NULL and so an empty string.
    const std::string stored = SqliteCli(database_, "SELECT 1.0 * IMG_CamExposureTimeNum / IMG_CamExposureTimeDenom "
                                                  "FROM Images WHERE IMG_FileName='" + name + "'");
    // Handled apart because std::stod throws on an empty string.
    if (exposure.empty()) {
      EXPECT_EQ(stored, "") << name;
    } else {
      // A stored fraction may differ slightly from the decimal value. For 0.004 the tolerance is
      // 0.000001 + 0.000004 = 0.000005.
      EXPECT_NEAR(std::stod(stored), std::stod(exposure), 1e-6 + std::stod(exposure) * 1e-3) << name;
    }
    EXPECT_NE(SqliteCli(database_, "SELECT IMG_ImagePreviewID FROM Images WHERE IMG_FileName='" + name + "'"), "")
        << name;
  }
}

// Many photos carry their keywords only in IPTC, in the legacy encoding or in UTF-8.
// A photo that is not a JPEG is decoded once for both previews and its metadata, whether it is
// reduced for the previews or fits a preview's box.
TEST_F(ArchiveAddMediumTest, APhotoDecodedForItsPreviewsKeepsItsMetadata) {
  const fs::path card = kelvo::test::MakeTempDir("archive_png") / "CARD";
  // Kept in alphabetical order: the query sorts keywords by name, while exiftool lists them in the
  // order they were written.
  const std::vector<std::string> tags = {"-XMP:Subject=Field", "-XMP:Subject=Summer"};
  ASSERT_NO_FATAL_FAILURE(Photo(card / "wide.png", "1000x750", tags));   // reduced for both previews
  ASSERT_NO_FATAL_FAILURE(Photo(card / "small.png", "200x150", tags));   // fits the large preview's box
  ASSERT_NO_FATAL_FAILURE(AddCard(card, L"Fields", true));
  for (const char* name : {"wide.png", "small.png"}) {
    // In SQLite || joins text, so the two preview tests print as "11" when both IDs are set. For
    // wide.png the whole row reads "1000x750 11 Field,Summer".
    EXPECT_EQ(SqliteCli(database_, "SELECT IMG_ImageWidth || 'x' || IMG_ImageHeight || ' ' || (IMG_ImagePreviewID > 0) || "
                                 "(IMG_ImageLargePreviewID > 0) || ' ' || (SELECT group_concat(KEY_Name, ',') FROM "
                                 "(SELECT KEY_Name FROM ImageKeywordJoin JOIN Keywords ON KEY_ID=IKJ_KeywordID WHERE "
                                 "IKJ_ImageID=IMG_ID ORDER BY KEY_Name)) FROM Images WHERE IMG_FileName='" +
                                     std::string(name) + "'"),
              Exif(card / name, "ImageWidth") + "x" + Exif(card / name, "ImageHeight") + " 11 " +
                  Exif(card / name, "XMP:Subject"))
        << name;
  }
}

TEST_F(ArchiveAddMediumTest, KeywordsFoundOnlyInIptcAreKept) {
  const fs::path card = kelvo::test::MakeTempDir("archive_iptc") / "CARD";
  // The bytes C3 B6 are the UTF-8 form of the umlaut in the second keyword, a letter that the two
  // encodings store differently.
  const std::vector<std::string> keywords = {"-IPTC:Keywords=sea", "-IPTC:Keywords=M\xC3\xB6we"};
  std::vector<std::string> utf8 = keywords;
  // Marks the IPTC text as UTF-8. Without the mark exiftool writes it in its Latin default, which
  // is what legacy.jpg gets.
  utf8.push_back("-IPTC:CodedCharacterSet=UTF8");
  ASSERT_NO_FATAL_FAILURE(Photo(card / "legacy.jpg", "64x48", keywords));
  ASSERT_NO_FATAL_FAILURE(Photo(card / "utf8.jpg", "64x48", utf8));
  ASSERT_NO_FATAL_FAILURE(AddCard(card, L"Keywords", false));
  for (const char* name : {"legacy.jpg", "utf8.jpg"}) {
    // Sorted by keyword ID to match the order in the file; sorting by name would put the M before
    // sea.
    EXPECT_EQ(SqliteCli(database_, "SELECT group_concat(KEY_Name, ',') FROM (SELECT KEY_Name FROM ImageKeywordJoin JOIN "
                                 "Keywords ON KEY_ID=IKJ_KeywordID JOIN Images ON IMG_ID=IKJ_ImageID WHERE "
                                 "IMG_FileName='" + std::string(name) + "' ORDER BY IKJ_KeywordID)"),
              Exif(card / name, "IPTC:Keywords"))
        << name;
  }
}

}  // namespace
