// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's FTP upload command: the selected files and folders go to the upload dialog,
// which lists them (a folder with everything below it once the recursive box is ticked) and is
// answered with Cancel here.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "kba/registry.h"
#include "klu/browser/frame/tests/photo_folder.h"
#include "klu/browser/tests/browser_window_test.h"
#include "klu/net/ftp_upload_dialog.h"
#include "platform/ui/host_null.h"
#include "platform/ui/listbox.h"
#include "platform/ui/tests/dialog_items.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;

// Drives the upload command against a small folder tree and reads back what its dialog lists.
// SetUp builds two photos and a subfolder holding one text file, then opens that folder in the
// browser. A test selects items by name and calls Listed, which sends the command and returns the
// dialog's rows in sorted order. The selection carries over from one Listed call to the next, so a
// test can change a setting in between and compare the two listings.
class BrowserFtpUpload : public BrowserWindowTest {
 protected:
  BrowserFtpUpload() : BrowserWindowTest("Software\\KelvoBrowserFtpUploadTest", L"BrowserFtpUploadMain", "upload") {}
  void SetUp() override {
    BrowserWindowTest::SetUp();
    photos_ = root_ / "photos";
    fs::create_directories(photos_ / "trip");
    browser_test::MakePhoto(photos_ / "a.jpg", "64x48");
    browser_test::MakePhoto(photos_ / "b.jpg", "64x48");
    std::ofstream(photos_ / "trip" / "c.txt") << "inside";
    browser_.BrowseToPath(photos_.wstring().c_str());
    // Two is enough for the wait: the photos alone reach it, and c.txt lies one level down.
    ASSERT_TRUE(browser_test::WaitUntil([&] { return browser_.Folder().GetCounts().items >= 2; }, true));
  }

  // The entries the upload dialog lists when it opens for the command; the dialog is cancelled.
  std::vector<std::wstring> Listed() {
    auto listed = std::make_shared<std::vector<std::wstring>>();
    auto over = std::make_shared<bool>(false);
    // The callback requeues itself, so it has to own the function it is stored in. That makes a
    // reference cycle, which is broken by emptying the function once the command has returned.
    auto look = std::make_shared<std::function<void()>>();
    *look = [listed, over, look] {
      // Tested before anything else, so a look still queued after the command neither searches for
      // a window nor requeues the emptied function. If no dialog opens, Listed therefore returns
      // an empty list.
      if (*over) return;
      const HWND active = ::GetActiveWindow();
      const HWND files = active != nullptr ? ::GetDlgItem(active, CFTPDlg::kFilesId) : nullptr;
      // Until the active window has the file list, the look tries again after a short sleep.
      if (files == nullptr) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return null_host::WhenIdle(*look);
      }
      const int count = static_cast<int>(::SendMessageW(files, LB_GETCOUNT, 0, 0));
      for (int row = 0; row < count; ++row) {
        wchar_t text[1024] = {};
        ::SendMessageW(files, LB_GETTEXT, row, reinterpret_cast<LPARAM>(text));
        listed->push_back(text);
      }
      Press(active, IDCANCEL);
    };
    // Queued before the send, which returns only after the command's handler is done; a look
    // queued later could not cancel the dialog.
    null_host::WhenIdle(*look);
    ::SendMessageW(browser_.GetSafeHwnd(), WM_COMMAND, 10050, 0);
    *over = true;
    *look = nullptr;
    null_host::PumpMessages();
    std::sort(listed->begin(), listed->end());
    return *listed;
  }

  fs::path photos_;
};

TEST_F(BrowserFtpUpload, TheSelectedFilesAndFoldersAreListedInTheUploadDialog) {
  EXPECT_TRUE(Enabled(10050));
  Select({"a.jpg", "trip"});
  const std::wstring base = photos_.wstring() + L"/";
  // A folder's own row ends in "/.", and '.' sorts before 'c', so "trip/." comes ahead of
  // "trip/c.txt" in the second listing.
  EXPECT_EQ(Listed(), (std::vector<std::wstring>{base + L"a.jpg", base + L"trip/."}))
      << "the chosen file and folder, the folder without its content while recursion is off";
  KbaSaveRegBOOLW(CFTPDlg::kSettingsKey, L"bRecursive", TRUE, 0);
  EXPECT_EQ(Listed(), (std::vector<std::wstring>{base + L"a.jpg", base + L"trip/.", base + L"trip/c.txt"}));
}

}  // namespace
