// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's statistics command on the headless host over a folder of real photos with a
// sub-folder tree and a text file: the photos the statistics are given, chosen by the
// selection (or the whole folder without one) and, when folders are among the chosen items, by
// the answer to the sub-folder question.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "klu/browser/frame/tests/photo_folder.h"
#include "klu/browser/tests/browser_window_test.h"
#include "klu/dialogs/assign/tests/dialog_steps.h"
#include "klu/dialogs/statistics/statistics_dialog.h"
#include "platform/ui/host_null.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace fs = std::filesystem;

namespace {

constexpr UINT kStatistics = 10106;

class BrowserStatisticsTest : public BrowserWindowTest {
 protected:
  BrowserStatisticsTest()
      : BrowserWindowTest("Software\\KelvoBrowserStatisticsTest", L"BrowserStatisticsTestMain", "statistics") {}
  void SetUp() override {
    BrowserWindowTest::SetUp();
    fs::create_directories(root_ / "photos" / "trip" / "deep");
    for (const char* name : {"a.jpg", "b.jpg", "trip/c.jpg", "trip/d.jpg", "trip/deep/e.jpg"}) {
      browser_test::MakePhoto(root_ / "photos" / name, "64x48");
    }
    std::ofstream(root_ / "photos" / "note.txt") << "not a photo";
    browser_.SetWindowPos(nullptr, 0, 0, 800, 600, SWP_NOZORDER);
    browser_.BrowseToPath(kp::Utf8ToWide((root_ / "photos").string()).c_str());
    ASSERT_TRUE(browser_test::WaitUntil([&] { return browser_.Folder().GetCounts().items == 4; }, true));
  }
  // The file names of the photos in the open statistics dialog, sorted; the dialog closed.
  static std::vector<std::string> PhotosShown() {
    auto* dialog = dynamic_cast<CStatisticsDlg*>(CWnd::FromHandlePermanent(::GetActiveWindow()));
    std::vector<std::string> names;
    if (!dialog) return {"(no statistics)"};
    for (int i = 0; i < dialog->itemCount; ++i) {
      wchar_t path[MAX_PATH] = {};
      dialog->items[i]->GetFilePath(path, MAX_PATH);
      names.push_back(fs::path(kp::WideToUtf8(path)).filename().string());
    }
    std::sort(names.begin(), names.end());
    ClickInActive(IDCANCEL);
    return names;
  }
};

using Names = std::vector<std::string>;

}  // namespace

TEST_F(BrowserStatisticsTest, TheChosenPhotosAndThoseOfChosenFoldersOnRequest) {
  struct Case {
    const char* what;
    Names selected;  // none: the whole folder
    int answer;      // to the sub-folder question; 0 when none is to come
    Names shown;     // none: no statistics
  };
  const Case cases[] = {
      {"two photos", {"a.jpg", "b.jpg"}, 0, {"a.jpg", "b.jpg"}},
      {"a folder, its photos wanted", {"trip"}, IDYES, {"c.jpg", "d.jpg", "e.jpg"}},
      {"a folder, its photos not wanted", {"trip"}, IDNO, {}},
      {"a photo and a folder, cancelled", {"a.jpg", "trip"}, IDCANCEL, {}},
      {"the whole folder with its sub-folders", {}, IDYES, {"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"}},
      {"the whole folder alone", {}, IDNO, {"a.jpg", "b.jpg"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.selected.empty()) {
      browser_.Folder().DeselectAll();
    } else {
      Select(c.selected);
    }
    std::wstring question, caption;
    Names shown;
    std::vector<std::function<void()>> steps;
    if (c.answer != 0) {
      steps.push_back([&] {
        question = ActiveMessage();
        caption = ActiveCaption();
        ClickInActive(c.answer);
      });
    }
    if (!c.shown.empty()) steps.push_back([&] { shown = PhotosShown(); });
    Steps(steps);
    const HWND active = ::GetActiveWindow();
    ::SendMessageW(browser_.GetSafeHwnd(), WM_COMMAND, kStatistics, 0);
    EXPECT_EQ(shown, c.shown);
    if (c.answer != 0) {
      EXPECT_NE(question.find(L"sub-folders"), std::wstring::npos) << kp::WideToUtf8(question);
      EXPECT_EQ(caption, L"Statistics");
    }
    EXPECT_EQ(::GetActiveWindow(), active) << "nothing left open";
  }
}
