// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's materialise step on a real folder of ImageMagick photos, on the headless host:
// the restore folder asked through the real dialog, the selection copied, and the browser then
// showing the restore folder with the copy selected, as a file command goes on with it.
#include "klu/browser/archive/browser_materialize.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "klu/browser/archive/restore_folder_dialog.h"
#include "klu/browser/archive/tests/selected_names.h"
#include "klu/browser/browser_frame.h"
#include "klu/browser/frame/tests/photo_folder.h"
#include "klu/dialogs/progress/browse_progress.h"
#include "klu/browser/tests/browser_window_test.h"
#include "platform/ui/hooks.h"
#include "platform/ui/tests/dialog_items.h"
#include "platform/win/process.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;

// The photos are made after the base class SetUp, in a folder of their own below root_, so that a
// restore folder next to it starts out absent.
class BrowserMaterializeTest : public BrowserWindowTest {
 protected:
  BrowserMaterializeTest()
      : BrowserWindowTest("Software\\KelvoBrowserMaterializeTest", L"BrowserMaterializeMain", "materialize_browser",
                          true) {}
  void SetUp() override {
    BrowserWindowTest::SetUp();
    fs::create_directories(root_ / "archived");
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) browser_test::MakePhoto(root_ / "archived" / name, "32x24");
  }
  std::set<std::string> SelectedNames() { return SelectedItemNames(browser_.Folder().GetFolder()); }
};

TEST_F(BrowserMaterializeTest, TheSelectionIsCopiedAndTheCommandGoesOnInTheRestoreFolder) {
  browser_.BrowseToPath(kp::Utf8ToWide((root_ / "archived" / "b.jpg").string()).c_str());
  // Browsing to a file opens its folder and selects the file, but not at once; the test waits
  // until b.jpg alone is selected, since the selection decides what is copied.
  ASSERT_TRUE(browser_test::WaitUntil([&] { return SelectedNames() == std::set<std::string>{"b.jpg"}; }, true));
  const fs::path restore = root_ / "restored";
  // The restore folder dialog is modal, so the call that opens it does not return before it is
  // closed. The answer is therefore queued first and runs while the dialog waits, finding it as
  // the active window.
  null_host::WhenIdle([&] {
    const HWND dialog = GetActiveWindow();
    SetDlgItemTextW(dialog, CMediumMaterializeDialog::kFolderId, kp::Utf8ToWide(restore.string()).c_str());
    Press(dialog, IDOK);
  });
  ShownFolder shown;
  ASSERT_TRUE(BrowserMaterializer(browser_)(true, shown));
  EXPECT_TRUE(fs::exists(restore / "b.jpg"));
  EXPECT_FALSE(fs::exists(restore / "a.jpg"));
  wchar_t text[MAX_PATH] = {};
  ASSERT_TRUE(browser_.GetCurrentFolderText(text, MAX_PATH));
  EXPECT_EQ(fs::path(kp::WideToUtf8(text)), restore);
  // The step hands back the folder and location the browser shows now, not those of the archived
  // folder it started from; a command that goes on with them works on the copy.
  EXPECT_EQ(shown.folder, browser_.Folder().GetFolder());
  EXPECT_EQ(shown.location, browser_.Folder().GetPath());
  EXPECT_EQ(SelectedNames(), std::set<std::string>{"b.jpg"});

  // Cancelling the restore folder leaves the browser where it is and stops the command.
  null_host::WhenIdle([] { Press(GetActiveWindow(), IDCANCEL); });
  EXPECT_FALSE(browser_.MaterializeView());
  ASSERT_TRUE(browser_.GetCurrentFolderText(text, MAX_PATH));
  EXPECT_EQ(fs::path(kp::WideToUtf8(text)), restore);
}

// The texts the progress window's status line shows, in order (its empty start left out).
std::vector<std::wstring>& StatusLines() {
  // A hook procedure gets no pointer of the caller's, so the lines are kept in a static that
  // outlives a single test.
  static std::vector<std::wstring> lines;
  return lines;
}

// A WH_CALLWNDPROC hook sees a sent message before its window does, so each new status text is
// caught even if the next one replaces it at once. For WM_SETTEXT the lParam of the message is the
// text.
LRESULT RecordStatus(int code, WPARAM wParam, LPARAM lParam) {
  const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
  if (code >= 0 && sent->message == WM_SETTEXT && ::GetDlgCtrlID(sent->hwnd) == CBrowseProgress::kStatusId) {
    const auto* text = reinterpret_cast<const wchar_t*>(sent->lParam);
    if (text != nullptr && *text != L'\0') StatusLines().emplace_back(text);
  }
  // The call is passed on in every case; a negative code must go on without being looked at.
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST_F(BrowserMaterializeTest, TheProgressWindowCountsTheCopiedPhotos) {
  browser_.BrowseToPath(kp::Utf8ToWide((root_ / "archived").string()).c_str());
  // SelectAll can only take what the folder has listed, so all three items have to be there first.
  ASSERT_TRUE(browser_test::WaitUntil([&] { return browser_.Folder().GetCounts().items == 3; }, true));
  browser_.Folder().SelectAll();
  const fs::path restore = root_ / "restored";
  null_host::WhenIdle([&] {
    const HWND dialog = GetActiveWindow();
    SetDlgItemTextW(dialog, CMediumMaterializeDialog::kFolderId, kp::Utf8ToWide(restore.string()).c_str());
    Press(dialog, IDOK);
  });
  StatusLines().clear();
  // The hook covers this thread alone and goes in just before the copy.
  const HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, RecordStatus, nullptr, GetCurrentThreadId());
  const BOOL copied = browser_.MaterializeView();
  // Removed before the result is asserted, because a failing ASSERT leaves the test at once and
  // would leave the hook installed.
  UnhookWindowsHookEx(hook);
  ASSERT_TRUE(copied);
  // The count starts at 1: three photos give three lines, with no "File 0/3" before them.
  EXPECT_EQ(StatusLines(), (std::vector<std::wstring>{L"File 1/3", L"File 2/3", L"File 3/3"}));
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) EXPECT_TRUE(fs::exists(restore / name)) << name;
}

}  // namespace
