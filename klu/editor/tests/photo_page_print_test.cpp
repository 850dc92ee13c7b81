// SPDX-License-Identifier: GPL-3.0-or-later
// A photo's page printed for real through a private print server: to a file and to the
// queue, read back with Poppler's tools, qpdf and the server's records. The photo lands where
// the placement put it and the caption's text lies in its band at its alignment.
#include "klu/editor/photo_page_print.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "kba/runtime.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/publish/print/photo_placement.h"
#include "klu/publish/print/print_image_preview.h"
#include "platform/gdi/dc.h"
#include "platform/print/print_job.h"
#include "platform/ui/host_null.h"
#include "tests/support/pdf_pages.h"
#include "tests/support/print_server.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using kelvo::test::RunProgram;
using kelvo::test::DarkBox;
using kelvo::test::GreyPage;
using kelvo::test::PdfInfoValue;
using kelvo::test::RasteriseFirstPage;

// One raster pixel is 25400 / 150, about 169 micrometres, so the pixel tolerances in the checks
// below are about 0.17 mm each.
constexpr int kRasterDpi = 150;

// Adding 0.5 before the cast rounds to the nearest pixel for positions that are not negative:
// 100000 micrometres give 590.55, hence 591.
int AtRaster(int micrometres) { return static_cast<int>(micrometres * kRasterDpi / 25400.0 + 0.5); }

class PhotoPagePrintTest : public testing::Test {
 protected:
  void SetUp() override {
    KbaInit();
    theThemeManager.Initialize(0, 0, 100, 0);
    folder_ = kelvo::test::MakeTempDir("photo_page");
    ResetPhotoPrintSettings(settings_);
    settings_.sizeType = kPrintSizeCustom;
    // The size has the photo's own 2:3 ratio (200 x 300 pixels), so the expected rectangle does
    // not depend on cropping or letterboxing.
    settings_.imageWidth = 100000;
    settings_.imageHeight = 150000;
    settings_.caption = TRUE;
    // The outer letters are plain vertical stems without descenders, so the box around the dark
    // pixels lies close to the text's real extent.
    settings_.captionText = L"HHHHHHHHHHHH";
    // A mid-grey photo, 200 x 300 pixels.
    photo_ = KIMCreateImage(200, 300, 24);
    // Grey 100 is darker than both DarkBox thresholds used below (200 and 128), so the threshold
    // alone cannot tell photo from caption; the rows searched must separate them.
    std::memset(KIMGetBits(photo_), 100, KIMSizeImage(photo_));
  }
  void TearDown() override {
    KIMDeleteImage(photo_);
    theThemeManager.Release();
    KbaDone();
  }
  // The job for the DC's sheet with the settings' placement.
  PhotoPageJob Job(HDC dc, const std::wstring& output) {
    const PrintSheet sheet = PrintSheetFromMetrics(ReadPrinterPageMetrics(dc));
    // The band's height comes first because the placement takes it into account, and the caption's
    // rectangle is then derived from the placed photo.
    const int band = PhotoCaptionBandHeight(settings_.captionFont);
    const PhotoPixels pixels{KIMWidth(photo_), KIMHeight(photo_), 0, 0};
    PhotoPageJob job;
    job.image = photo_;
    job.imageRect = PlacePhoto(settings_, pixels, band, sheet);
    job.printableRect = sheet.printable;
    job.captionRect = PhotoCaptionRect(settings_, job.imageRect, band);
    // The job only points at the fixture's settings and borrows its photo. The rectangles are
    // computed here, so a setting such as the caption's alignment must be changed before this
    // call.
    job.settings = &settings_;
    job.plan = PlanPrintColours(0, false, 24, 0);
    job.title = L"Grey photo";
    job.output = output;
    return job;
  }
  // The caller owns the DC and deletes it. The tests start their print server before calling this,
  // as the DC names that server's queue.
  static HDC A4Portrait() {
    DEVMODEW devmode{};
    // Only members flagged here count as set in a DEVMODE; without the flags the paper and
    // orientation below would be ignored.
    devmode.dmFields = DM_PAPERSIZE | DM_ORIENTATION;
    devmode.dmPaperSize = DMPAPER_A4;
    devmode.dmOrientation = DMORIENT_PORTRAIT;
    return CreateDCW(L"WINSPOOL", L"kelvo-pdf", nullptr, &devmode);
  }

  // As a member, the scope is entered before SetUp runs and left after TearDown, so it spans all
  // the work of a test.
  kp::ui::null_host::Scope host_;
  fs::path folder_;
  PhotoPrintSettings settings_;
  HIMAGE photo_ = 0;
};

