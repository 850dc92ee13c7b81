// SPDX-License-Identifier: GPL-3.0-or-later
// The import from a folder: sources, the planned names, the date folders against exiftool's
// own naming, the upright copies against jpegtran, the author and copyright read back by
// exiftool, and the search for the photo folder of a card.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "klu/acquire/import/disk_device_engine.h"
#include "klu/controls/lists/ext_list_ctrl.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;
using kelvo::test::RunProgram;

namespace {

// A real JPEG of the size, with the EXIF capture time and orientation given (none when empty).
void MakePhoto(const fs::path& path, const std::string& taken, int orientation = 0, const char* size = "64x48") {
  // The assertions here leave only this helper, not the test that called it: a failed tool marks
  // the test as failed, but the caller runs on with a missing or untagged picture.
  fs::create_directories(path.parent_path());
  ASSERT_EQ(
      RunProgram("/usr/bin/convert", {"-size", size, "gradient:red-blue", "-quality", "90", path.string()}).exit_code,
      0);
  std::vector<std::string> args{"-q", "-overwrite_original"};
  if (!taken.empty()) args.push_back("-DateTimeOriginal=" + taken);
  // The # makes exiftool take the number itself, so 6 is written as the EXIF value 6 and not
  // looked up as a description.
  if (orientation) args.push_back("-Orientation#=" + std::to_string(orientation));
  // Two arguments are the fixed flags alone, so there is no tag to write and the picture stays as
  // convert made it.
  if (args.size() == 2) return;
  args.push_back(path.string());
  ASSERT_EQ(RunProgram("/usr/bin/exiftool", args).exit_code, 0);
}

// Fills the list from the folder as the import dialog does, sorted by date.
void ListFolder(CDiskDeviceEngine& engine, CExtListCtrl& list, const fs::path& folder, BOOL recursive) {
  ASSERT_EQ(engine.SetSource(folder.wstring().c_str()), kFolderSource);
  ASSERT_EQ(engine.LoadList(nullptr, &list, folder.wstring().c_str(), FALSE, recursive), kImportDone);
  // The order matters to the tests: counters are handed out in list order, and the planned names
  // are compared as a sequence.
  list.SortItems();
}

// A request as the dialog fills it, the texts kept alive beside it.
struct Request {
  // The transfer holds bare pointers into the two strings of this same object, and the list
  // belongs to the caller. A copied Request would still point at the texts of the one it was
  // copied from, so build it in place and keep it until the transfer is over.
  Request(const fs::path& card, const std::wstring& destination, CExtListCtrl* list)
      : sourceText(card.wstring()), destinationText(destination) {
    transfer.source = sourceText.c_str();
    transfer.destination = destinationText.c_str();
    transfer.list = list;
  }
  std::wstring sourceText, destinationText;
  DiskDeviceTransfer transfer;
};

// A card listed into the import's list, and a transfer request for it.
struct FolderImport {
  // The list's address is stored first and the list is filled afterwards, in the constructor body.
  // That works because the request keeps a pointer, not the items; options can still be set
  // through request() before Transfer().
  FolderImport(const fs::path& card, const std::wstring& destination, BOOL recursive = FALSE)
      : filled(card, destination, &list) {
    ListFolder(engine, list, card, recursive);
  }
  DiskDeviceTransfer& request() { return filled.transfer; }
  int Transfer() { return engine.Transfer(&filled.transfer); }

