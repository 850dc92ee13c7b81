// SPDX-License-Identifier: GPL-3.0-or-later
// The add-medium wizard and the browser's command that starts it, over a real archive: a folder
// of ImageMagick photos stands for the medium (the home folder, which the drive list offers as a
// volume), the wizard's pages are worked as a user would, and what the archive holds afterwards
// is read back from its database with sqlite3 and checked against identify.
#include <gtest/gtest.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "kba/registry.h"
#include "klu/browser/archive/add_medium_progress.h"
#include "klu/browser/archive/add_medium_sheet.h"
#include "klu/browser/archive/tests/archive_browser_test.h"
#include "platform/ui/keys.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/user.h"
#include "tests/support/sqlite_cli.h"

namespace {

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;
using archive_test::Taken;
using kelvo::test::RunProgram;
using kelvo::test::SqliteCli;

// Drives the add-medium wizard through its real pages and compares the result with the archive's
// database. The fixture builds a small card folder and makes it the home folder, so that the drive
// list offers it. Each wizard test queues its steps first and then enters the modal loop, where a
// step reads or sets controls and presses the button that leads to the next step; the findings go
// into local variables that are checked after the loop. The last test calls the progress window's
// callback directly, without a wizard.
constexpr UINT kAddMediumCommand = 10066;

// The steps run inside a modal loop, so a test must give every page and message box its step, in
// the order they appear.
class AddMediumWizardTest : public archive_test::ArchiveCommandsTest {
 protected:
  void SetUp() override {
    ArchiveCommandsTest::SetUp();
    // `TearDown` makes the same check, so HOME is put back only where it was changed here.
    if (RanInTheCopy()) return;
    // The card: photos in two folders, a text file, and a folder without files.
    card_ = root_ / "card";
    for (const char* folder : {"DCIM", "misc", "empty"}) fs::create_directories(card_ / folder);
    browser_test::MakePhoto(card_ / "DCIM" / "a.jpg", "64x48");
    browser_test::MakePhoto(card_ / "DCIM" / "b.jpg", "48x64");
    // The PNG, the text file and the empty folder give the filters something to leave out: four
    // files and four folders with the card itself, but only two JPEG files.
    browser_test::MakePhoto(card_ / "misc" / "c.png", "40x30");
    kelvo::test::WriteFileBytes(card_ / "DCIM" / "notes.txt", "notes");
    const char* home = std::getenv("HOME");
    home_ = home != nullptr ? home : "";
    // Must happen before a sheet is made, because its drive list finds the card through the home
    // folder.
    setenv("HOME", card_.c_str(), 1);
  }
  void TearDown() override {
    if (!RanInTheCopy()) setenv("HOME", home_.c_str(), 1);
    ArchiveCommandsTest::TearDown();
  }

