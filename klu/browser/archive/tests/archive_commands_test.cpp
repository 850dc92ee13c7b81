// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's commands on the offline archive, on the headless host over a real archive (the
// options' archive folder, made by the folder model with its SQLite database) and real folders
// of ImageMagick photos standing in for media: finding the archive from an ordinary folder,
// scheduling its compaction, and removing a medium.
//
// The folder model makes an archive folder only with the archive icon beside the program, so
// each test runs itself again in a copy of this program inside a scratch program folder that
// holds one (made once for the suite), and passes or fails as that run does.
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
#include "klu/browser/browser_frame.h"
#include "klu/browser/browser_module_host.h"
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

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;

// Set in the copy of the program that runs the archive tests.
constexpr char kInProgramFolder[] = "KELVO_ARCHIVE_ICON_BESIDE";

constexpr UINT kRemoveMediumCommand = 10078;
constexpr UINT kCompactArchiveCommand = 10556;

std::wstring Wide(const fs::path& path) { return kp::Utf8ToWide(path.string()); }

std::wstring Taken(wchar_t* text) {
  std::wstring taken = text != nullptr ? text : L"";
  CoTaskMemFree(text);
  return taken;
}

// Answers the next message box with the button and keeps its text.
void AnswerNextBox(int button, std::wstring* asked) {
  null_host::WhenIdle([button, asked] {
    const HWND box = GetActiveWindow();
    wchar_t text[1024] = {};
    GetDlgItemTextW(box, 0xFFFF, text, 1024);
    if (asked != nullptr) *asked = text;
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
  });
}

// A scratch program folder that holds everything of the real program folder, a copy of this
// program and an archive icon made by ImageMagick; empty when the icon could not be made.
fs::path MakeProgramCopy() {
  const fs::path program = fs::read_symlink("/proc/self/exe");
  const fs::path folder = kelvo::test::MakeTempDir("archive_program");
  for (const fs::directory_entry& entry : fs::directory_iterator(program.parent_path())) {
    if (entry.path() != program) fs::create_symlink(entry.path(), folder / entry.path().filename());
  }
  fs::copy_file(program, folder / program.filename());
  const std::string icon = "convert -size 16x16 xc:steelblue '" + (folder / "_@KdaArchive.ico").string() + "'";
  if (std::system(icon.c_str()) != 0) return {};
  return folder;
}

