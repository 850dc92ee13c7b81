// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's PDF slide show command on the headless host: with nothing selected every photo
// of the folder becomes a page, through the slide show dialog, the PDF settings and the save
// dialog, read back by pdfinfo, and the chosen file is remembered.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "kba/registry.h"
#include "klu/acquire/pdf_slideshow_dialog.h"
#include "klu/browser/frame/tests/photo_folder.h"
#include "klu/browser/tests/browser_window_test.h"
#include "klu/dialogs/assign/tests/dialog_steps.h"
#include "platform/ui/file_dialog.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

constexpr UINT kPdfSlideshow = 10070;

class BrowserSlideshowTest : public BrowserWindowTest {
 protected:
  BrowserSlideshowTest()
      : BrowserWindowTest("Software\\KelvoBrowserSlideshowTest", L"BrowserSlideshowTestMain", "slideshow") {}
  void SetUp() override {
    BrowserWindowTest::SetUp();
    fs::create_directories(root_ / "photos");
    browser_test::MakePhoto(root_ / "photos" / "a.jpg", "4000x1000");
    browser_test::MakePhoto(root_ / "photos" / "b.jpg", "60x80");
    // No reader is started by the test.
    KbaSaveRegBOOLW(L"Dialogs\\PDFConfig", L"ViewResultInReader", FALSE, 0);
    browser_.SetWindowPos(nullptr, 0, 0, 800, 600, SWP_NOZORDER);
    browser_.BrowseToPath(kp::Utf8ToWide((root_ / "photos").string()).c_str());
    ASSERT_TRUE(browser_test::WaitUntil([&] { return browser_.Folder().GetCounts().items == 2; }, true));
  }
};

}  // namespace

TEST_F(BrowserSlideshowTest, EveryPhotoOfTheFolderBecomesAPageOfTheChosenFile) {
  EXPECT_TRUE(Enabled(kPdfSlideshow));
  const fs::path pdf = root_ / "show.pdf";
  Steps({[] { ClickInActive(IDOK); }, [] { ClickInActive(IDOK); },
         [&] {
           ::SetDlgItemTextW(::GetActiveWindow(), kFileNameId, pdf.wstring().c_str());
           ClickInActive(IDOK);
         }});
  ::SendMessageW(browser_.GetSafeHwnd(), WM_COMMAND, kPdfSlideshow, 0);
  ASSERT_TRUE(fs::exists(pdf));
  const std::string info = kelvo::test::RunProgram("/usr/bin/pdfinfo", {"-f", "1", "-l", "2", pdf.string()}).out;
  EXPECT_NE(info.find("Pages:           2"), std::string::npos) << info;
  EXPECT_NE(info.find("Page    1 size:  425 x 106 pts"), std::string::npos) << info;
  EXPECT_NE(info.find("Page    2 size:  319 x 425 pts"), std::string::npos) << info;
  wchar_t* last = KbaLoadRegStringW(CPDFSlideshowDlg::kSettingsKey, L"LastPDFExportPath", L"", 0);
  EXPECT_EQ(std::wstring(last), pdf.wstring());
  KbaFreeLoadedStringW(last);
}
