// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's file list, description and catalogue import commands on the headless host over
// a folder of real photos: each opens its dialog, the generator's preview showing the first
// template's lines of the first nine photos only.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "kba/registry.h"
#include "klu/browser/frame/tests/photo_folder.h"
#include "klu/browser/tests/browser_window_test.h"
#include "klu/dialogs/assign/tests/dialog_steps.h"
#include "klu/dialogs/catalog_import/catalog_import_dialogs.h"
#include "klu/dialogs/descriptions/description_dialogs.h"
#include "klu/dialogs/file_list/file_list_dialog.h"
#include "platform/ui/host_null.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace fs = std::filesystem;

namespace {

constexpr UINT kFileList = 10044;

// Both tests start with the browser showing the same ten photos, p0.jpg to p9.jpg, one more than
// the preview is expected to list, so that its cut after nine can be seen.
class BrowserFileListTest : public BrowserWindowTest {
 protected:
  BrowserFileListTest() : BrowserWindowTest("Software\\KelvoBrowserFileListTest", L"BrowserFileListTestMain", "list") {}
  void SetUp() override {
    BrowserWindowTest::SetUp();
    fs::create_directories(root_ / "photos");
    for (int i = 0; i < 10; ++i) browser_test::MakePhoto(root_ / "photos" / ("p" + std::to_string(i) + ".jpg"), "8x8");
    browser_.SetWindowPos(nullptr, 0, 0, 800, 600, SWP_NOZORDER);
    browser_.BrowseToPath(kp::Utf8ToWide((root_ / "photos").string()).c_str());
    // The folder must be listed in full before a command is sent. As a fatal assertion in SetUp, a
    // timeout here also keeps the test body from running.
    ASSERT_TRUE(browser_test::WaitUntil([&] { return browser_.Folder().GetCounts().items == 10; }, true));
  }
};

}  // namespace

TEST_F(BrowserFileListTest, TheGeneratorPreviewsTheFirstNinePhotosOfTheOpenFolder) {
  // Stored before the command is sent, so the value is in place under the dialog's key when the
  // dialog opens.
  KbaSaveRegIntW(CGenFileListDlg::kRegistryKey, L"From", 1, 0);
  std::vector<std::string> lines;
  bool opened = false;
  // The step is queued before the command because it has to read and cancel the dialog while
  // SendMessageW is still running; the checks after that call rely on what it captured.
  Steps({[&] {
    const HWND dialog = ::GetActiveWindow();
    opened = dynamic_cast<CGenFileListDlg*>(CWnd::FromHandlePermanent(dialog)) != nullptr;
    wchar_t text[4096] = {};
    ::GetDlgItemTextW(dialog, CGenFileListDlg::kPreviewId, text, 4096);
    std::istringstream in(kp::WideToUtf8(text));
    // getline splits at the line feed, and the cut at '\r' turns "p0.jpg\r" into "p0.jpg". Without
    // a '\r', find gives npos and the whole line is kept.
    for (std::string line; std::getline(in, line);) lines.push_back(line.substr(0, line.find('\r')));
    ClickInActive(IDCANCEL);
  }});
  const HWND active = ::GetActiveWindow();
  ::SendMessageW(browser_.GetSafeHwnd(), WM_COMMAND, kFileList, 0);
  EXPECT_TRUE(opened);
  EXPECT_EQ(lines, (std::vector<std::string>{"p0.jpg", "p1.jpg", "p2.jpg", "p3.jpg", "p4.jpg", "p5.jpg", "p6.jpg",
                                             "p7.jpg", "p8.jpg"}));
  EXPECT_EQ(::GetActiveWindow(), active) << "nothing left open";
}

TEST_F(BrowserFileListTest, TheDescriptionAndCatalogueCommandsOpenTheirDialogs) {
  // A type cannot be stored in the table, so each command carries its own dynamic_cast test, which
  // is false for a null window too.
  const struct Case {
    UINT command;
    std::function<bool(CWnd*)> isTheDialog;
  } cases[] = {
      {10042, [](CWnd* window) { return dynamic_cast<CExportDescriptionsDlg*>(window) != nullptr; }},
      {10054, [](CWnd* window) { return dynamic_cast<CImportDescriptionsDlg*>(window) != nullptr; }},
      {10053, [](CWnd* window) { return dynamic_cast<CImportACDSeeXMLDlg*>(window) != nullptr; }},
  };
  for (const Case& c : cases) {
    // Reset for each command, so an earlier success cannot hide a dialog that did not open.
    bool opened = false;
    Steps({[&] {
      opened = c.isTheDialog(CWnd::FromHandlePermanent(::GetActiveWindow()));
      ClickInActive(IDCANCEL);
    }});
    ::SendMessageW(browser_.GetSafeHwnd(), WM_COMMAND, c.command, 0);
    EXPECT_TRUE(opened) << c.command;
  }
}