// Runs the test of that full name in the program copy of that folder.
void RunInProgramCopy(const fs::path& folder, const std::string& test) {
  ASSERT_FALSE(folder.empty()) << "ImageMagick could not make the archive icon";
  const fs::path copy = folder / fs::read_symlink("/proc/self/exe").filename();

  // The copy's report shows that it found and ran the test, which a filter matching nothing would
  // not; the report of the test before it is gone first.
  const fs::path report = folder / "report.json";
  fs::remove(report);
  std::vector<std::string> arguments = {copy.string(), "--gtest_filter=" + test, "--gtest_output=json:" + report.string()};
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  std::vector<std::string> environment = {std::string(kInProgramFolder) + "=1"};
  for (char** variable = environ; *variable != nullptr; ++variable) environment.emplace_back(*variable);
  std::vector<char*> envp;
  for (std::string& variable : environment) envp.push_back(variable.data());
  envp.push_back(nullptr);
  pid_t child = 0;
  ASSERT_EQ(posix_spawn(&child, copy.c_str(), nullptr, nullptr, argv.data(), envp.data()), 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << test << " in the program copy, status " << status;
  const std::string ran = kelvo::test::ReadFileBytes(report);
  EXPECT_NE(ran.find("\"tests\": 1,"), std::string::npos) << ran;
  EXPECT_EQ(ran.find("\"result\": \"SKIPPED\""), std::string::npos) << ran;
}

class ArchiveCommandsTest : public BrowserWindowTest {
 protected:
  ArchiveCommandsTest()
      : BrowserWindowTest("Software\\KelvoArchiveCommandsTest", L"ArchiveCommandsMain", "archive_commands") {}
  // The program folder is made once for the suite's tests and goes after the last of them.
  static void SetUpTestSuite() {
    if (std::getenv(kInProgramFolder) == nullptr) programCopy_ = MakeProgramCopy();
  }
  static void TearDownTestSuite() {
    if (!programCopy_.empty()) fs::remove_all(std::exchange(programCopy_, {}));
  }
  void SetUp() override {
    if (std::getenv(kInProgramFolder) == nullptr) {
      ranInTheCopy_ = true;
      const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
      RunInProgramCopy(programCopy_, std::string(test->test_suite_name()) + "." + test->name());
      return;
    }
    BrowserWindowTest::SetUp();
    coordinator_.SetDataFolder(Wide(root_ / "data").c_str());
    for (const char* name : {"a.jpg", "b.jpg"}) {
      fs::create_directories(root_ / "photos");
      browser_test::MakePhoto(root_ / "photos" / name, "32x24");
    }
  }

  void TearDown() override {
    if (!ranInTheCopy_) BrowserWindowTest::TearDown();
  }
  // Whether this process only ran the test in the program copy (the test's steps are done).
  bool RanInTheCopy() const { return ranInTheCopy_; }

  void ShowPhotos() {
    browser_.BrowseToPath(Wide(root_ / "photos").c_str());
    ASSERT_TRUE(browser_test::WaitUntil([&] { return browser_.Folder().GetCounts().items == 2; }, true));
  }
  // Whether the browser shows the archive's root.
  bool ShowsRoot(IKdaArchive* archive) {
    kp::ComPtr<IKluPath> root;
    uint64_t rootKey = 0, shownKey = 1;
    IKluPath* shown = browser_.Folder().GetPath();
    return SUCCEEDED(archive->GetRootPath(root.Put())) && SUCCEEDED(root->GetHash(&rootKey)) && shown != nullptr &&
           SUCCEEDED(shown->GetHash(&shownKey)) && rootKey == shownKey;
  }
  // The location of the shown item of that name.
  kp::ComPtr<IKluPath> ItemLocation(const std::wstring& wanted) {
    SelectNamed({wanted});
    kp::ComPtr<IKluPath> location;
    const std::vector<KDAITEM> selected = browser_.Folder().GetItemArray(KDA_LIST_SELECTION);
    if (selected.size() == 1) browser_.Folder().GetFolder()->GetItemPath(selected.front(), location.Put());
    return location;
  }
  // Selects exactly the shown items of these names.
  void SelectNamed(const std::vector<std::wstring>& names) {
    IKdaFolder* folder = browser_.Folder().GetFolder();
    folder->DeselectAll();
    kp::ComPtr<IKdaFolderEnum> items;
    ASSERT_EQ(folder->EnumItems(KDA_LIST_ITEMS, TRUE, items.Put()), S_OK);
    for (KDAITEM item = nullptr; items->Next(&item) == S_OK;) {
      kp::ComPtr<IKdaItem> object;
      wchar_t name[MAX_PATH] = {};
      if (FAILED(folder->GetItem(item, object.Put(), 0)) || FAILED(object->GetDisplayName(name, MAX_PATH))) continue;
      for (const std::wstring& wanted : names) {
        if (wanted == name) folder->SelectItem(item);
      }
    }
  }
  // Puts a folder of two photos into the archive as a medium of that name.
  void AddMedium(IKdaArchive* archive, const char* name) {
    const fs::path medium = root_ / "media" / name;
    fs::create_directories(medium);
    for (const char* photo : {"p1.jpg", "p2.jpg"}) browser_test::MakePhoto(medium / photo, "40x30");
    tagKdaArchiveMediumInfo* info = nullptr;
    ASSERT_EQ(archive->CreateMediumInfo(Wide(medium).c_str(), FALSE, &info), S_OK);
    tagKdaArchiveAddMedium request;
    const std::wstring displayName = kp::Utf8ToWide(name);
    request.displayName = displayName.c_str();
    request.info = info;
    EXPECT_EQ(archive->AddMedium(&request), S_OK);
    archive->FreeMediumInfo(info);
  }
  // From the photos folder to the options' archive, which then holds these media.
  kp::ComPtr<IKdaArchive> ArchiveWith(std::initializer_list<const char*> media) {
    ShowPhotos();
    kp::ComPtr<IKdaArchive> archive;
    EXPECT_TRUE(browser_.GetArchiveObject(archive.Put()));
    if (archive) {
      for (const char* medium : media) AddMedium(archive.Get(), medium);
    }
    return archive;
  }
  int32_t MediumCount(IKdaArchive* archive) {
    int32_t count = -1;
    archive->GetMediumCount(&count);
    return count;
  }

 private:
  bool ranInTheCopy_ = false;
  static inline fs::path programCopy_;
};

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
class OtherBrowserHost : public IBrowserModuleHost {
 public:
  explicit OtherBrowserHost(CKluBrowser& other) : other_(other) {}
  CKluBrowser* GetOrCreateBrowser() override { return &other_; }
  void ShowActiveInViewer(BOOL) override {}
  BOOL OpenDocument(const wchar_t*, BOOL, CKluBrowser*) override { return FALSE; }
  BOOL ShowFullScreenViewer(CKluBrowser*, BOOL, BOOL) override { return FALSE; }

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