  CDiskDeviceEngine engine;
  CExtListCtrl list;
  Request filled;
};

// The comparison is on text only and touches no disk, so it works for planned destinations that
// have not been created. A path directly in the root becomes its bare file name.
std::vector<std::wstring> Names(const std::vector<std::wstring>& paths, const fs::path& root) {
  std::vector<std::wstring> names;
  for (const std::wstring& path : paths) names.push_back(fs::path(path).lexically_relative(root).wstring());
  return names;
}

// Only a leading slash makes a folder here: a drive letter path and a relative path both count as
// camera names, while empty and null text give no source at all.
TEST(ImportEngine, AnAbsolutePathIsAFolderSourceAndOtherTextACamera) {
  struct Case {
    const wchar_t* text;
    int kind;
  } const cases[] = {{L"/media/card/DCIM", kFolderSource},
                     {L"Directory Browse", kCameraSource},
                     {L"E:\\DCIM", kCameraSource},
                     {L"DCIM/100TEST", kCameraSource},
                     {L"", kNoSource},
                     {nullptr, kNoSource}};
  for (const Case& c : cases)
    EXPECT_EQ(CDiskDeviceEngine::ClassifySource(c.text), c.kind) << (c.text ? c.text : L"null");
  // Each kind keeps its own text. Setting a camera after a folder makes the camera current but
  // does not overwrite the folder, so switching the kind back brings the folder path out again.
  CDiskDeviceEngine engine;
  engine.SetSource(L"/media/card");
  engine.SetSource(L"Some Camera");
  wchar_t text[MAX_PATH];
  EXPECT_EQ(engine.GetSource(text, MAX_PATH), kCameraSource);
  EXPECT_STREQ(text, L"Some Camera");
  engine.SetKind(kFolderSource);
  EXPECT_EQ(engine.GetSource(text, MAX_PATH), kFolderSource);
  EXPECT_STREQ(text, L"/media/card");
}

// An existing counter is raised, not stacked: (1) becomes (2). Text after the closing bracket is
// dropped, so IMG (9)x gives IMG (10); letters in the brackets count as zero and are replaced by
// 1; empty brackets are kept as part of the name and get a new counter behind them. Without an
// extension the counter goes at the end.
TEST(ImportEngine, NamesCollidingInOneTransferGetACounter) {
  struct Case {
    const wchar_t* candidate;
    const wchar_t* next;
  } const cases[] = {{L"/d/IMG_0001.JPG", L"/d/IMG_0001 (1).JPG"}, {L"/d/IMG_0001 (1).JPG", L"/d/IMG_0001 (2).JPG"},
                     {L"/d/IMG (9)x.JPG", L"/d/IMG (10).JPG"},     {L"/d/IMG (a).JPG", L"/d/IMG (1).JPG"},
                     {L"/d/IMG ().JPG", L"/d/IMG () (1).JPG"},     {L"/d/noext", L"/d/noext (1)"}};
  for (const Case& c : cases) EXPECT_EQ(CDiskDeviceEngine::MakeBatchUniqueName(c.candidate), c.next) << c.candidate;
}

TEST(ImportEngine, PlannedNamesKeepEveryPhotoAndItsSoundNote) {
  const fs::path card = kelvo::test::MakeTempDir("import-card"), dest = kelvo::test::MakeTempDir("import-dest");
  MakePhoto(card / "100A" / "IMG_0001.JPG", "2024:05:01 10:00:00");
  MakePhoto(card / "101B" / "IMG_0001.JPG", "2024:05:01 11:00:00");
  MakePhoto(card / "102C" / "IMG_0001.JPG", "2024:05:01 12:00:00");
  MakePhoto(card / "102C" / "img_0042.jpg", "2024:05:01 13:00:00");
  // The sound note belongs to img_0042.jpg by its number, although the prefix differs. It is
  // planned under the photo's name with a lower-case .wav, even when names are turned to upper
  // case.
  kelvo::test::WriteFileBytes(card / "102C" / "SND_0042.WAV", "RIFF");
  kelvo::test::WriteFileBytes(card / "102C" / "notes.txt", "not a photo");
  fs::create_directories(card / "103D" / "sub.jpg");  // a folder is never an item

  CDiskDeviceEngine engine;
  CExtListCtrl list;
  ListFolder(engine, list, card, TRUE);
  // The three IMG_0001 photos and img_0042 are the items. The sound note is not listed by itself
  // but joins the plan through its photo, which is why four items yield five destinations.
  ASSERT_EQ(list.GetItemCount(), 4);

  struct Case {
    int nameCase;
    bool excludeExisting;
    std::vector<std::wstring> destinations;
  } const cases[] = {
      {kKeepNameCase,
       false,
       {L"IMG_0001.JPG", L"IMG_0001 (1).JPG", L"IMG_0001 (2).JPG", L"img_0042.jpg", L"img_0042.wav"}},
      {kUpperNameCase,
       false,
       {L"IMG_0001.JPG", L"IMG_0001 (1).JPG", L"IMG_0001 (2).JPG", L"IMG_0042.JPG", L"IMG_0042.wav"}},
      // IMG_0001 (1).JPG exists: the second photo, which would take that name, stays out, and
      // the third one, IMG_0001 (1).JPG as well: only names of the same transfer are counted on.
      {kKeepNameCase, true, {L"IMG_0001.JPG", L"img_0042.jpg", L"img_0042.wav"}},
  };
  for (const Case& c : cases) {
    // The file stays in the destination for the rest of the loop, so the row that needs it has to
    // come last.
    if (c.excludeExisting) kelvo::test::WriteFileBytes(dest / "IMG_0001 (1).JPG", "imported before");
    Request filled(card, dest.wstring(), &list);
    DiskDeviceTransfer& request = filled.transfer;
    request.nameCase = c.nameCase;
    request.excludeExisting = c.excludeExisting;
    ImportTransferLists lists;
    engine.BuildTransferLists(&request, &lists);
    EXPECT_EQ(Names(lists.destinations, dest), c.destinations);
    // Sources and destinations are parallel lists, matched by index; the last pair is the sound
    // note and its new name.
    ASSERT_EQ(lists.sources.size(), lists.destinations.size());
    EXPECT_EQ(fs::path(lists.sources.back()).filename(), "SND_0042.WAV");
  }
}

// The date folders of a transfer are the folders exiftool names for the same photos.
TEST(ImportEngine, DateFoldersEqualExiftoolsNamingOfTheSamePhotos) {
  const fs::path card = kelvo::test::MakeTempDir("dated-card"), dest = kelvo::test::MakeTempDir("dated-dest");
  // The dates cover both sides of a year's end and a leap day with two photos, so four files fall
  // into three folders: 2023/1231, 2024/0101 and 2024/0229.
  const char* dates[] = {"2023:12:31 23:59:59", "2024:01:01 00:00:00", "2024:02:29 12:30:00", "2024:02:29 18:00:00"};
  for (size_t i = 0; i < std::size(dates); ++i) MakePhoto(card / ("P" + std::to_string(i) + ".JPG"), dates[i]);
  // exiftool names the files before they exist: it names no file onto an existing one.
  const kelvo::test::RunResult named = RunProgram(
      "/usr/bin/exiftool", {"-d", "%Y/%m%d", "-testname<" + dest.string() + "/$DateTimeOriginal/%f.%e", card.string()});
  ASSERT_EQ(named.exit_code, 0) << named.err;
  FolderImport import(card, (dest / "{Y}" / "{M}{D}").wstring() + L"/");
  DiskDeviceTransfer& request = import.request();
  request.subfolderByPhotoDate = TRUE;
  ASSERT_EQ(import.Transfer(), kImportDone);
  EXPECT_STREQ(request.reportedFolder, L"") << "photos of several days report the destination root";

  std::set<fs::path> expected, copied;
  std::istringstream lines(named.out);
  for (std::string line; std::getline(lines, line);) {
    // The separator is seven characters long, from the quote closing the old name to the one
    // opening the new. For 'a' --> 'b/c' the arrow is at 2 and the line has 13 characters, so 3
    // characters from position 9 give b/c; the 8 also takes off the final quote. Lines without the
    // separator, such as a summary, are skipped.
    const size_t arrow = line.find("' --> '");
    if (arrow != std::string::npos) expected.insert(line.substr(arrow + 7, line.size() - arrow - 8));
  }
  for (const auto& entry : fs::recursive_directory_iterator(dest))
    if (entry.is_regular_file()) copied.insert(entry.path());
  // The count keeps the set comparison honest: two empty sets would be equal as well.
  EXPECT_EQ(copied.size(), std::size(dates));
  EXPECT_EQ(copied, expected);
  // No turning and no texts are switched on, so the copies must match the card byte for byte.
  for (const fs::path& path : copied)
    EXPECT_EQ(RunProgram("/usr/bin/cmp", {path.string(), (card / path.filename()).string()}).exit_code, 0);
}

TEST(ImportEngine, PhotosOfOneDayReportTheirDayFolder) {
  const fs::path card = kelvo::test::MakeTempDir("oneday-card"), dest = kelvo::test::MakeTempDir("oneday-dest");
  MakePhoto(card / "A.JPG", "2022:07:14 08:00:00");
  MakePhoto(card / "B.JPG", "2022:07:14 20:00:00");
  FolderImport import(card, dest.wstring() + L"/{Y}-{M}-{D}/");
  DiskDeviceTransfer& request = import.request();
  request.subfolderByPhotoDate = TRUE;
  ASSERT_EQ(import.Transfer(), kImportDone);
  // The trailing slash is part of the expected value: as paths, a name with it and one without it
  // compare as different.
  EXPECT_EQ(fs::path(request.reportedFolder), dest / "2022-07-14/");
  EXPECT_TRUE(fs::exists(dest / "2022-07-14" / "B.JPG"));
  // Nothing ticked: nothing to transfer.
  for (int i = 0; i < import.list.GetItemCount(); ++i) import.list.SetItemCheck(i, 0);
  // The first transfer went through without ticking anything, so listed items start out ticked;
  // clearing the ticks in the same list is enough to leave no work.
  EXPECT_EQ(import.Transfer(), kImportNothing);
}

// Decoding to PNM leaves the metadata out of the comparison but keeps width and height in the
// header, so a picture with swapped sides differs too.
std::string Pixels(const fs::path& jpeg) {
  const kelvo::test::RunResult decoded = RunProgram("/usr/bin/djpeg", {"-pnm", jpeg.string()});
  EXPECT_EQ(decoded.exit_code, 0) << decoded.err;
  return decoded.out;
}

// The options ask for the bare value and for numbers instead of descriptions, so an upright
// picture reads as 1. A tag that is not there gives empty text.
std::string ExifValue(const fs::path& file, const std::string& tag) {
  const kelvo::test::RunResult read = RunProgram("/usr/bin/exiftool", {"-s3", "-n", "-" + tag, file.string()});
  std::string value = read.out;
  while (!value.empty() && value.back() == '\n') value.pop_back();
  return value;
}

// Copies turned upright hold the pixels jpegtran's lossless rotation gives, with the orientation
// reset; author and copyright read back by exiftool; read-only copies stay read-only.
TEST(ImportEngine, UprightCopiesEqualJpegtransRotationAndCarryAuthorAndCopyright) {
  const fs::path card = kelvo::test::MakeTempDir("upright-card"), dest = kelvo::test::MakeTempDir("upright-dest");
  const fs::path peers = kelvo::test::MakeTempDir("upright-peers");
  struct Case {
    const char* name;
    int orientation;
    const char* rotation;  // jpegtran's turn of the stored picture; none: as stored
  } const cases[] = {{"R6.JPG", 6, "90"}, {"R3.JPG", 3, "180"}, {"R8.JPG", 8, "270"}, {"R1.JPG", 1, nullptr}};
  for (const Case& c : cases) {
    // Both sides are multiples of 16, so the picture has no partial blocks at its edges and
    // jpegtran's -perfect, which refuses such blocks, accepts every turn. The sides differ, so a
    // quarter turn shows as 48x64.
    MakePhoto(card / c.name, "2021:03:04 05:06:07", c.orientation, "64x48");
    const fs::path peer = peers / c.name;
    if (c.rotation) {
      ASSERT_EQ(RunProgram("/usr/bin/jpegtran",
                           {"-rotate", c.rotation, "-perfect", "-outfile", peer.string(), (card / c.name).string()})
                    .exit_code,
                0);
    } else {
      fs::copy_file(card / c.name, peer);
    }
  }
  FolderImport import(card, dest.wstring());
  DiskDeviceTransfer& request = import.request();
  request.rotate = TRUE;
  // All options are on together: the turn and both texts must be in the copy even though it ends
  // up without write permission.
  request.readOnly = TRUE;
  request.authorOn = TRUE;
  request.authorText = L"Jana Nováková";
  request.copyrightOn = TRUE;
  request.copyrightText = L"© 2021 Jana";
  ASSERT_EQ(import.Transfer(), kImportDone);
  for (const Case& c : cases) {
    const fs::path copy = dest / c.name;
    EXPECT_EQ(Pixels(copy), Pixels(peers / c.name)) << c.name;
    EXPECT_EQ(ExifValue(copy, "Orientation"), "1") << c.name;
    EXPECT_EQ(ExifValue(copy, "XMP-dc:Creator"), "Jana Nováková") << c.name;
    EXPECT_EQ(ExifValue(copy, "XMP-dc:Rights"), "© 2021 Jana") << c.name;
    EXPECT_EQ(fs::status(copy).permissions() & fs::perms::owner_write, fs::perms::none) << c.name;
  }
}

// Only the switched-on text is written: the camera's own author stays when only the copyright is on.
TEST(ImportEngine, ASwitchedOffAuthorLeavesTheCamerasAuthor) {
  const fs::path card = kelvo::test::MakeTempDir("author-card"), dest = kelvo::test::MakeTempDir("author-dest");
  MakePhoto(card / "A.JPG", "2021:03:04 05:06:07");
  ASSERT_EQ(RunProgram("/usr/bin/exiftool",
                       {"-q", "-overwrite_original", "-XMP-dc:Creator=Camera Owner", (card / "A.JPG").string()})
                .exit_code,
            0);
  FolderImport import(card, dest.wstring());
  DiskDeviceTransfer& request = import.request();
  // The text is filled in but authorOn is left at its default, so the text alone must not replace
  // the creator already in the photo.
  request.authorText = L"Not written";
  request.copyrightOn = TRUE;
  request.copyrightText = L"Kept";
  ASSERT_EQ(import.Transfer(), kImportDone);
  EXPECT_EQ(ExifValue(dest / "A.JPG", "XMP-dc:Creator"), "Camera Owner");
  EXPECT_EQ(ExifValue(dest / "A.JPG", "XMP-dc:Rights"), "Kept");
}

TEST(ImportEngine, ThePhotoFolderOfACardIsFoundBelowDcim) {
  const fs::path card = kelvo::test::MakeTempDir("find-card");
  fs::create_directories(card / "MISC");
  fs::create_directories(card / "DCIM" / "101CANON");
  kelvo::test::WriteFileBytes(card / "MISC" / "AUTPRINT.MRK", "x");
  MakePhoto(card / "DCIM" / "100CANON" / "IMG_0001.JPG", "");
  kelvo::test::WriteFileBytes(card / "DCIM" / "101CANON" / "CRW_0002.CRW", "x");
  fs::create_directories(card / "LINKED");
  fs::create_directory_symlink(card / "DCIM" / "100CANON", card / "LINKED" / "photos");
  wchar_t found[MAX_PATH] = {};
  // The rows vary one thing at a time: the mask picks the folder, and *.crw also matches the
  // upper-case CRW_0002.CRW; without recursion the card's root finds nothing, while the photo
  // folder itself is returned as its own result; MISC holds a file, but none that the masks
  // accept.
  struct Case {
    fs::path root;
    const wchar_t* masks;
    BOOL recursive;
    BOOL found;
    fs::path result;
  } const cases[] = {
      {card, kImportPhotoMasks, TRUE, TRUE, card / "DCIM" / "100CANON"},
      {card, L"*.crw", TRUE, TRUE, card / "DCIM" / "101CANON"},
      {card, kImportShortPhotoMasks, FALSE, FALSE, {}},
      {card / "DCIM" / "100CANON", kImportShortPhotoMasks, FALSE, TRUE, card / "DCIM" / "100CANON"},
      {card / "LINKED", kImportPhotoMasks, TRUE, FALSE, {}},  // a link is never entered
      {card / "MISC", kImportPhotoMasks, TRUE, FALSE, {}},
  };
  for (const Case& c : cases) {
    // Clearing the buffer keeps a path found for an earlier row from passing as this row's answer.
    found[0] = L'\0';
    EXPECT_EQ(FindPhotoFolder(found, c.root.wstring().c_str(), c.masks, c.recursive), c.found) << c.root;
    if (c.found) EXPECT_EQ(fs::path(found), c.result) << c.root;
  }
}

}  // namespace
