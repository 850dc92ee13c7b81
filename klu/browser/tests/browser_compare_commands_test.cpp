// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's comparison command on the headless host, in a folder of three photos: one
// selected photo is refused with a message and no comparison; two selected compare those two;
// nothing selected compares every photo of the folder. What is compared is read from the
// comparison's thumbnail list.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "klu/browser/frame/tests/photo_folder.h"
#include "klu/browser/tests/browser_window_test.h"
#include "klu/dialogs/assign/tests/dialog_steps.h"
#include "klu/dialogs/compare_images/compare_images_dialog.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/host_null.h"
#include "platform/win/text.h"

namespace fs = std::filesystem;

namespace {

constexpr UINT kCompareImages = 10019;
constexpr UINT kOnePhotoText = 30201;

class BrowserCompareTest : public BrowserWindowTest {
 protected:
  BrowserCompareTest() : BrowserWindowTest("Software\\KelvoBrowserCompareTest", L"BrowserCompareTestMain", "compare") {}
  void SetUp() override {
    BrowserWindowTest::SetUp();
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) browser_test::MakePhoto(root_ / name, "64x48");
    browser_.BrowseToPath(kp::Utf8ToWide(root_.string()).c_str());
    ASSERT_TRUE(browser_test::WaitUntil([&] { return browser_.Folder().GetCounts().items == 3; }, true));
  }
  // The file names the comparison the command opens lists, or the message it shows instead.
  struct Answer {
    std::vector<std::string> compared;
    std::wstring message;
  };
  Answer Compare() {
    Answer answer;
    Steps({[&] {
      const HWND active = ::GetActiveWindow();
      if (auto* dialog = dynamic_cast<CCompareImagesDlg*>(CWnd::FromHandlePermanent(active))) {
        for (int i = 0; i < dialog->List().GetItemCount(); ++i) {
          answer.compared.push_back(fs::path(kp::WideToUtf8(dialog->List().GetItemText(i))).filename().string());
        }
        ClickInActive(IDCANCEL);
      } else {
        answer.message = ActiveMessage();
        ClickInActive(IDOK);
      }
    }});
    ::SendMessageW(browser_.GetSafeHwnd(), WM_COMMAND, kCompareImages, 0);
    return answer;
  }
};

}  // namespace

TEST_F(BrowserCompareTest, OnePhotoIsRefusedAndMoreAreComparedTheSelectionElseTheFolder) {
  struct Case {
    std::vector<std::string> selected;
    std::vector<std::string> compared;
    bool refused;
  };
  const Case cases[] = {
      {{"b.jpg"}, {}, true},
      {{"a.jpg", "c.jpg"}, {"a.jpg", "c.jpg"}, false},
      {{}, {"a.jpg", "b.jpg", "c.jpg"}, false},
  };
  for (const Case& c : cases) {
    Select(c.selected);
    const Answer answer = Compare();
    EXPECT_EQ(answer.compared, c.compared) << c.selected.size();
    EXPECT_EQ(answer.message, c.refused ? LoadText(kOnePhotoText) : L"") << c.selected.size();
  }
}
