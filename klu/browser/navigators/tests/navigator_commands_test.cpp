// SPDX-License-Identifier: GPL-3.0-or-later
// The commands the navigator window hands to the current browser, on the headless host with a
// real browser on a folder of real photos: a command is handed over and runs there, while an
// update request or a question whether a handler exists leaves the browser as it was.
#include "klu/browser/navigator_window.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "klu/browser/frame/tests/photo_folder.h"
#include "klu/browser/tests/browser_window_test.h"
#include "platform/ui/afx/afxmsg.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;

// The browser's "select all"; the navigator hands it over.
constexpr UINT kSelectAll = 10087;
// A browser command the navigator keeps out of (it selects the photos by shape).
constexpr UINT kSelectLandscape = 10090;

class NavigatorCommandsTest : public BrowserWindowTest {
 protected:
  NavigatorCommandsTest()
      : BrowserWindowTest("Software\\KelvoNavigatorCommandsTest", L"NavigatorCommandsMain", "navcmd") {}

  void SetUp() override {
    BrowserWindowTest::SetUp();
    const fs::path photos = root_ / "photos";
    fs::create_directories(photos);
    for (const char* name : {"a.jpg", "b.jpg"}) browser_test::MakePhoto(photos / name, "64x48");
    coordinator_.AddBrowser(&browser_);
    kp::ComPtr<IKluPath> folder;
    ASSERT_EQ(KluCreateShellPathFromPath(kp::Utf8ToWide(photos.string()).c_str(), folder.Put()), S_OK);
    browser_.BrowseToFolder(folder.Get());
    ASSERT_TRUE(browser_test::WaitUntil([&] { return browser_.Folder().GetCounts().items == 2; }, true));
    ASSERT_TRUE(host_.CreateIn(CWnd::FromHandle(main_), 2));
  }
  void TearDown() override {
    host_.DestroyWindow();
    coordinator_.RemoveBrowser(&browser_);
    BrowserWindowTest::TearDown();
  }

  size_t Selected() const { return browser_.Folder().GetItemArray(KDA_LIST_SELECTION).size(); }

  CKluNavigator host_;
};

TEST_F(NavigatorCommandsTest, OnlyAHandedOverCommandReachesTheBrowser) {
  enum Ask { kRun, kUpdate, kHandlerQuery };
  struct Case {
    const char* name;
    UINT id;
    Ask ask;
    BOOL answer;
    size_t selectedAfter;
  };
  const Case cases[] = {
      {"the command runs in the browser", kSelectAll, kRun, TRUE, 2},
      {"an update request", kSelectAll, kUpdate, FALSE, 0},
      {"the question whether a handler exists", kSelectAll, kHandlerQuery, TRUE, 0},
      {"a browser command the navigator keeps out of", kSelectLandscape, kRun, FALSE, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    browser_.Folder().DeselectAll();
    ASSERT_EQ(Selected(), 0u);
    CCmdUI update;
    update.m_nID = c.id;
    AFX_CMDHANDLERINFO handler{};
    const BOOL answer = c.ask == kUpdate ? host_.OnCmdMsg(c.id, CN_UPDATE_COMMAND_UI, &update, nullptr)
                        : c.ask == kHandlerQuery ? host_.OnCmdMsg(c.id, CN_COMMAND, &update, &handler)
                                                 : host_.OnCmdMsg(c.id, CN_COMMAND, nullptr, nullptr);
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(Selected(), c.selectedAfter);
  }
}

}  // namespace
