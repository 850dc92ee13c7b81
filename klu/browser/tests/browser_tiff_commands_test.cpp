// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's multipage TIFF commands on the headless host: the selected photos joined into
// a file named after the focused one, read back by tiffinfo, and the focused TIFF file split
// into PNG files compared by ImageMagick with the pages tiffsplit writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "klu/acquire/tiff/tests/tiff_files.h"
#include "klu/acquire/tiff/tiff_assembly_dialog.h"
#include "klu/acquire/tiff/tiff_split_dialog.h"
#include "klu/browser/frame/tests/photo_folder.h"
#include "klu/browser/tests/browser_window_test.h"
#include "klu/dialogs/assign/tests/dialog_steps.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

// Sends the browser two command numbers as a menu would, over a folder holding one 64x48 JPEG and
// one three-page TIFF. Each test asks Enabled whether the selection suits the command, queues the
// dialog's answer with Steps and only then sends the message. SendMessageW returns once the
// command is done, so the files it wrote can be compared straight after it.
constexpr UINT kTiffAssembly = 10108, kTiffSplit = 10109;

class BrowserTiffTest : public BrowserWindowTest {
 protected:
  BrowserTiffTest() : BrowserWindowTest("Software\\KelvoBrowserTiffTest", L"BrowserTiffTestMain", "tiff") {}
  void SetUp() override {
    BrowserWindowTest::SetUp();
    fs::create_directories(root_ / "photos");
    browser_test::MakePhoto(root_ / "photos" / "a.jpg", "64x48");
    kelvo::test::tiff::MakeThreePages(root_ / "photos" / "scan.tif");
    browser_.SetWindowPos(nullptr, 0, 0, 800, 600, SWP_NOZORDER);
    browser_.BrowseToPath(kp::Utf8ToWide((root_ / "photos").string()).c_str());
    // Select fails on a name the folder does not list yet, so no test begins before both files are
    // counted.
    ASSERT_TRUE(browser_test::WaitUntil([&] { return browser_.Folder().GetCounts().items == 2; }, true));
  }
};

}  // namespace

TEST_F(BrowserTiffTest, TheSelectedPhotosJoinIntoAFileNamedAfterTheFocusedOne) {
  Select({"a.jpg"});
  EXPECT_FALSE(Enabled(kTiffAssembly)) << "one photo is not joined";
  // a.jpg is clicked last and so holds the focus, which gives the result its name a_mp.tif.
  Select({"scan.tif", "a.jpg"});
  EXPECT_TRUE(Enabled(kTiffAssembly));
  Steps({[] { ClickInActive(IDOK); }});
  ::SendMessageW(browser_.GetSafeHwnd(), WM_COMMAND, kTiffAssembly, 0);
  const fs::path joined = root_ / "photos" / "a_mp.tif";
  // One page from the JPEG and three from the TIFF make 4. The bracketed index counts from 0, so
  // page [3] of the result is the scan's third page, [2].
  EXPECT_EQ(4, kelvo::test::tiff::DirectoryCount(joined));
  EXPECT_EQ("0", kelvo::test::tiff::PixelsApart(joined.string() + "[0]", (root_ / "photos" / "a.jpg").string()));
  EXPECT_EQ("0", kelvo::test::tiff::PixelsApart(joined.string() + "[3]", (root_ / "photos" / "scan.tif[2]").string()));
}

TEST_F(BrowserTiffTest, TheFocusedTiffFileSplitsIntoItsPages) {
  const fs::path reference = kelvo::test::MakeTempDir("browser-tiff-pages");
  ASSERT_EQ(0, kelvo::test::RunProgram("/usr/bin/tiffsplit", {(root_ / "photos" / "scan.tif").string(),
                                                               (reference / "page").string()}).exit_code);
  Select({"a.jpg"});
  EXPECT_FALSE(Enabled(kTiffSplit)) << "a JPEG photo is not split";
  Select({"scan.tif"});
  EXPECT_TRUE(Enabled(kTiffSplit));
  Steps({[] {
    ::SetDlgItemTextW(::GetActiveWindow(), CDlgTiffSplit::kPrefixId, L"s");
    ClickInActive(IDOK);
  }});
  ::SendMessageW(browser_.GetSafeHwnd(), WM_COMMAND, kTiffSplit, 0);
  const char* pages[] = {"pageaaa.tif", "pageaab.tif", "pageaac.tif"};
  for (int page = 0; page < 3; ++page) {
    // The prefix s typed into the dialog is followed by a three-digit number from 0, so the second
    // page is s001.png and is compared with pageaab.tif.
    const fs::path written = root_ / "photos" / ("s00" + std::to_string(page) + ".png");
    EXPECT_EQ("0", kelvo::test::tiff::PixelsApart(written.string(), (reference / pages[page]).string())) << written;
  }
}