TEST_F(PhotoPagePrintTest, ThePhotoAndItsCaptionLandWhereThePlacementPutThem) {
  kelvo::test::PrintServer server(kelvo::test::MakeTempDir("cups"));
  ASSERT_TRUE(server.Running());
  struct Case {
    int align;  // of the caption: 0 left, 1 centre, 2 right
  };
  for (const Case c : {Case{1}, Case{0}, Case{2}}) {
    settings_.captionAlign = c.align;
    const HDC dc = A4Portrait();
    ASSERT_NE(nullptr, dc);
    const fs::path pdf = folder_ / ("page" + std::to_string(c.align) + ".pdf");
    const PhotoPageJob job = Job(dc, pdf.wstring());
    ASSERT_TRUE(PrintPhotoPage(dc, job));
    DeleteDC(dc);
    EXPECT_EQ("1", PdfInfoValue(pdf, "Pages"));
    // qpdf exits with a nonzero code for warnings too, so 0 demands a file without either errors
    // or warnings.
    EXPECT_EQ(0, RunProgram("/usr/bin/qpdf", {"--check", pdf.string()}).exit_code);
    double width = 0, height = 0;
    // If the text cannot be parsed both sizes stay 0 and the checks fail. A4's 210 mm are 210 /
    // 25.4 * 72 = 595.28 points.
    std::sscanf(PdfInfoValue(pdf, "Page size").c_str(), "%lf x %lf", &width, &height);
    EXPECT_NEAR(595.28, width, 1.0) << "A4";
    EXPECT_NEAR(841.89, height, 1.0);

    const GreyPage page = RasteriseFirstPage(pdf, kRasterDpi);
    const RECT want{AtRaster(job.imageRect.left), AtRaster(job.imageRect.top), AtRaster(job.imageRect.right),
                    AtRaster(job.imageRect.bottom)};
    // The search stops at the photo's lower edge to keep the caption out of the box, which is why
    // the bottom is expected at want.bottom - 1.
    const RECT photo = DarkBox(page, 200, 0, want.bottom - 1);
    EXPECT_NEAR(want.left, photo.left, 1) << "align " << c.align;
    EXPECT_NEAR(want.top, photo.top, 1);
    EXPECT_NEAR(want.right, photo.right, 1);
    EXPECT_NEAR(want.bottom - 1, photo.bottom, 1);
    // This checks the placement itself: A4 is about 1240 pixels wide here and the photo 591, so
    // its left edge belongs near 324.
    EXPECT_NEAR((page.width - (want.right - want.left)) / 2, want.left, 1) << "centred on the sheet";

    const int bandTop = AtRaster(job.captionRect.top), bandBottom = AtRaster(job.captionRect.bottom);
    // Starting below the photo keeps its equally dark pixels out of the text's box.
    const RECT text = DarkBox(page, 128, want.bottom + 1, page.height);
    ASSERT_LT(text.left, text.right) << "the caption's text is printed";
    EXPECT_GE(text.top, bandTop - 1) << "inside its band";
    EXPECT_LE(text.bottom, bandBottom + 2);
    const int centre = (text.left + text.right) / 2, middle = (want.left + want.right) / 2;
    if (c.align == 1) EXPECT_NEAR(middle, centre, 3) << "centred";
    if (c.align == 0) EXPECT_NEAR(want.left, text.left, 3) << "at the left";
    if (c.align == 2) EXPECT_NEAR(want.right, text.right, 3) << "at the right";
  }
}

TEST_F(PhotoPagePrintTest, AJobToTheQueueArrivesWithItsTitleAndPaper) {
  kelvo::test::PrintServer server(kelvo::test::MakeTempDir("cups"));
  ASSERT_TRUE(server.Running());
  const HDC dc = A4Portrait();
  ASSERT_NE(nullptr, dc);
  ASSERT_TRUE(PrintPhotoPage(dc, Job(dc, L"")));
  DeleteDC(dc);
  // Queued jobs are processed after the print call returns, so the output, the job list and the
  // page log are read only once the server is idle.
  ASSERT_TRUE(server.WaitUntilIdle());
  EXPECT_EQ("1", PdfInfoValue(server.OutputPath(), "Pages"));
  EXPECT_NE(std::string::npos, server.Client("lpstat", {"-W", "completed", "-o"}).find("kelvo-pdf"));
  EXPECT_NE(std::string::npos, server.PageLog().find("Grey photo iso_a4_210x297mm")) << server.PageLog();
}

TEST_F(PhotoPagePrintTest, ARefusedFileLeavesNothingAndSaysSo) {
  kelvo::test::PrintServer server(kelvo::test::MakeTempDir("cups"));
  ASSERT_TRUE(server.Running());
  const HDC dc = A4Portrait();
  ASSERT_NE(nullptr, dc);
  // The folder "missing" is never created, so the output file cannot be opened.
  const fs::path pdf = folder_ / "missing" / "page.pdf";
  EXPECT_FALSE(PrintPhotoPage(dc, Job(dc, pdf.wstring())));
  DeleteDC(dc);
  EXPECT_FALSE(fs::exists(pdf));
  // An empty folder also rules out a leftover temporary file or a newly made "missing" folder; the
  // server's own files lie in a separate temporary folder.
  EXPECT_TRUE(fs::is_empty(folder_));
}

}  // namespace
