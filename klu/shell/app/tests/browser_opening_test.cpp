// SPDX-License-Identifier: GPL-3.0-or-later
// The Manager's browser opening its items elsewhere inside a started application on the headless
// host: a folder in the tab's other browser (made once, then reused), a photo through the viewer
// tab or in the editor as the option "BrowseViewerType" says, other files with the desktop's
// application only; and keywords merged into the selected photos, read back with exiftool.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "kba/folder_filter.h"
#include "kba/folder_items.h"
#include "klu/browser/browser_frame.h"
#include "klu/browser/frame/tests/photo_folder.h"
#include "klu/editor/editor_frame.h"
#include "klu/shell/app/klu_app.h"
#include "klu/shell/frame/main_frame.h"
#include "klu/shell/frame/module_tab_set.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/options/user_apps.h"
#include "klu/shell/panels/manager_tab_bar.h"
#include "klu/viewer/viewer_frame.h"
#include "platform/ui/host_null.h"
#include "platform/ui/window_host.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
namespace host = kp::ui::null_host;

std::wstring Wide(const fs::path& path) { return kp::Utf8ToWide(path.string()); }

std::wstring FolderOf(const CKluBrowser* browser) {
  wchar_t text[MAX_PATH] = {};
  return browser != nullptr && browser->GetCurrentFolderText(text, MAX_PATH) ? text : L"(none)";
}

template <typename Module>
Module* ActiveModule() {
  const int index = theModuleTabSet.GetActiveIndex();
  if (index < 0) return nullptr;
  return dynamic_cast<Module*>(CWnd::FromHandlePermanent(theModuleTabSet.GetTab(index).pBar->GetSinglePanelWindow()));
}

// An update request that records whether the browser enabled the command.
class Request : public CCmdUI {
 public:
  explicit Request(UINT id) { m_nID = id; }
  void Enable(BOOL on) override { enabled = on; }
  int enabled = -1;
};

class BrowserOpening : public testing::Test {
 protected:
  void SetUp() override {
    runtime_ = kelvo::test::MakeTempDir("browser-opening-run");
    ::setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
    root_ = kelvo::test::MakeTempDir("browser-opening");
    fs::create_directories(root_ / "sub");
    browser_test::MakePhoto(root_ / "a.jpg", "64x48");
    browser_test::MakePhoto(root_ / "sub" / "b.jpg", "48x64");
    std::ofstream(root_ / "notes.txt") << "not a photo\n";
    ASSERT_TRUE(app_.InitInstance());
    // The text file beside the photos is listed too: every file shows, not only the photo formats.
    app_.GetCoordinatorRecord().SetDisplayAllFiles(0);
    app_.GetCoordinatorRecord().ApplyChanges(true);
    browser_ = theModuleTabSet.GetActiveBrowser();
    ASSERT_NE(browser_, nullptr);
    browser_->BrowseToPath(Wide(root_).c_str());
    ASSERT_TRUE(Listed(browser_, root_, 3));
  }
  void TearDown() override {
    if (app_.GetFrame() != nullptr) ::SendMessageW(app_.GetFrame()->GetSafeHwnd(), WM_CLOSE, 0, 0);
    app_.ExitInstance();
    fs::remove_all(root_);
    fs::remove_all(runtime_);
  }

  // The browser shows the folder with that many items.
  static bool Listed(CKluBrowser* browser, const fs::path& folder, int32_t items) {
    return browser_test::WaitUntil(
        [&] {
          int32_t count = 0;
          return FolderOf(browser) == Wide(folder) && browser->Folder().GetFolder() != nullptr &&
                 SUCCEEDED(browser->Folder().GetFolder()->GetItemCount(&count, KDA_LIST_ITEMS)) && count == items;
        },
        true);
  }

  // Focuses the item of the first browser and sends it the command, with the Manager tab active.
  void Command(const wchar_t* name, UINT command) {
    theModuleTabSet.ActivateManagerTabOfBrowser(browser_);
    theModuleTabSet.SetActiveBrowser(browser_);
    ASSERT_TRUE(browser_->Folder().FocusItemByName(name)) << kp::WideToUtf8(name);
    ::SendMessageW(browser_->GetSafeHwnd(), WM_COMMAND, command, 0);
    host::PumpMessages();
  }

  // Whether the browser enables the command for the focused item.
  bool Enabled(UINT command) {
    Request request(command);
    EXPECT_TRUE(browser_->OnCmdMsg(command, CN_UPDATE_COMMAND_UI, &request, nullptr)) << command;
    return request.enabled == TRUE;
  }

  fs::path runtime_, root_;
  host::Scope host_;
  CKluApp app_;
  CKluBrowser* browser_ = nullptr;
};

