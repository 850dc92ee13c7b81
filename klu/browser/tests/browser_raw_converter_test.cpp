// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's hand-over to the RAW converter on the headless host, in a folder of two DNG
// photos, a JPEG, a text file and a file of an unknown kind: which photos go, which one is named as the
// focus, and what the user is told when nothing can go. A recording main frame takes them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "klu/browser/frame/selection_flags.h"
#include "klu/browser/frame/tests/photo_folder.h"
#include "klu/browser/tests/browser_window_test.h"
#include "klu/browser/tests/idle_module_host.h"
#include "klu/dialogs/assign/tests/dialog_steps.h"
#include "klu/dialogs/warning/warning_dialog.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/host_null.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

constexpr UINT kOpenInRawConverter = 10369;
constexpr UINT kNoPhotoText = 30079;

// The photos and focus each start was asked for, by file name; whether it starts.
class RecordingHost : public IdleModuleHost {
 public:
  BOOL StartRawConverter(const std::vector<std::wstring>& photos, const std::wstring& focus) override {
    started.clear();
    for (const std::wstring& photo : photos) started.push_back(fs::path(photo).filename().string());
    this->focus = fs::path(focus).filename().string();
    return starts;
  }
  std::vector<std::string> started;
  std::string focus;
  BOOL starts = TRUE;
};

class BrowserRawConverterTest : public BrowserWindowTest {
 protected:
  BrowserRawConverterTest() : BrowserWindowTest("Software\\KelvoBrowserRawConverterTest", L"BrowserRawTestMain", "rawhand") {}
  void SetUp() override {
    BrowserWindowTest::SetUp();
    KELVO_NEED_CORPORA();
    const fs::path dng = kelvo::test::CorporaDir() / "raw-samples" / "colorchart.dng";
    for (const char* name : {"a.dng", "b.dng"}) fs::copy_file(dng, root_ / name);
    browser_test::MakePhoto(root_ / "c.jpg", "64x48");
    std::ofstream(root_ / "e.txt") << "notes";
    std::ofstream(root_ / "f.xyz") << "unknown";
    SetBrowserModuleHost(&host_);
    browser_.BrowseToPath(kp::Utf8ToWide(root_.string()).c_str());
    ASSERT_TRUE(browser_test::WaitUntil([&] { return browser_.Folder().GetCounts().items == 5; }, true));
  }
  void TearDown() override {
    SetBrowserModuleHost(nullptr);
    BrowserWindowTest::TearDown();
  }
  void Focus(const std::string& name) {
    browser_.Folder().SetFocusItem(browser_.Folder().FindItemByFileName(kp::Utf8ToWide(name).c_str()),
                                   selection_flags::kFocus);
  }

  RecordingHost host_;
};

}  // namespace

TEST_F(BrowserRawConverterTest, TheSelectionOfSeveralElseTheFolderGoesWithTheFocusedPhoto) {
  struct Case {
    const char* what;
    std::vector<std::string> selected;
    std::string focused;
    bool anyKnownFormat;
    std::vector<std::string> started;
    std::string focus;
  };
  const Case cases[] = {
      {"nothing selected", {}, "b.dng", false, {"a.dng", "b.dng"}, "b.dng"},
      {"focus on a photo not taken", {}, "c.jpg", false, {"a.dng", "b.dng"}, ""},
      {"one selected: the whole folder", {"a.dng"}, "a.dng", false, {"a.dng", "b.dng"}, "a.dng"},
      {"several selected: those, no focus", {"b.dng", "c.jpg"}, "b.dng", false, {"b.dng"}, ""},
      // Every format known by its extension, but no other file.
      {"any known format", {}, "c.jpg", true, {"a.dng", "b.dng", "c.jpg"}, "c.jpg"},
      {"any known format, several", {"c.jpg", "e.txt", "f.xyz"}, "c.jpg", true, {"c.jpg"}, ""},
  };
  for (const Case& c : cases) {
    coordinator_.SetJpgInKdrk(c.anyKnownFormat);
    Select(c.selected);
    Focus(c.focused);
    host_.started = {"none"};
    ::SendMessageW(browser_.GetSafeHwnd(), WM_COMMAND, kOpenInRawConverter, 0);
    EXPECT_EQ(host_.started, c.started) << c.what;
    EXPECT_EQ(host_.focus, c.focus) << c.what;
    EXPECT_EQ(browser_.OpenInRawConverter(), TRUE) << c.what;
  }
  host_.starts = FALSE;
  EXPECT_EQ(browser_.OpenInRawConverter(), FALSE) << "a converter that did not start";
}

TEST_F(BrowserRawConverterTest, NothingGoesWhenTheOnePhotoOrEveryPhotoIsRefused) {
  struct Case {
    const char* what;
    std::vector<std::string> selected;
    bool warning;  // the notice that the module cannot open the file, else the information box
  };
  const Case cases[] = {
      {"one selected photo not taken", {"c.jpg"}, true},
      {"several, none taken", {"c.jpg", "e.txt"}, false},
  };
  for (const Case& c : cases) {
    coordinator_.SetJpgInKdrk(FALSE);
    Select(c.selected);
    Focus(c.selected.front());
    host_.started = {"none"};
    bool warned = false;
    std::wstring message;
    Steps({[&] {
      warned = dynamic_cast<CWarningDlg*>(CWnd::FromHandlePermanent(::GetActiveWindow())) != nullptr;
      message = ActiveMessage();
      ClickInActive(IDOK);
    }});
    EXPECT_EQ(browser_.OpenInRawConverter(), FALSE) << c.what;
    EXPECT_EQ(host_.started, std::vector<std::string>{"none"}) << c.what;
    EXPECT_EQ(warned, c.warning) << c.what;
    if (!c.warning) EXPECT_EQ(message, LoadText(kNoPhotoText)) << c.what;
  }
}