  std::string Database(IKdaArchive* archive) {
    wchar_t* database = nullptr;
    archive->GetDatabasePath(&database);
    return kp::WideToUtf8(Taken(database));
  }
  // Posted, so that the step ends and a message box the press opens runs the next step.
  static void Press(CAddMediumSheet& sheet, WPARAM button) { sheet.PostMessage(PSM_PRESSBUTTON, button, 0); }
  // A step that keeps the open message box's text and answers it with the button.
  static std::function<void()> Answer(int button, std::wstring* asked) {
    // `asked` is kept as a pointer, so the string must live until the step has run. Null means the
    // text is not wanted.
    return [button, asked] {
      const HWND box = GetActiveWindow();
      wchar_t text[1024] = {};
      GetDlgItemTextW(box, 0xFFFF, text, 1024);
      if (asked != nullptr) *asked = text;
      PostMessageW(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
    };
  }
  // Selects the drive list's entry of the card; false when the list has none.
  bool ChooseCard(CAddMediumSheet& sheet) {
    // Tries the entries one after another by selecting them, since the path can only be asked of
    // the current choice. On success the matching entry stays selected.
    CDriveComboBox& drives = sheet.m_pathPage.Drives();
    for (int entry = 0; entry < drives.combo.GetCount(); ++entry) {
      drives.SetCurSel(entry);
      // A path with a trailing separator is not equal to one without it, so both spellings of the
      // card are compared.
      if (fs::path(sheet.m_pathPage.ChosenDrive()) == card_ || fs::path(sheet.m_pathPage.ChosenDrive()) == card_ / "")
        return true;
    }
    return false;
  }
  static std::wstring Text(CWnd& page, int id) {
    CString text;
    page.GetDlgItemText(id, text);
    return static_cast<const wchar_t*>(text);
  }
  // Runs the sheet modally with the steps queued for its loop; its result.
  static INT_PTR Run(CAddMediumSheet& sheet, const std::vector<std::function<void()>>& steps) {
    // Queued before `DoModal`, which returns only after the wizard has closed.
    for (const std::function<void()>& step : steps) null_host::WhenIdle(step);
    return sheet.DoModal();
  }

  fs::path card_;
  std::string home_;
};

TEST_F(AddMediumWizardTest, TheCommandInAnOrdinaryFolderRunsTheWizardOverTheOptionsArchive) {
  if (RanInTheCopy()) return;
  ShowPhotos();
  EXPECT_TRUE(Enabled(kAddMediumCommand));
  std::wstring caption;
  bool showedArchive = false;
  kp::ComPtr<IKdaArchive> archive;
  // Queued before the command is sent, because `SendMessage` does not return while the wizard is
  // open.
  null_host::WhenIdle([&] {
    const HWND sheet = GetActiveWindow();
    wchar_t text[256] = {};
    GetWindowTextW(sheet, text, 256);
    caption = text;
    // Looked at while the wizard is still open; the reference taken here also serves the count
    // after the cancel.
    showedArchive = browser_.GetArchiveObject(archive.Put()) && ShowsRoot(archive.Get());
    SendMessageW(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
  });
  browser_.SendMessage(WM_COMMAND, kAddMediumCommand, 0);
  EXPECT_EQ(caption, LoadText(30013));
  EXPECT_TRUE(showedArchive);
  // A cancelled wizard adds nothing.
  ASSERT_TRUE(archive);
  EXPECT_EQ(MediumCount(archive.Get()), 0);
}

TEST_F(AddMediumWizardTest, TheChosenFormatsAndFoldersOfTheCardGoIntoTheArchiveWithTheirPreviews) {
  if (RanInTheCopy()) return;
  ShowPhotos();
  kp::ComPtr<IKdaArchive> archive;
  ASSERT_TRUE(browser_.GetArchiveObject(archive.Put()));
  // Previews at the preset 320 x 200, stored in the database.
  KbaSaveRegBOOL("Dialogs\\AddMedium\\Preview", "generate", TRUE, 0);
  KbaSaveRegInt("Dialogs\\AddMedium\\Preview", "width", 320, 0);
  KbaSaveRegInt("Dialogs\\AddMedium\\Preview", "height", 200, 0);
  KbaSaveRegBOOL("Dialogs\\AddMedium", "ExternalPreviews", FALSE, 0);

  CAddMediumSheet sheet(30013, archive.Get(), &browser_, 0);
  std::wstring noDrive, added, fileCounts, folderCounts, serial;
  // -1 means that the step never ran; 0 is the path page.
  int stayedOn = -1;
  bool cardListed = false;
  const INT_PTR result = Run(sheet, {
      // The list's heading is no drive: the page says so and stays.
      [&] {
        sheet.m_pathPage.Drives().SetCurSel(0);
        Press(sheet, PSBTN_NEXT);
      },
      Answer(IDOK, &noDrive),
      [&] {
        stayedOn = sheet.GetActiveIndex();
        cardListed = ChooseCard(sheet);
        // If the card is not in the list the wizard is cancelled, so that the loop ends and the
        // assertion below can report it.
        Press(sheet, cardListed ? PSBTN_NEXT : PSBTN_CANCEL);
      },
      // Only JPEG files are taken.
      [&] {
        CAddMediumFilterPage& page = sheet.m_filterPage;
        // `CheckDlgButton` sends no click and leaves other buttons alone, so both choices are set
        // by hand.
        page.CheckDlgButton(CAddMediumFilterPage::kEveryFileId, BST_UNCHECKED);
        page.CheckDlgButton(CAddMediumFilterPage::kCheckedFormatsId, BST_CHECKED);
        CFormatsListBox& formats = page.Formats();
        for (int item = 0; item < formats.GetCount(); ++item) {
          const auto* entry = static_cast<const SFormatEntry*>(formats.GetItemDataPtr(item));
          // Each entry is set explicitly, so checks left from stored settings don't matter. An
          // entry without data is unchecked.
          formats.SetCheck(item, entry != nullptr && entry->text == L"JPG" ? 1 : 0);
        }
        Press(sheet, PSBTN_NEXT);
      },
      [&] {
        fileCounts = Text(sheet.m_foldersPage, CAddMediumFoldersPage::kFileCountId);
        folderCounts = Text(sheet.m_foldersPage, CAddMediumFoldersPage::kFolderCountId);
        Press(sheet, PSBTN_NEXT);
      },
      [&] { Press(sheet, PSBTN_NEXT); },
      [&] { Press(sheet, PSBTN_NEXT); },
      [&] {
        serial = Text(sheet.m_namePage, CAddMediumNamePage::kSerialId);
        sheet.m_namePage.CheckDlgButton(CAddMediumNamePage::kEjectId, BST_UNCHECKED);
        sheet.m_namePage.SetDlgItemText(CAddMediumNamePage::kNameId, L"Holiday card");
        Press(sheet, PSBTN_FINISH);
      },
      Answer(IDOK, &added)});

  EXPECT_EQ(noDrive, LoadText(30022));
  EXPECT_EQ(stayedOn, 0);
  ASSERT_TRUE(cardListed);
  // The total is already filtered: the card holds four files, yet the page shows 2 of 2.
  EXPECT_EQ(fileCounts, L"2 / 2");
  EXPECT_EQ(result, ID_WIZFINISH);
  EXPECT_EQ(added, LoadText(30021));
  // Four digits, a hyphen and four digits make nine characters.
  EXPECT_EQ(serial.size(), 9u);
  EXPECT_EQ(serial[4], L'-');

  const std::string database = Database(archive.Get());
  // sqlite3 puts a bar between the columns. The path is stored with a trailing slash.
  EXPECT_EQ(SqliteCli(database, "SELECT MED_DisplayName, MED_Path FROM Mediums"),
            "Holiday card|" + card_.string() + "/");
  // The inner query sorts the names, so that the joined list has a fixed order.
  EXPECT_EQ(SqliteCli(database, "SELECT group_concat(IMG_FileName, ',') FROM (SELECT IMG_FileName FROM Images "
                                "ORDER BY IMG_FileName)"),
            "a.jpg,b.jpg");
  // The first identify format ends in a comma and the second does not, so their joined output has
  // the form of the database list: "64x48,48x64".
  EXPECT_EQ(SqliteCli(database, "SELECT group_concat(IMG_ImageWidth || 'x' || IMG_ImageHeight, ',') FROM (SELECT "
                                "IMG_ImageWidth, IMG_ImageHeight FROM Images ORDER BY IMG_FileName)"),
            RunProgram("/usr/bin/identify", {"-format", "%wx%h,", (card_ / "DCIM/a.jpg").string()}).out +
                RunProgram("/usr/bin/identify", {"-format", "%wx%h", (card_ / "DCIM/b.jpg").string()}).out);
  // Both photos must have a thumbnail as well as a large preview.
  EXPECT_EQ(SqliteCli(database, "SELECT count(*) FROM Images WHERE IMG_ImagePreviewID>0 AND IMG_ImageLargePreviewID>0"),
            "2");
  EXPECT_EQ(MediumCount(archive.Get()), 1);
  // The card, DCIM, misc and empty; only the first two hold JPEG files.
  EXPECT_EQ(folderCounts, L"2 / 4");
  // Rows with an empty name are left out. Neither "misc" nor "empty" may appear, since they hold
  // no JPEG file.
  EXPECT_EQ(SqliteCli(database, "SELECT group_concat(PTH_PathName, ',') FROM Paths WHERE PTH_PathName<>''"), "DCIM");
}

TEST_F(AddMediumWizardTest, AMediumAlreadyArchivedIsAskedAboutAndEveryFileCountsWithoutAFilter) {
  if (RanInTheCopy()) return;
  ShowPhotos();
  kp::ComPtr<IKdaArchive> archive;
  ASSERT_TRUE(browser_.GetArchiveObject(archive.Put()));
  tagKdaArchiveMediumInfo* info = nullptr;
  // The card is archived through the interface, without the wizard, so that the wizard meets a
  // medium the archive already knows.
  ASSERT_EQ(archive->CreateMediumInfo(card_.wstring().c_str(), TRUE, &info), S_OK);
  tagKdaArchiveAddMedium request;
  request.displayName = L"First time";
  request.info = info;
  ASSERT_EQ(archive->AddMedium(&request), S_OK);
  // The record is still needed by `AddMedium` through the request, so it is freed only afterwards.
  archive->FreeMediumInfo(info);

  CAddMediumSheet sheet(30013, archive.Get(), &browser_, 0);
  std::wstring asked, askedAgain, fileCounts;
  int afterNo = -1, afterYes = -1;
  bool cardListed = false;
  Run(sheet, {[&] {
                cardListed = ChooseCard(sheet);
                Press(sheet, PSBTN_NEXT);
              },
              Answer(IDNO, &asked),
              [&] {
                // After No the path page, 0, is still active, and pressing Next again brings the
                // same question.
                afterNo = sheet.GetActiveIndex();
                Press(sheet, PSBTN_NEXT);
              },
              Answer(IDYES, &askedAgain),
              [&] {
                // Yes lets the wizard go on to the filter page, 1.
                afterYes = sheet.GetActiveIndex();
                sheet.m_filterPage.CheckDlgButton(CAddMediumFilterPage::kCheckedFormatsId, BST_UNCHECKED);
                sheet.m_filterPage.CheckDlgButton(CAddMediumFilterPage::kEveryFileId, BST_CHECKED);
                Press(sheet, PSBTN_NEXT);
              },
              [&] {
                fileCounts = Text(sheet.m_foldersPage, CAddMediumFoldersPage::kFileCountId);
                Press(sheet, PSBTN_CANCEL);
              }});
  ASSERT_TRUE(cardListed);
  EXPECT_EQ(asked, LoadText(30014));
  EXPECT_EQ(askedAgain, LoadText(30014));
  EXPECT_EQ(afterNo, 0);
  EXPECT_EQ(afterYes, 1);
  // The two photos, the PNG and the text file.
  EXPECT_EQ(fileCounts, L"4 / 4");
  // The choice was stored on leaving the filter page and outlives the later cancel; 0 stands for
  // every file.
  EXPECT_EQ(KbaLoadRegInt("Dialogs\\AddMedium\\Filter", "DisplayFiles", -1, -1, 1, 0), 0);
  // Still only the medium added at the start: the cancelled wizard adds none.
  EXPECT_EQ(MediumCount(archive.Get()), 1);
}

TEST_F(AddMediumWizardTest, StoredSizesChooseTheirPresetAndStoredPreviewValuesAreHeldToTheirRanges) {
  if (RanInTheCopy()) return;
  ShowPhotos();
  kp::ComPtr<IKdaArchive> archive;
  ASSERT_TRUE(browser_.GetArchiveObject(archive.Put()));
  // One stored size and quality, with the list entry and the settings the page must then show.
  struct Case {
    int firstPage;
    const char* key;
    int width, height, quality;
    int entry;
    tagKdaArchivePreviewSpec shown;
  };
  // The third case is held at both ends: width 2000 becomes 1024, height 100 becomes 200 and
  // quality 90 becomes 75. As 1024 x 200 is no preset, entry 4, the custom one, is chosen. In the
  // second case 160 x 100 fits no thumbnail preset either and gives entry 5.
  const Case cases[] = {
      {3, "Dialogs\\AddMedium\\Thumbnail", 160, 120, 90, 2, {160, 120, 90, 90}},
      {3, "Dialogs\\AddMedium\\Thumbnail", 160, 100, 90, 5, {160, 100, 90, 90}},
      // Previews: the width and height to 200..1024, the quality to 1..75.
      {4, "Dialogs\\AddMedium\\Preview", 2000, 100, 90, 4, {1024, 200, 90, 75}},
      {4, "Dialogs\\AddMedium\\Preview", 800, 600, 60, 2, {800, 600, 90, 60}},
  };
  for (const Case& step : cases) {
    KbaSaveRegInt(step.key, "width", step.width, 0);
    KbaSaveRegInt(step.key, "height", step.height, 0);
    KbaSaveRegInt(step.key, "quality", step.quality, 0);
    // A new sheet for each case, made after the values are stored. It opens directly on the page
    // under test: counted from 0, page 3 holds the thumbnails and page 4 the previews.
    CAddMediumSheet sheet(30013, archive.Get(), &browser_, static_cast<UINT>(step.firstPage));
    // The two pages have different types, so both are cast to their common base for the
    // conditional expression.
    CAddMediumImagePage& page = step.firstPage == 3 ? static_cast<CAddMediumImagePage&>(sheet.m_thumbnailPage)
                                                    : static_cast<CAddMediumImagePage&>(sheet.m_previewPage);
    const int sizesId = step.firstPage == 3 ? 20054 : 20040;
    int entry = -1;
    tagKdaArchivePreviewSpec shown{};
    Run(sheet, {[&] {
      // Read within the step, because the page's controls exist only while the sheet runs.
      entry = static_cast<int>(SendDlgItemMessageW(page.GetSafeHwnd(), sizesId, CB_GETCURSEL, 0, 0));
      shown = page.Settings();
      Press(sheet, PSBTN_CANCEL);
    }});
    EXPECT_EQ(entry, step.entry) << step.key << " " << step.width << " x " << step.height;
    // Compared as vectors, so that a failure prints all four numbers.
    EXPECT_EQ(std::vector<int>({shown.maxWidth, shown.maxHeight, shown.format, shown.quality}),
              std::vector<int>({step.shown.maxWidth, step.shown.maxHeight, step.shown.format, step.shown.quality}))
        << step.key << " " << step.width << " x " << step.height;
  }
}

// A folder standing for a medium is known by its file system: the card's place taken by a link
// into a folder of another file system is another medium in the drive.
TEST_F(AddMediumWizardTest, AnotherMediumInTheDriveAtFinishIsAskedAboutAndMayBeGivenUp) {
  if (RanInTheCopy()) return;
  const fs::path other = "/dev/shm";
  struct statfs shared {}, own {};
  // Without a second file system with its own id the swap would not look like another medium, so
  // the test is skipped.
  if (statfs(other.c_str(), &shared) != 0 || statfs(root_.c_str(), &own) != 0 ||
      std::memcmp(&shared.f_fsid, &own.f_fsid, sizeof own.f_fsid) == 0) {
    GTEST_SKIP() << other << " is no file system of its own beside " << root_;
  }
  // The process id keeps runs that overlap from sharing the folder.
  const fs::path elsewhere = other / ("kelvo-other-medium-" + std::to_string(getpid()));
  fs::create_directories(elsewhere);
  ShowPhotos();
  kp::ComPtr<IKdaArchive> archive;
  ASSERT_TRUE(browser_.GetArchiveObject(archive.Put()));
  const fs::path away = root_ / "card.away";
  // The path of the card stays the same, but now leads to the other file system. The real card
  // waits beside it under another name.
  const auto swapIn = [&] {
    fs::rename(card_, away);
    fs::create_directory_symlink(elsewhere, card_);
  };
  const auto bringBack = [&] {
    // Removes only the link, not the folder behind it, and so frees the name for the card.
    fs::remove(card_);
    fs::rename(away, card_);
  };
  CAddMediumSheet sheet(30013, archive.Get(), &browser_, 0);
  std::wstring other1, other2, added;
  int stayedOn = -1;
  bool cardListed = false;
  std::vector<std::function<void()>> steps = {[&] {
    cardListed = ChooseCard(sheet);
    Press(sheet, PSBTN_NEXT);
  }};
  // Four presses, for the pages 1 to 4; with the first step's Next from page 0 they lead to the
  // name page, 5.
  for (int page = 1; page < 5; ++page) steps.push_back([&] { Press(sheet, PSBTN_NEXT); });
  steps.insert(steps.end(), {
      [&] {
        sheet.m_namePage.CheckDlgButton(CAddMediumNamePage::kEjectId, BST_UNCHECKED);
        sheet.m_namePage.SetDlgItemText(CAddMediumNamePage::kNameId, L"Card");
        // Swapped after the path page has read the card and just before Finish, so the difference
        // can only show there.
        swapIn();
        Press(sheet, PSBTN_FINISH);
      },
      // Given up: the wizard stays on the name page, nothing added.
      Answer(IDCANCEL, &other1),
      [&] {
        stayedOn = sheet.GetActiveIndex();
        // The link is still in place, so this second Finish raises the same question again.
        Press(sheet, PSBTN_FINISH);
      },
      // The card brought back while the message shows: the next try adds it.
      [&] {
        bringBack();
        // The box is already open in this step, so the answer is run at once instead of being
        // queued. The card is back before the OK is handled.
        Answer(IDOK, &other2)();
      },
      Answer(IDOK, &added)});
  const INT_PTR result = Run(sheet, steps);
  // Puts the card back if the steps ended early. This and the removal of the folder come before
  // the assertion, which would leave the test on failure.
  if (fs::is_symlink(card_)) bringBack();
  fs::remove_all(elsewhere);
  ASSERT_TRUE(cardListed);
  EXPECT_EQ(other1, LoadText(30024));
  // 5 is the name page: giving up does not close the wizard.
  EXPECT_EQ(stayedOn, 5);
  EXPECT_EQ(other2, LoadText(30024));
  EXPECT_EQ(added, LoadText(30021));
  EXPECT_EQ(result, ID_WIZFINISH);
  EXPECT_EQ(MediumCount(archive.Get()), 1);
}

TEST_F(AddMediumWizardTest, TheReadingsProgressShowsCountAndTimesAndStopsTheReadingOnCancelOrEscape) {
  if (RanInTheCopy()) return;
  struct Case {
    const char* how;
    std::function<void(CAddMediumProgressDialog&)> stop;
  };
  // Cancel is sent and handled at once. Escape is posted and waits in the queue, so it takes
  // effect only if the next callback dispatches messages.
  const Case cases[] = {
      {"Cancel", [](CAddMediumProgressDialog& dialog) { dialog.SendMessage(WM_COMMAND, IDCANCEL, 0); }},
      {"Escape", [](CAddMediumProgressDialog& dialog) { dialog.PostMessage(WM_KEYDOWN, VK_ESCAPE, 0); }},
  };
  for (const Case& step : cases) {
    // A new dialog for each case, since a stopped one keeps refusing.
    CAddMediumProgressDialog dialog(&browser_);
    tagKdaArchiveProgress progress{};
    // The callback is static and finds its dialog through this address.
    progress.user = reinterpret_cast<uint64_t>(&dialog);
    progress.fileTotal = 3;
    progress.filesDone = 1;
    progress.fileName = L"a.jpg";
    // 3661.4 s are 1 h, 1 min and 1 s once rounded; 59.6 s round up to 60 and must carry into the
    // minutes, giving 00:01:00 and not 00:00:60.
    progress.elapsedSeconds = 3661.4f;
    progress.secondsRemaining = 59.6f;
    // The first call makes the window; the reading goes on.
    EXPECT_FALSE(CAddMediumProgressDialog::Callback(&progress)) << step.how;
    // Asserted, because the texts below are read from this window.
    ASSERT_NE(dialog.GetSafeHwnd(), nullptr) << step.how;
    EXPECT_EQ(Text(dialog, CAddMediumProgressDialog::kCountId), L"1 / 3");
    EXPECT_EQ(Text(dialog, CAddMediumProgressDialog::kFileNameId), L"a.jpg");
    EXPECT_EQ(Text(dialog, CAddMediumProgressDialog::kElapsedId), L"01:01:01");
    EXPECT_EQ(Text(dialog, CAddMediumProgressDialog::kRemainingId), L"00:01:00");
    step.stop(dialog);
    progress.filesDone = 2;
    // TRUE tells the reading to stop. The same call takes the window away.
    EXPECT_TRUE(CAddMediumProgressDialog::Callback(&progress)) << step.how;
    EXPECT_EQ(dialog.GetSafeHwnd(), nullptr) << step.how;
    EXPECT_TRUE(CAddMediumProgressDialog::Callback(&progress)) << step.how << ": every later call stops too";
  }
}

}  // namespace