TEST_F(BrowserOpening, AFolderOpensInTheOtherBrowserWhichIsMadeOnceAndAFolderHereStaysHere) {
  Command(L"sub", 10023);
  ASSERT_EQ(theModuleTabSet.GetActiveBrowserCount(), 2);
  CKluBrowser* other = nullptr;
  for (CKluBrowser* browser : theModuleTabSet.GetActiveManagerBar()->Browsers()) {
    if (browser != browser_) other = browser;
  }
  ASSERT_NE(other, nullptr);
  EXPECT_TRUE(Listed(other, root_ / "sub", 1));
  EXPECT_EQ(FolderOf(browser_), Wide(root_));

  // The other browser, sent elsewhere, comes back to the folder; no third browser is made.
  other->BrowseToPath(Wide(runtime_).c_str());
  Command(L"sub", 10023);
  EXPECT_EQ(theModuleTabSet.GetActiveBrowserCount(), 2);
  EXPECT_TRUE(Listed(other, root_ / "sub", 1));

  Command(L"sub", 10032);
  EXPECT_TRUE(Listed(browser_, root_ / "sub", 1));
  EXPECT_EQ(theModuleTabSet.GetActiveBrowserCount(), 2);
}

TEST_F(BrowserOpening, APhotoGoesToTheViewerTabOrTheEditorAsTheOptionSaysAndOtherFilesNowhere) {
  CKluCoordinator& options = app_.GetCoordinatorRecord();
  const std::wstring photo = Wide(root_ / "a.jpg");

  options.SetBrowseViewerType(0);
  Command(L"a.jpg", 10031);
  ASSERT_EQ(theModuleTabSet.GetActiveKind(), ModuleTab::kViewer);
  ASSERT_NE(ActiveModule<CKluViewer>(), nullptr);
  EXPECT_EQ(ActiveModule<CKluViewer>()->GetCurrentFile(), photo);
  EXPECT_EQ(theModuleTabSet.CountTabsOfKind(ModuleTab::kManager), 1) << "the Manager tab stays";

  // Any other value opens the photo in the editor, here in a new tab.
  options.SetBrowseViewerType(1);
  Command(L"a.jpg", 10031);
  ASSERT_EQ(theModuleTabSet.GetActiveKind(), ModuleTab::kEditor);
  EXPECT_EQ(ActiveModule<CKluEditor>()->GetFileName(), photo);
  EXPECT_EQ(theModuleTabSet.CountTabsOfKind(ModuleTab::kEditor), 1);

  // Edit reuses the idle editor; edit in a new tab makes another.
  Command(L"a.jpg", 10029);
  EXPECT_EQ(theModuleTabSet.CountTabsOfKind(ModuleTab::kEditor), 1);
  EXPECT_EQ(theModuleTabSet.GetActiveKind(), ModuleTab::kEditor);
  Command(L"a.jpg", 10030);
  EXPECT_EQ(theModuleTabSet.CountTabsOfKind(ModuleTab::kEditor), 2);
  EXPECT_EQ(ActiveModule<CKluEditor>()->GetFileName(), photo);

  // A file no module shows: not for the edit commands nor for a file-only open; an open that
  // may use the desktop's application takes it.
  theModuleTabSet.ActivateManagerTabOfBrowser(browser_);
  EXPECT_TRUE(Enabled(10029));
  EXPECT_TRUE(Enabled(10030));
  ASSERT_TRUE(browser_->Folder().FocusItemByName(L"notes.txt"));
  EXPECT_FALSE(Enabled(10029));
  EXPECT_FALSE(Enabled(10030));
  EXPECT_FALSE(browser_->OpenFocusedInModule(1, TRUE));
  EXPECT_FALSE(browser_->OpenFocusedItem(FALSE, TRUE, TRUE));
  EXPECT_TRUE(browser_->OpenFocusedItem(FALSE, FALSE, TRUE));
  ASSERT_TRUE(browser_->Folder().FocusItemByName(L"sub"));
  EXPECT_FALSE(browser_->OpenFocusedInModule(1, TRUE)) << "a folder is no photo";
  EXPECT_FALSE(browser_->OpenFocusedItem(FALSE, TRUE, TRUE)) << "a folder is no file";
  EXPECT_EQ(theModuleTabSet.CountTabsOfKind(ModuleTab::kEditor), 2);
}

