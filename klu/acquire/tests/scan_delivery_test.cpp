// SPDX-License-Identifier: GPL-3.0-or-later
// Scanned pages on the headless host: the free name a template leads to and the counter stored
// after it, the question when no name is free, and the scanner's name, the scan time and the
// resolution in the saved file, read back by exiftool, kept or dropped by the metadata mode.
#include "klu/acquire/scan_delivery.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "kba/kim_format_ids.h"
#include "klu/acquire/acquire_twain_to_pdf_dialog.h"
#include "klu/utils/twain_helper.h"
#include "platform/win/file_handles.h"
#include "kba/kim_prepare.h"
#include "kba/registry.h"
#include "kba/runtime.h"
#include "klu/shell/shell_helpers.h"
#include "klu/tests/language_module.h"
#include "platform/ui/button.h"
#include "platform/ui/host_null.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/tests/dialog_items.h"
#include "platform/win/clock.h"
#include "platform/win/format.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;

// The tests hand images made in memory to the delivery functions and read the saved files back
// with outside tools. The null host lets message boxes be answered from idle handlers. Stored
// counters are read with -1 as the default, which tells a missing value from a stored one.
class ScanDelivery : public testing::Test {
 protected:
  void SetUp() override {
    KbaInit();
    KbaSetRegRoot("Software\\KelvoScanDeliveryTest");
    KbaDeleteRegKeyW(nullptr, nullptr);
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
  }
  void TearDown() override { KbaDone(); }

  // The name is the template with {C} replaced by the counter, padded to the given digits: counter
  // 7 with 2 digits gives "07". Folder and extension are joined on as they are, hence the slash
  // and the dot.
  ScanToFileTarget Target(const wchar_t* nameTemplate, int counter, int digits) const {
    ScanToFileTarget target;
    target.folder = dir_.wstring() + L"/";
    target.nameTemplate = nameTemplate;
    target.extension = L".jpg";
    target.format = tagKbaFormatInfo{kKimFormatJPEG, 0, 90, 0, 0, 0, 0};
    target.counter = counter;
    target.digits = digits;
    return target;
  }
  // The pixels are left as created, since the tests look at size and metadata. The resolution is
  // set on the image itself, from where it has to reach the file.
  static HIMAGE Page(double dpi) {
    const HIMAGE page = KIMCreateImage(40, 30, 24);
    KimSetImageResolution(page, dpi, dpi, 1);
    return page;
  }
  // The -s3 option prints the bare value. A tag that is missing gives an empty string, which is
  // what the dropped case expects.
  std::string Exif(const std::string& name, const std::string& tag) const {
    std::string value =
        kelvo::test::RunProgram("/usr/bin/exiftool", {"-s3", "-" + tag, (dir_ / name).string()}).out;
    while (!value.empty() && value.back() == '\n') value.pop_back();
    return value;
  }

  null_host::Scope host_;
  const KluLanguageModule texts_;
  const fs::path dir_ = kelvo::test::MakeTempDir("scan_delivery");
};

TEST_F(ScanDelivery, TheNextFreeCounterNameIsSavedAndTheCounterAfterItStored) {
  kelvo::test::WriteFileBytes(dir_ / "Scan07.jpg", "taken");
  // Scan07 is taken, so the page becomes Scan08 and 9 is stored for the next scan.
  ScanToFileTarget target = Target(L"Scan{C}", 7, 2);
  SaveScannedPage(nullptr, Page(300), target);
  EXPECT_EQ(kelvo::test::RunProgram("/usr/bin/identify", {"-format", "%wx%h", (dir_ / "Scan08.jpg").string()}).out,
            "40x30");
  EXPECT_EQ(KbaLoadRegIntW(L"Dialogs\\Scan", L"CounterStart", -1, 0, 0, 0), 9);
}

TEST_F(ScanDelivery, ATakenNameWithoutCounterEndsTheSearchAndIsAsked) {
  kelvo::test::WriteFileBytes(dir_ / "Scan.jpg", "taken");
  ScanToFileTarget target = Target(L"Scan", 1, 1);
  std::wstring tried;
  // Without {C} a second try would give the same name, so the search stops with an empty result.
  // The name tried comes back through the second argument for use in the question.
  EXPECT_EQ(FindFreeScanPath(target, tried), L"");
  EXPECT_EQ(tried, (dir_ / "Scan.jpg").wstring());
  std::wstring asked;
  // The handler must be in place before the save, which waits in the message box. It does nothing
  // until the box is there, then notes the text and answers No.
  null_host::WhenIdle([&] {
    const HWND box = ActiveMessageBox();
    if (!box) return;
    asked = BoxText(box);
    ::SendDlgItemMessageW(box, IDNO, BM_CLICK, 0, 0);
  });
  SaveScannedPage(nullptr, Page(300), target);
  EXPECT_EQ(asked, kp::FormatW(LoadText(kNoFreeScanNameText).c_str(), tried.c_str()));
  // The default coming back means that the counter was not written.
  EXPECT_EQ(KbaLoadRegIntW(L"Dialogs\\Scan", L"CounterStart", -1, 0, 0, 0), -1) << "nothing was saved";
}

