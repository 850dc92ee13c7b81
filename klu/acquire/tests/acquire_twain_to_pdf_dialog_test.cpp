// SPDX-License-Identifier: GPL-3.0-or-later
// The scan-to-PDF dialog on the headless host with the scanner bridge not running: pages
// handed to it while it is open become pages of the file at their resolution, read back by
// pdfinfo, with the count shown; the ended bridge closes the dialog with OK after pages and
// with Cancel without any.
#include "klu/acquire/acquire_twain_to_pdf_dialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kba/kim_prepare.h"
#include "kba/runtime.h"
#include "klu/tests/language_module.h"
#include "klu/utils/twain_helper.h"
#include "platform/ui/host_null.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/tests/dialog_items.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;

// A point is 1/72 inch, so each side is pixels * 72 / dpi, rounded to the nearest: 2480 * 72 / 300
// = 595.2 gives 595, and 3508 gives 841.92, so 842. The third case has a different resolution on
// each axis, and the last shows 7 * 72 / 600 = 0.84 rounding up to 1.
TEST(ScannedPageRect, PixelsAtTheResolutionRoundedToPoints) {
  struct Case {
    int width, height;
    double xDpi, yDpi;
    LONG right, bottom;
  } const cases[] = {{2480, 3508, 300, 300, 595, 842},
                     {2480, 3508, 0, 0, 595, 842},  // none stored: 300 dots per inch
                     {100, 50, 72, 144, 100, 25},
                     {7, 7, 600, 600, 1, 1}};
  for (const Case& c : cases) {
    const RECT page = ScannedPageRect(c.width, c.height, c.xDpi, c.yDpi);
    EXPECT_EQ((std::vector<LONG>{page.left, page.top, page.right, page.bottom}),
              (std::vector<LONG>{0, 0, c.right, c.bottom}))
        << c.width << "x" << c.height << " at " << c.xDpi;
  }
}

class AcquireTwainToPdf : public testing::Test {
 protected:
  void SetUp() override {
    KbaInit();
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
  }
  void TearDown() override { KbaDone(); }

  // The caller owns the image and must release it with KIMDeleteImage. A dpi of 0 stores no
  // resolution at all, which is how the fallback to 300 is reached.
  static HIMAGE Page(int width, int height, double dpi) {
    const HIMAGE image = KIMCreateImage(width, height, 24);
    if (dpi > 0) KimSetImageResolution(image, dpi, dpi, 1);
    return image;
  }

  null_host::Scope host_;
  const KluLanguageModule texts_;
  CTwainHelper bridge_;
  const fs::path dir_ = kelvo::test::MakeTempDir("twain_to_pdf");
};

TEST_F(AcquireTwainToPdf, PagesHandedOverBecomePagesAndTheEndedBridgeClosesWithOk) {
  const fs::path pdf = dir_ / "scan.pdf";
  std::vector<std::wstring> shown;
  INT_PTR result = 0;
  {
    // The inner block destroys the dialog before pdfinfo reads the file, so whatever the dialog
    // does on destruction has happened by then.
    CAcquireFromTWAINtoPDF dialog(nullptr, bridge_, pdf.wstring().c_str(), TRUE, CompressionTypes{}, L"Scans",
                                  L"", L"", L"");
    // Queued before DoModal, which does not return until the dialog has closed.
    null_host::WhenIdle([&] {
      const HWND w = ::GetActiveWindow();
      shown.push_back(ItemText(w, CAcquireFromTWAINtoPDF::kCountId));
      for (const double dpi : {300.0, 0.0, 150.0}) {
        const HIMAGE page = Page(2480, 3508, dpi);
        dialog.AddPage(page);
        // The image is deleted as soon as AddPage returns, so AddPage has to be finished with the
        // handle by then.
        KIMDeleteImage(page);
      }
      shown.push_back(ItemText(w, CAcquireFromTWAINtoPDF::kCountId));
    });
    result = dialog.DoModal();
    EXPECT_EQ(dialog.PageCount(), 3);
  }
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(shown, (std::vector<std::wstring>{L"Pages scanned: 0", L"Pages scanned: 3"}));
  const std::string info = kelvo::test::RunProgram("/usr/bin/pdfinfo", {"-f", "1", "-l", "3", pdf.string()}).out;
  EXPECT_NE(info.find("Title:           Scans"), std::string::npos) << info;
  EXPECT_NE(info.find("Pages:           3"), std::string::npos) << info;
  EXPECT_NE(info.find("Page    1 size:  595 x 842 pts"), std::string::npos) << info;
  EXPECT_NE(info.find("Page    2 size:  595 x 842 pts"), std::string::npos) << "no resolution: 300 dpi\n" << info;
  // Half the resolution doubles the page: 2480 * 72 / 150 = 1190.4 and 3508 * 72 / 150 = 1683.84,
  // rounded to 1190 and 1684.
  EXPECT_NE(info.find("Page    3 size:  1190 x 1684 pts"), std::string::npos) << info;
}

TEST_F(AcquireTwainToPdf, ABridgeEndedBeforeAnyPageClosesWithCancel) {
  // No idle action answers this dialog; DoModal returns only because the dialog closes itself once
  // it finds the bridge ended.
  CAcquireFromTWAINtoPDF dialog(nullptr, bridge_, (dir_ / "none.pdf").wstring().c_str(), FALSE, CompressionTypes{},
                                L"", L"", L"", L"");
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(dialog.PageCount(), 0);
}

}  // namespace
