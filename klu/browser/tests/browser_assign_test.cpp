// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's text assignment command on the headless host over a folder of real photos with
// a sub-folder tree: one photo asks the once-only question first, a selected folder asks
// whether its photos and those of its sub-folders are wanted (No leaves nothing to assign), and
// Yes writes every photo below the folder, read back with exiftool.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "klu/browser/frame/tests/photo_folder.h"
#include "klu/browser/tests/browser_window_test.h"
#include "klu/dialogs/assign/assign_dialog.h"
#include "klu/dialogs/assign/tests/dialog_steps.h"
#include "klu/dialogs/search/tests/sheet_page.h"
#include "platform/ui/host_null.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"
#include "tests/support/photo_tools.h"

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;

namespace {

constexpr UINT kAssignText = 10013;

class BrowserAssignTest : public BrowserWindowTest {
 protected:
  BrowserAssignTest() : BrowserWindowTest("Software\\KelvoBrowserAssignTest", L"BrowserAssignTestMain", "assign") {}
  void SetUp() override {
    BrowserWindowTest::SetUp();
    fs::create_directories(root_ / "photos" / "trip" / "deep");
    for (const char* name : {"a.jpg", "b.jpg", "trip/c.jpg", "trip/d.jpg", "trip/deep/e.jpg"}) {
      browser_test::MakePhoto(root_ / "photos" / name, "64x48");
    }
    browser_.SetWindowPos(nullptr, 0, 0, 800, 600, SWP_NOZORDER);
    browser_.BrowseToPath(kp::Utf8ToWide((root_ / "photos").string()).c_str());
    ASSERT_TRUE(browser_test::WaitUntil([&] { return browser_.Folder().GetCounts().items == 3; }, true));
  }
  void SelectOnly(const wchar_t* name) {
    browser_.Folder().DeselectAll();
    const KDAITEM item = browser_.Folder().FindItemByFileName(name);
    ASSERT_NE(item, nullptr);
    browser_.Folder().SelectByMouse(item, false, false, true);
  }
  void Assign(std::vector<std::function<void()>> steps) {
    Steps(std::move(steps));
    ::SendMessageW(browser_.GetSafeHwnd(), WM_COMMAND, kAssignText, 0);
  }
  // In the open assignment dialog: the title checked and typed, then OK.
  static void WriteTitle(const wchar_t* title) {
    const HWND dialog = ::GetActiveWindow();
    HWND sheet = nullptr;
    for (HWND child = ::GetWindow(dialog, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
      if (SheetPageWith(child, CAssignTextPPText::kTextFields[0].valueId) != nullptr) sheet = child;
    }
    const HWND page = SheetPageWith(sheet, CAssignTextPPText::kTextFields[0].valueId);
    ASSERT_NE(page, nullptr);
    SetButton(page, CAssignTextPPText::kTextFields[0].checkId, true);
    ::SetDlgItemTextW(page, CAssignTextPPText::kTextFields[0].valueId, title);
    ClickInActive(IDOK);
  }
};

}  // namespace

TEST_F(BrowserAssignTest, OnePhotoAsksOnceOnlyFirst) {
  SelectOnly(L"a.jpg");
  std::wstring question, opened;
  Assign({[&] {
            question = ActiveMessage();
            ClickInActive(IDCANCEL);
          }});
  // The once-only warning's HTML text holds the question as its body.
  EXPECT_NE(question.find(L"The text will be written into the selected photos. Do you want to go on?"), std::wstring::npos)
      << kp::WideToUtf8(question);
  Assign({[&] { ClickInActive(IDOK); },
          [&] {
            opened = ActiveCaption();
            WriteTitle(L"Alone");
          }});
  EXPECT_EQ(opened, L"Assign information") << "the dialog follows the question";
  EXPECT_EQ(ExifValue(root_ / "photos" / "a.jpg", "XMP-dc:Title"), "Alone");
  EXPECT_EQ(ExifValue(root_ / "photos" / "b.jpg", "XMP-dc:Title"), "");
}

TEST_F(BrowserAssignTest, AFolderAsksForItsSubfolders) {
  SelectOnly(L"trip");
  std::wstring question, nothing;
  Assign({[&] {
            question = ActiveMessage();
            ClickInActive(IDNO);
          },
          [&] {
            nothing = ActiveMessage();
            ClickInActive(IDOK);
          }});
  EXPECT_NE(question.find(L"sub-folders"), std::wstring::npos) << kp::WideToUtf8(question);
  EXPECT_FALSE(nothing.empty()) << "No leaves nothing to assign, which a message tells";
  EXPECT_EQ(ExifValue(root_ / "photos" / "trip" / "c.jpg", "XMP-dc:Title"), "");

  Assign({[&] { ClickInActive(IDYES); }, [&] { WriteTitle(L"Trip"); }});
  for (const char* name : {"trip/c.jpg", "trip/d.jpg", "trip/deep/e.jpg"}) {
    EXPECT_EQ(ExifValue(root_ / "photos" / name, "XMP-dc:Title"), "Trip") << name;
  }
  EXPECT_EQ(ExifValue(root_ / "photos" / "a.jpg", "XMP-dc:Title"), "") << "only the selected folder's photos";
}