TEST_F(ScanDelivery, ThePageCarriesTheScannerTheTimeAndItsResolutionUnlessTheModeDropsThem) {
  KbaSaveRegStringW(L"Preferences", L"LastTWAINSource", L"Test scanner", 0);
  SYSTEMTIME now{};
  ::GetLocalTime(&now);
  // Written with colons as in an Exif date, so that it can be compared with the first ten
  // characters of the tag. The time of day is left out.
  const std::string today = kp::WideToUtf8(kp::FormatW(L"%04d:%02d:%02d", now.wYear, now.wMonth, now.wDay));
  // Mode 0 keeps the scanner's name and mode 3 drops it. The resolution is expected in both files,
  // since it belongs to the picture and not to the dropped metadata.
  const struct {
    int mode;
    const char* name;
    const char* model;
  } cases[] = {{0, "kept0.jpg", "Test scanner"}, {3, "dropped0.jpg", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    ScanToFileTarget target = Target(c.mode == 0 ? L"kept{C}" : L"dropped{C}", 0, 1);
    target.metadataMode = c.mode;
    const HIMAGE page = Page(150);
    // Comes before the save, so that the scanner's name and the scan time are there when the file
    // is written.
    PrepareScannedImage(page);
    SaveScannedPage(nullptr, page, target);
    EXPECT_EQ(Exif(c.name, "Model"), c.model);
    EXPECT_EQ(Exif(c.name, "XResolution"), "150");
    if (c.mode == 0) EXPECT_EQ(Exif(c.name, "DateTimeOriginal").substr(0, 10), today);
  }
}

TEST_F(ScanDelivery, ThePageOfAHandleIsLoadedAndItsFileDeleted) {
  const fs::path page = dir_ / "page.png";
  ASSERT_EQ(kelvo::test::RunProgram("/usr/bin/convert", {"-size", "64x48", "xc:orange", page.string()}).exit_code, 0);
  // Sharing for deletion matters because TakeScannedFile removes the file while this handle has
  // been opened on it.
  const HANDLE file = ::CreateFileW(page.wstring().c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  const HIMAGE image = TakeScannedFile(file);
  ASSERT_NE(image, 0u);
  EXPECT_EQ((std::vector<int>{KIMWidth(image), KIMHeight(image)}), (std::vector<int>{64, 48}));
  EXPECT_FALSE(fs::exists(page)) << "the temporary page is gone";
  // The image taken from the file belongs to the caller, who has to delete it.
  KIMDeleteImage(image);
  // A null handle gives no image rather than an error.
  EXPECT_EQ(TakeScannedFile(nullptr), 0u);
}

TEST_F(ScanDelivery, APageGoesToThePdfDialogTheFilesOrTheEditor) {
  // Counts the calls of the editor callback. The final 1 shows that pages for the PDF dialog or
  // for files, and the missing image, do not reach it.
  int offered = 0;
  const auto editor = [&offered](HIMAGE) {
    ++offered;
    return FALSE;
  };
  CTwainHelper bridge;
  // The dialog is never run here; it collects pages without a window.
  CAcquireFromTWAINtoPDF collector(nullptr, bridge, (dir_ / "scan.pdf").wstring().c_str(), FALSE, CompressionTypes{},
                                   L"", L"", L"", L"");
  ScanDestination pdf;
  pdf.pdfDialog = &collector;
  EXPECT_FALSE(DeliverScannedImage(nullptr, Page(300), pdf, editor)) << "the frame keeps no copy";
  EXPECT_EQ(collector.PageCount(), 1);
  ScanDestination files;
  files.files = std::make_unique<ScanToFileTarget>(Target(L"page{C}", 1, 1));
  // TRUE for a page saved to a file, while the PDF dialog's page above gives FALSE. With neither
  // target the editor's own answer is passed on.
  EXPECT_TRUE(DeliverScannedImage(nullptr, Page(300), files, editor));
  EXPECT_TRUE(fs::exists(dir_ / "page1.jpg"));
  ScanDestination none;
  EXPECT_FALSE(DeliverScannedImage(nullptr, Page(300), none, editor)) << "the editor refused it";
  // Image 0 is turned away before the editor is asked.
  EXPECT_FALSE(DeliverScannedImage(nullptr, 0, none, editor));
  EXPECT_EQ(offered, 1);
}

}  // namespace
