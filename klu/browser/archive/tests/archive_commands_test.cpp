// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's commands on the offline archive, on the headless host over a real archive (the
// options' archive folder, made by the folder model with its SQLite database) and real folders
// of ImageMagick photos standing in for media: finding the archive from an ordinary folder,
// scheduling its compaction, and removing a medium.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kba/archive.h"
#include "kba/registry.h"
#include "klu/browser/archive/medium_request_dialog.h"
#include "klu/browser/archive/restore_folder_dialog.h"
#include "klu/browser/archive/tests/archive_browser_test.h"
#include "klu/browser/browser_frame.h"
#include "klu/browser/tests/idle_module_host.h"
#include "klu/browser/frame/tests/photo_folder.h"
#include "klu/browser/plugins/item_paths.h"
#include "klu/browser/tests/browser_window_test.h"
#include "klu/controls/ext_check_list_box.h"
#include "klu/dialogs/search/search_archive_page.h"
#include "klu/dialogs/search/tests/sheet_page.h"
#include "klu/shell/shell_helpers.h"
#include "platform/com/malloc.h"
#include "platform/ui/afx/afxapp.h"
#include "platform/win/text.h"

namespace {

using archive_test::AnswerNextBox;
using archive_test::ArchiveCommandsTest;
using archive_test::Taken;
using archive_test::Wide;
namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;

constexpr UINT kRemoveMediumCommand = 10078;
constexpr UINT kCompactArchiveCommand = 10556;

TEST_F(ArchiveCommandsTest, AnOrdinaryFolderLeadsToTheOptionsArchiveWhoseCompactionIsScheduledOnlyOnYes) {
  if (RanInTheCopy()) return;
  const fs::path archiveFolder = root_ / "data" / "Archive";
  ASSERT_FALSE(fs::exists(archiveFolder));
  ShowPhotos();
  kp::ComPtr<IKdaArchive> archive;
  ASSERT_TRUE(browser_.GetArchiveObject(archive.Put()));
  // The archive folder was made (with its database) and the browser now shows the archive.
  EXPECT_TRUE(ShowsRoot(archive.Get()));
  wchar_t* database = nullptr;
  ASSERT_EQ(archive->GetDatabasePath(&database), S_OK);
  const fs::path databasePath = kp::WideToUtf8(Taken(database));
  EXPECT_TRUE(fs::is_regular_file(databasePath));
  EXPECT_EQ(databasePath.parent_path(), archiveFolder);

  const auto scheduled = [] {
    char* file = KbaLoadRegString("OfflineArchiveDefragment", "DefragmentFile", "", 0);
    const std::string text = file != nullptr ? file : "";
    delete[] file;
    return std::make_pair(KbaLoadRegBOOL("OfflineArchiveDefragment", "DefragmentEnable", 0, 0) != 0, text);
  };
  struct Case {
    int answer;
    bool enabled;
  };
  // No stores nothing; Yes stores the path, and stores it again when it is already scheduled.
  for (const Case& step : {Case{IDNO, false}, Case{IDYES, true}, Case{IDYES, true}}) {
    std::wstring asked;
    AnswerNextBox(step.answer, &asked);
    browser_.SendMessage(WM_COMMAND, kCompactArchiveCommand, 0);
    EXPECT_EQ(asked, LoadText(30930)) << step.answer;
    EXPECT_EQ(scheduled(), std::make_pair(step.enabled, step.enabled ? databasePath.string() : std::string()))
        << step.answer;
  }
}

TEST_F(ArchiveCommandsTest, TheShownMediumIsRemovedOnYesAfterTheBrowserLeavesIt) {
  if (RanInTheCopy()) return;
  const kp::ComPtr<IKdaArchive> archive = ArchiveWith({"Card", "Disc"});
  ASSERT_TRUE(archive);
  ASSERT_EQ(MediumCount(archive.Get()), 2);
  ASSERT_TRUE(browser_test::WaitUntil([&] { return browser_.Folder().GetCounts().items >= 2; }, true));

  // The archive's root is in no medium; two selected media are not one; one selected is.
  // The command is enabled exactly where a medium is found.
  SelectNamed({});
  EXPECT_EQ(browser_.FindShownMedium(nullptr), -1);
  EXPECT_FALSE(Enabled(kRemoveMediumCommand));
  SelectNamed({L"Card", L"Disc"});
  EXPECT_EQ(browser_.FindShownMedium(nullptr), -1);
  EXPECT_FALSE(Enabled(kRemoveMediumCommand));
  browser_.SendMessage(WM_COMMAND, kRemoveMediumCommand, 0);  // asks nothing, removes nothing
  EXPECT_EQ(MediumCount(archive.Get()), 2);
  SelectNamed({L"Card"});
  const int32_t card = browser_.FindShownMedium(nullptr);
  ASSERT_NE(card, -1);
  EXPECT_TRUE(Enabled(kRemoveMediumCommand));

  // Inside the medium, with nothing selected, the medium is the folder's own.
  const kp::ComPtr<IKluPath> cardFolder = ItemLocation(L"Card");
  ASSERT_TRUE(cardFolder);
  ASSERT_TRUE(browser_.Folder().OpenPath(0, cardFolder.Get(), nullptr));
  ASSERT_TRUE(browser_test::WaitUntil([&] { return browser_.Folder().GetCounts().items == 2; }, true));
  ASSERT_FALSE(ShowsRoot(archive.Get()));
  EXPECT_EQ(browser_.FindShownMedium(nullptr), card);

  std::wstring asked;
  AnswerNextBox(IDNO, &asked);
  browser_.SendMessage(WM_COMMAND, kRemoveMediumCommand, 0);
  EXPECT_EQ(asked, LoadTextFilled(30087, {L"Card"}));
  EXPECT_EQ(MediumCount(archive.Get()), 2);
  EXPECT_FALSE(ShowsRoot(archive.Get()));

  AnswerNextBox(IDYES, nullptr);
  browser_.SendMessage(WM_COMMAND, kRemoveMediumCommand, 0);
  ASSERT_EQ(MediumCount(archive.Get()), 1);
  int32_t left = -1;
  ASSERT_EQ(archive->GetMediumIds(&left, 1), S_OK);
  wchar_t* name = nullptr;
  ASSERT_EQ(archive->GetMediumName(left, &name), S_OK);
  EXPECT_EQ(Taken(name), L"Disc");
  EXPECT_TRUE(ShowsRoot(archive.Get()));
  // The medium's own files stay.
  EXPECT_TRUE(fs::exists(root_ / "media" / "Card" / "p1.jpg"));
}

// While another program holds the archive's database for writing, the medium cannot be removed:
// the user is told so, and the medium stays in the archive.
TEST_F(ArchiveCommandsTest, AMediumTheArchiveCouldNotRemoveIsReportedAndStays) {
  if (RanInTheCopy()) return;
  const kp::ComPtr<IKdaArchive> archive = ArchiveWith({"Card", "Disc"});
  ASSERT_TRUE(archive);
  ASSERT_TRUE(browser_test::WaitUntil([&] { return browser_.Folder().GetCounts().items >= 2; }, true));
  SelectNamed({L"Card"});
  ASSERT_NE(browser_.FindShownMedium(nullptr), -1);
  wchar_t* database = nullptr;
  ASSERT_EQ(archive->GetDatabasePath(&database), S_OK);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(kp::WideToUtf8(Taken(database)).c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

  AnswerNextBox(IDYES, nullptr);
  std::wstring reported;
  std::function<void()> answerReport = [&] {
    const HWND box = GetActiveWindow();
    wchar_t text[1024] = {};
    if (box == nullptr || box == main_ || GetDlgItemTextW(box, 0xFFFF, text, 1024) == 0) {
      null_host::WhenIdle(answerReport);
      return;
    }
    reported = text;
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  };
  null_host::WhenIdle(answerReport);
  browser_.SendMessage(WM_COMMAND, kRemoveMediumCommand, 0);
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_EQ(reported, LoadTextFilled(47500, {L"Card"}));
  EXPECT_EQ(MediumCount(archive.Get()), 2);
}

TEST_F(ArchiveCommandsTest, ArchivedPhotosAreCollectedAsCopiesInTheRestoreFolderAndPlainFilesAsTheyAre) {
  if (RanInTheCopy()) return;
  const kp::ComPtr<IKdaArchive> archive = ArchiveWith({"Card"});
  ASSERT_TRUE(archive);
  kp::ComPtr<IKluPath> cardFolder;
  ASSERT_TRUE(browser_test::WaitUntil([&] { cardFolder = ItemLocation(L"Card"); return cardFolder.Get() != nullptr; }, true));
  ASSERT_TRUE(browser_.Folder().OpenPath(0, cardFolder.Get(), nullptr));
  ASSERT_TRUE(browser_test::WaitUntil([&] { return browser_.Folder().GetCounts().items == 2; }, true));

  ItemPathCriteria images;
  images.images = true;
  std::vector<std::wstring> paths;
  // Without the materialise step archived photos have no file to hand over.
  browser_.CollectItemPaths(paths, false, images);
  EXPECT_TRUE(paths.empty());

  const fs::path restore = root_ / "restored";
  null_host::WhenIdle([&] {
    const HWND dialog = GetActiveWindow();
    SetDlgItemTextW(dialog, CMediumMaterializeDialog::kFolderId, Wide(restore).c_str());
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  });
  EXPECT_EQ(browser_.CollectItemPaths(paths, true, images), 0u);
  EXPECT_EQ(paths, (std::vector<std::wstring>{Wide(restore / "p1.jpg"), Wide(restore / "p2.jpg")}));
  EXPECT_TRUE(fs::exists(restore / "p1.jpg"));
  EXPECT_FALSE(ShowsRoot(archive.Get()));

  // Plain files are collected where they are, without asking for a restore folder.
  ShowPhotos();
  bool asked = false;
  null_host::WhenIdle([&] {
    const HWND dialog = GetActiveWindow();
    if (GetDlgItem(dialog, CMediumMaterializeDialog::kFolderId) == nullptr) return;
    asked = true;
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  });
  paths.clear();
  browser_.CollectItemPaths(paths, true, images);
  EXPECT_FALSE(asked);
  EXPECT_EQ(paths, (std::vector<std::wstring>{Wide(root_ / "photos" / "a.jpg"), Wide(root_ / "photos" / "b.jpg")}));
}

// A medium that is away, wanted through the coordinator's notification object: the request
// names it over the main window once, and a cancel leaves it away, so the item cannot open.
TEST_F(ArchiveCommandsTest, AnAwayMediumIsAskedForOnceOverTheMainWindowAndACancelLeavesItAway) {
  if (RanInTheCopy()) return;
  ShowPhotos();
  kp::ComPtr<IKdaArchive> archive;
  ASSERT_TRUE(browser_.GetArchiveObject(archive.Put()));
  // The card is taken out: its volume's serial number is no longer any mounted volume's, which
  // the archive reads again when the next medium is added.
  AddMedium(archive.Get(), "Card");
  wchar_t* database = nullptr;
  ASSERT_EQ(archive->GetDatabasePath(&database), S_OK);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(kp::WideToUtf8(Taken(database)).c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other,
                         "UPDATE Mediums SET MED_VolumeSerialNumber = MED_VolumeSerialNumber + 1 "
                         "WHERE MED_DisplayName = 'Card'",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(other);
  AddMedium(archive.Get(), "Disc");
  kp::ComPtr<IKdaItem> card;
  ASSERT_TRUE(browser_test::WaitUntil([&] { return browser_.Folder().GetCounts().items >= 2; }, true));
  SelectNamed({L"Card"});
  const std::vector<KDAITEM> selected = browser_.Folder().GetItemArray(KDA_LIST_SELECTION);
  ASSERT_EQ(selected.size(), 1u);
  ASSERT_EQ(browser_.Folder().GetFolder()->GetItem(selected.front(), card.Put(), 0), S_OK);

  CWinApp app;
  CWnd mainWindow;
  mainWindow.Attach(main_);
  app.m_pMainWnd = &mainWindow;
  coordinator_.AttachMediaContext(context_);
  // Each request asked is counted and cancelled; a second one would be counted too.
  struct Asked {
    int times = 0;
    std::wstring name;
    HWND owner = nullptr;
  };
  const auto asked = std::make_shared<Asked>();
  const auto answer = [asked] {
    const HWND dialog = GetActiveWindow();
    if (GetDlgItem(dialog, CMediumRequestDialog::kNameId) == nullptr) return;
    ++asked->times;
    wchar_t name[256] = {};
    GetDlgItemTextW(dialog, CMediumRequestDialog::kNameId, name, 256);
    asked->name = name;
    asked->owner = GetWindow(dialog, GW_OWNER);
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  };
  null_host::WhenIdle(answer);
  null_host::WhenIdle(answer);
  EXPECT_EQ(card->CheckValid(reinterpret_cast<uintptr_t>(coordinator_.GetMediaNotify())), KDA_E_ARCHIVE_MEDIUM_ABSENT);
  EXPECT_EQ(asked->times, 1);
  EXPECT_EQ(asked->name, L"Card");
  EXPECT_EQ(asked->owner, main_);

  // Without a main window nothing is asked, and the item stays away.
  app.m_pMainWnd = nullptr;
  EXPECT_EQ(card->CheckValid(reinterpret_cast<uintptr_t>(coordinator_.GetMediaNotify())), KDA_E_ARCHIVE_MEDIUM_ABSENT);
  EXPECT_EQ(asked->times, 1);
  coordinator_.DetachMediaContext();
  mainWindow.Detach();
}

// The Manager's tabs as the search sees them: one other browser beside the test's.
class OtherBrowserHost : public IdleModuleHost {
 public:
  explicit OtherBrowserHost(CKluBrowser& other) : other_(other) {}
  CKluBrowser* GetOrCreateBrowser() override { return &other_; }

 private:
  CKluBrowser& other_;
};

TEST_F(ArchiveCommandsTest, TheArchivesSearchShowsThePhotosOfTheCheckedMediaInTheOtherBrowser) {
  if (RanInTheCopy()) return;
  const kp::ComPtr<IKdaArchive> archive = ArchiveWith({"Card", "Disc"});
  ASSERT_TRUE(archive);
  CKluBrowser other;
  ASSERT_TRUE(other.CreateIn(CWnd::FromHandle(main_), 2));
  OtherBrowserHost host(other);
  SetBrowserModuleHost(&host);
  const auto search = [&](bool leaveDiscOut) {
    null_host::WhenIdle([leaveDiscOut] {
      const HWND sheet = GetActiveWindow();
      const HWND page = SheetPageWith(sheet, CSearchFileArchivePage::kMediaId);
      if (leaveDiscOut) {
        const HWND list = GetDlgItem(page, CSearchFileArchivePage::kMediaId);
        RECT item{};
        SendMessageW(list, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&item));  // "Disc"
        SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(item.left + 4, (item.top + item.bottom) / 2));
      }
      SetDlgItemTextW(page, CSearchFileArchivePage::kPatternId, L"p1*");
      SendDlgItemMessageW(sheet, IDOK, BM_CLICK, 0, 0);
    });
    browser_.SendMessage(WM_COMMAND, CKluBrowser::kSearchDialogCommand, 0);
  };
  // Every medium: the "p1.jpg" of each; then, over the query already shown, without "Disc":
  // Card's alone. The browser that asked stays in the archive.
  for (const auto& [leaveDiscOut, found] : {std::pair{false, 2}, std::pair{true, 1}}) {
    search(leaveDiscOut);
    EXPECT_TRUE(browser_test::WaitUntil([&, wanted = found] { return other.Folder().GetCounts().items == wanted; }, true))
        << "found " << other.Folder().GetCounts().items << " leaving Disc out " << leaveDiscOut;
    EXPECT_TRUE(ShowsRoot(archive.Get()));
  }
  SetBrowserModuleHost(nullptr);
  other.DestroyWindow();
}

}  // namespace