TEST_F(BrowserOpening, KeywordsGoIntoTheSelectedPhotosThatTakeThemAndNothingElseChanges) {
  const std::string notes = kelvo::test::ReadFileBytes(root_ / "notes.txt");
  ASSERT_TRUE(browser_->Folder().FocusItemByName(L"notes.txt"));
  EXPECT_FALSE(browser_->AddKeywordsToSelection(TRUE, L"beach\0")) << "a text file takes no keywords";

  browser_->Folder().SelectAll();
  ASSERT_TRUE(browser_->AddKeywordsToSelection(TRUE, L"beach\0"));
  ASSERT_TRUE(browser_->AddKeywordsToSelection(FALSE, L"beach\0sea\0"));
  // Merging again adds nothing twice.
  ASSERT_TRUE(browser_->AddKeywordsToSelection(FALSE, L"Sea\0dunes\0"));
  const auto read = kelvo::test::RunProgram(
      "/usr/bin/exiftool", {"-s3", "-sep", ",", "-XMP-dc:Subject", "-IPTC:Keywords", (root_ / "a.jpg").string()});
  ASSERT_EQ(read.exit_code, 0) << read.err;
  EXPECT_NE(read.out.find("beach,sea,dunes"), std::string::npos) << read.out;
  EXPECT_EQ(kelvo::test::ReadFileBytes(root_ / "notes.txt"), notes);
}

TEST_F(BrowserOpening, ANewFolderIsFocusedWithItsNameOpenForEditing) {
  ::SendMessageW(browser_->GetSafeHwnd(), WM_COMMAND, 10416, 0);
  host::PumpMessages();
  EXPECT_TRUE(fs::is_directory(root_ / "New Folder"));
  EXPECT_EQ(browser_->GetFocusedFilePath(), Wide(root_ / "New Folder"));
  ASSERT_TRUE(browser_->IsRenaming());
  wchar_t text[MAX_PATH] = {};
  ::GetWindowTextW(browser_->RenameSession()->Edit()->m_hWnd, text, MAX_PATH);
  EXPECT_STREQ(text, L"New Folder");
}

TEST_F(BrowserOpening, ANewFolderAFilterHidesIsNamedInTheDialogAndCancellingTheDialogDeletesIt) {
  // A name pattern lets only the JPEG photos through, no folder.
  kp::ComPtr<IKdaFilter> filter;
  ASSERT_TRUE(SUCCEEDED(browser_->Folder().GetFolder()->GetFilter(filter.Put())));
  ASSERT_TRUE(SUCCEEDED(filter->SetWildcards(L"*.jpg")));
  filter->Prepare();
  browser_->Folder().GetFolder()->Refresh();
  ASSERT_TRUE(browser_test::WaitUntil([&] { return browser_->Folder().GetCounts().items == 1; }, true))
      << browser_->Folder().GetCounts().items;

  host::WhenIdle([] {
    kp::ui::InjectKey(VK_ESCAPE, true);
    kp::ui::InjectKey(VK_ESCAPE, false);
  });
  ::SendMessageW(browser_->GetSafeHwnd(), WM_COMMAND, 10416, 0);
  EXPECT_TRUE(browser_test::WaitUntil([&] { return !fs::exists(root_ / "New Folder"); }, true));

  host::WhenIdle([] {
    for (const wchar_t ch : std::wstring(L"Harbour")) kp::ui::InjectChar(ch);
    kp::ui::InjectKey(VK_RETURN, true);
    kp::ui::InjectKey(VK_RETURN, false);
  });
  ::SendMessageW(browser_->GetSafeHwnd(), WM_COMMAND, 10416, 0);
  EXPECT_TRUE(browser_test::WaitUntil([&] { return fs::is_directory(root_ / "Harbour"); }, true));
  EXPECT_FALSE(fs::exists(root_ / "New Folder"));
  EXPECT_FALSE(browser_->IsRenaming());
}

TEST_F(BrowserOpening, TheContextMenuOffersTheUserApplicationsOfTheSelectedFilesExtension) {
  CUserAppList list;
  const unsigned retoucher = list.AddApp(L"Retoucher", L"/opt/retouch/bin/retouch");
  const unsigned printer = list.AddApp(L"Printer", L"/usr/bin/print-photo");
  list.AddAppToExtension(L"JPG", printer);
  list.AddAppToExtension(L"JPG", retoucher);
  list.AddAppToExtension(L"txt", retoucher);
  app_.GetCoordinatorRecord().SetUserApps(list);
  const auto names = [&] {
    std::wstring text;
    for (const FileApplication& application : browser_->UserApplicationsOfSelection()) {
      text += application.name + L"=" + application.program + L";";
    }
    return text;
  };

  ASSERT_TRUE(browser_->Folder().FocusItemByName(L"a.jpg"));
  EXPECT_EQ(names(), L"Printer=/usr/bin/print-photo;Retoucher=/opt/retouch/bin/retouch;") << "in the extension's order";
  ASSERT_TRUE(browser_->Folder().FocusItemByName(L"notes.txt"));
  EXPECT_EQ(names(), L"Retoucher=/opt/retouch/bin/retouch;");
  ASSERT_TRUE(browser_->Folder().FocusItemByName(L"sub"));
  EXPECT_EQ(names(), L"") << "an extension without a record offers nothing";
  browser_->Folder().DeselectAll();
  EXPECT_EQ(names(), L"");
}

}  // namespace
