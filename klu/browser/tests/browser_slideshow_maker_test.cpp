// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's video slideshow command on the headless host: the slideshow maker (a stand-in
// beside the program that keeps its list file) starts with the folder's photos, or with the
// selected ones, listed in a UTF-16 file of zero-ended paths.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "klu/browser/frame/tests/photo_folder.h"
#include "klu/browser/tests/browser_window_test.h"
#include "klu/utils/path_helpers.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

constexpr UINT kVideoSlideshow = 10028;

class BrowserSlideshowMakerTest : public BrowserWindowTest {
 protected:
  BrowserSlideshowMakerTest()
      : BrowserWindowTest("Software\\KelvoBrowserSlideshowMakerTest", L"BrowserSlideshowMakerMain", "maker") {}
  void SetUp() override {
    BrowserWindowTest::SetUp();
    fs::create_directories(root_ / "photos");
    for (const char* name : {"a.jpg", "b.jpg"}) browser_test::MakePhoto(root_ / "photos" / name, "64x48");
    programs_ = kp::WideToUtf8(ProgramFolderPath());
    setenv("KELVO_KMO_RECORD", (root_ / "list").c_str(), 1);
    std::ofstream(programs_ / "kmo") << "#!/bin/sh\ncp \"${1#-filelist:}\" \"$KELVO_KMO_RECORD.part\"\n"
                                        "mv \"$KELVO_KMO_RECORD.part\" \"$KELVO_KMO_RECORD\"\n";
    chmod((programs_ / "kmo").c_str(), 0755);
    browser_.BrowseToPath(kp::Utf8ToWide((root_ / "photos").string()).c_str());
    ASSERT_TRUE(browser_test::WaitUntil([&] { return browser_.Folder().GetCounts().items == 2; }, true));
  }
  void TearDown() override {
    fs::remove(programs_ / "kmo");
    BrowserWindowTest::TearDown();
  }
  // The list the slideshow maker was started with, once it has kept it.
  std::string StartedList() {
    fs::remove(root_ / "list");
    ::SendMessageW(browser_.GetSafeHwnd(), WM_COMMAND, kVideoSlideshow, 0);
    EXPECT_TRUE(browser_test::WaitUntil([&] { return fs::exists(root_ / "list"); }, true));
    std::ifstream in(root_ / "list", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  // The list file's bytes of the photos.
  std::string Listed(std::initializer_list<const char*> names) const {
    std::wstring text;
    for (const char* name : names) text += kp::Utf8ToWide((root_ / "photos" / name).string()) + L'\0';
    return kp::WideToUtf16LEBytes(text, true);
  }

  fs::path programs_;
};

}  // namespace

TEST_F(BrowserSlideshowMakerTest, StartsTheMakerWithTheFolderOrTheSelectedPhotos) {
  browser_.Folder().DeselectAll();
  EXPECT_EQ(StartedList(), Listed({"a.jpg", "b.jpg"}));
  browser_.Folder().SelectByMouse(browser_.Folder().FindItemByFileName(L"b.jpg"), false, true, true);
  EXPECT_EQ(StartedList(), Listed({"b.jpg"}));
}
