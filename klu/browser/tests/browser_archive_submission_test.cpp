// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's archive submission command on the headless host: the dialog opens on the
// selected photos, in their order, and nothing opens without a selection.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "klu/browser/frame/tests/photo_folder.h"
#include "klu/browser/tests/browser_window_test.h"
#include "klu/dialogs/assign/tests/dialog_steps.h"
#include "klu/wizards/archive/archive_dialog.h"
#include "klu/wizards/archive/tests/archive_fixtures.h"
#include "platform/ui/host_null.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace fs = std::filesystem;

namespace {

// Sends the command to a browser window showing three small photos and looks at what opened from
// callbacks that run while the dialog is up. SendMessageW returns only after the command is
// handled, so each test queues its callbacks first and checks what they recorded afterwards.
constexpr UINT kArchiveSubmission = 10738;

class BrowserArchiveSubmissionTest : public BrowserWindowTest {
 protected:
  BrowserArchiveSubmissionTest()
      : BrowserWindowTest("Software\\KelvoBrowserArchiveTest", L"BrowserArchiveTestMain", "archive", true) {}
  void SetUp() override {
    BrowserWindowTest::SetUp();
    DefineArchiveFields(ArchiveFieldKeys());
    // XDG_CONFIG_HOME must be set by now, since a path cannot be built from a null pointer.
    const fs::path settings = fs::path(std::getenv("XDG_CONFIG_HOME")) / "kelvo";
    fs::create_directories(settings);
    kelvo::test::WriteFileBytes(settings / "kua_config.xml", Utf16File(L"<config/>", true));
    fs::create_directories(root_ / "photos");
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) browser_test::MakePhoto(root_ / "photos" / name, "64x48");
    browser_.SetWindowPos(nullptr, 0, 0, 800, 600, SWP_NOZORDER);
    browser_.BrowseToPath(kp::Utf8ToWide((root_ / "photos").string()).c_str());
    // Selecting by name needs the items to be there, so this waits for all three; on a timeout the
    // fatal failure keeps the test body from running.
    ASSERT_TRUE(browser_test::WaitUntil([&] { return browser_.Folder().GetCounts().items == 3; }, true));
  }
  void TearDown() override {
    fs::remove(fs::path(std::getenv("XDG_CONFIG_HOME")) / "kelvo" / "kua_config.xml");
    KimSetCustomInfoXMLPath(nullptr, 1);
    BrowserWindowTest::TearDown();
  }
};

// Returns the file names in row order, cutting each row's path to its last part so that the test's
// folder does not matter. Without the expected list control the cast gives null and the result is
// empty, which fails the caller's comparison instead of crashing.
std::vector<std::string> ListedPhotos(HWND dialog) {
  std::vector<std::string> listed;
  const auto* list = dynamic_cast<CExtListCtrl*>(CWnd::FromHandlePermanent(::GetDlgItem(dialog, COKRSDialog::kListId)));
  for (int i = 0; list != nullptr && i < list->GetItemCount(); ++i) {
    listed.push_back(fs::path(kp::WideToUtf8(list->GetItemText(i))).filename().string());
  }
  return listed;
}

}  // namespace

TEST_F(BrowserArchiveSubmissionTest, OpensTheDialogOnTheSelectedPhotos) {
  Select({"a.jpg", "c.jpg"});
  std::vector<std::string> listed;
  std::wstring caption;
  // The first step must read the caption and rows before it cancels, while the dialog still
  // exists; the second answers No to the prompt that follows.
  Steps({[&] {
           caption = ActiveCaption();
           listed = ListedPhotos(::GetActiveWindow());
           ClickInActive(IDCANCEL);
         },
         [] { ClickInActive(IDNO); }});
  ::SendMessageW(browser_.GetSafeHwnd(), WM_COMMAND, kArchiveSubmission, 0);
  EXPECT_EQ(caption, L"Odeslání fotografií do úložiště");
  // Leaving out b.jpg, which lies between the two, shows that the selection is used and not the
  // whole folder; comparing vectors also checks the order.
  EXPECT_EQ(listed, (std::vector<std::string>{"a.jpg", "c.jpg"}));
}

TEST_F(BrowserArchiveSubmissionTest, NothingOpensWithoutASelection) {
  browser_.Folder().DeselectAll();
  bool opened = false;
  // Runs inside the dialog's loop only if one opened; it then leaves it without writing.
  kp::ui::null_host::WhenIdle([&] {
    opened = ::GetDlgItem(::GetActiveWindow(), COKRSDialog::kListId) != nullptr;
    // With no dialog up, the clicks below would go to some other active window.
    if (!opened) return;
    // Queued before the cancel click, so the answer is already waiting if that click opens a
    // prompt.
    kp::ui::null_host::WhenIdle([] { ClickInActive(IDNO); });
    ClickInActive(IDCANCEL);
  });
  ::SendMessageW(browser_.GetSafeHwnd(), WM_COMMAND, kArchiveSubmission, 0);
  EXPECT_FALSE(opened);
}
