// SPDX-License-Identifier: GPL-3.0-or-later
// The photo print preview on the headless host: the preview bitmap it makes (fitted, never
// enlarged, carrying the photo's resolution), the placement it hands on for a photo written by
// ImageMagick, what it paints (the photo, the cross-hatched overflow, the caption), and the
// settings written and read back below a key.
#include "klu/publish/print/print_image_preview.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "kba/kim_codecs.h"
#include "kba/kim_loading.h"
#include "kba/kim_prepare.h"
#include "kba/registry.h"
#include "kba/runtime.h"
#include "klu/tests/owned_dialog_test.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/blit.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

// The colour of the overflow's hatch lines. Pixels are compared with it exactly, so the preview
// has to draw it unblended for the counts to work.
constexpr COLORREF kHatch = RGB(251, 71, 71);

// A4 at 300 dots per inch with 5 mm margins.
const PrinterPageMetrics kA4{300, 300, 2480, 3508, {59, 59, 2421, 3449}};

// Gives each test fresh settings and a folder for its photos, and owns the photos that Photo
// loads. A preview is a local of its test, so it is gone before TearDown deletes the image it
// shows.
class PrintPreviewTest : public OwnedDialogTest {
 protected:
  PrintPreviewTest() : OwnedDialogTest("Software\\KelvoPrintPreviewTest", L"PrintPreviewOwner", {400, 500}) {}
  void SetUp() override {
    OwnedDialogTest::SetUp();
    KbaInit();
    folder_ = kelvo::test::MakeTempDir("print_preview");
    ResetPhotoPrintSettings(settings_);
  }
  void TearDown() override {
    // The images go before KbaDone, in the reverse order of SetUp, while the library that made
    // them is still started.
    for (HIMAGE image : images_) KIMDeleteImage(image);
    KbaDone();
    OwnedDialogTest::TearDown();
  }
  // A photo of one colour written by ImageMagick (with its resolution when given) and read back.
  HIMAGE Photo(const std::string& size, const std::string& colour, int dpi = 0, const std::string& type = "") {
    const fs::path path = folder_ / (size + colour + type + ".png");
    std::string command = "convert -size " + size + " xc:" + colour;
    if (dpi) command += " -units PixelsPerInch -density " + std::to_string(dpi);
    if (!type.empty()) command += " -type " + type;
    command += " " + path.string();
    // EXPECT, because an ASSERT returns without a value and cannot stand in a function that
    // returns an image. Callers that need the photo check it themselves.
    EXPECT_EQ(0, std::system(command.c_str())) << command;
    const HIMAGE image =
        KimLoadImageFromFileW(path.wstring().c_str(), 0, 0, KIMLOAD_PIXELS | KIMLOAD_METADATA, nullptr, nullptr, nullptr);
    // The fixture keeps the handle and deletes it in TearDown, so a test must not delete a photo
    // it got here.
    images_.push_back(image);
    return image;
  }
  // Counts the pixels of the colour in the window's rectangle, read through its DC.
  static int Count(HWND hwnd, const RECT& r, COLORREF colour) {
    // The rectangle is in client coordinates and leaves out its right and bottom edges. Points
    // outside the window read as CLR_INVALID, which equals no real colour, so a rectangle may
    // reach past the window.
    const HDC dc = GetDC(hwnd);
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += GetPixel(dc, x, y) == colour;
    ReleaseDC(hwnd, dc);
    return n;
  }
  // Counts pixels by their red part alone, which catches the grey edges of smoothed text too. The
  // blue photo has a red part of 0 and would count as dark, so the rectangle must lie clear of it.
  // White paper and the hatch, with red 251, do not count.
  static int CountDark(HWND hwnd, const RECT& r) {
    const HDC dc = GetDC(hwnd);
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += GetRValue(GetPixel(dc, x, y)) < 160;
    ReleaseDC(hwnd, dc);
    return n;
  }

  fs::path folder_;
  PhotoPrintSettings settings_;
  std::vector<HIMAGE> images_;
};

TEST_F(PrintPreviewTest, ThePreviewBitmapFitsTheBoxNeverGrowsAndKeepsTheResolution) {
  struct Case {
    std::string size, type;
    SIZE box, expected;
  };
  // The smaller ratio decides: 1080 / 3000 = 0.36 against 1920 / 4000 = 0.48 gives 1440 x 1080. A
  // ratio above 1 is not used, so 300 x 200 stays as it is. The grey and palette photos check that
  // other pixel formats come out as 24 bits as well.
  const Case cases[] = {
      {"4000x3000", "", {1920, 1080}, {1440, 1080}},
      {"300x200", "", {1920, 1080}, {300, 200}},
      {"100x50", "Grayscale", {1920, 1080}, {100, 50}},
      {"1000x600", "Palette", {500, 500}, {500, 300}},
  };
  for (const Case& c : cases) {
    const HIMAGE photo = Photo(c.size, "orange", 240, c.type);
    ASSERT_NE(0u, photo) << c.size;
    const HIMAGE preview = CPrintImagePreview::CreatePrintPreviewBitmap(photo, c.box);
    ASSERT_NE(0u, preview) << c.size;
    EXPECT_EQ(c.expected.cx, KIMWidth(preview)) << c.size;
    EXPECT_EQ(c.expected.cy, KIMHeight(preview)) << c.size;
    EXPECT_EQ(24, KIMbpp(preview)) << c.size;
    double dpiX = 0, dpiY = 0;
    KimGetImageResolution(preview, dpiX, dpiY);
    // PNG stores whole pixels per metre, so 240 dpi becomes 9449 and reads back as about 240.005.
    // The tolerance covers that.
    EXPECT_NEAR(240, dpiX, 0.5) << c.size;
    EXPECT_NEAR(240, dpiY, 0.5) << c.size;
    // Steps whole scan lines by KIMGetScanBytes, since lines may be padded, then three bytes per
    // pixel. The bytes lie in the order blue, green, red.
    const BYTE* centre = KIMGetBits(preview) + KIMGetScanBytes(preview) * (KIMHeight(preview) / 2) +
                         3 * (KIMWidth(preview) / 2);
    const COLORREF orange = RGB(255, 165, 0);
    // A grey photo turned into 24 bits has the same value in all three channels.
    const bool grey = c.type == "Grayscale";
    EXPECT_NEAR(grey ? 173 : GetBValue(orange), centre[0], 3) << c.size;
    EXPECT_NEAR(grey ? 173 : GetGValue(orange), centre[1], 3) << c.size;
    EXPECT_NEAR(grey ? 173 : GetRValue(orange), centre[2], 3) << c.size;
    // The preview bitmap belongs to the caller, unlike the photo, which the fixture deletes.
    KIMDeleteImage(preview);
  }
}

TEST_F(PrintPreviewTest, ActualSizeUsesThePhotosResolutionAndTheRectanglesFollowTheSettings) {
  const HIMAGE photo = Photo("600x400", "red", 300);
  CPrintImagePreview preview;
  settings_.sizeType = kPrintSizeActual;
  settings_.posAlign = 0;
  // Settings and printer geometry are handed over before Create, so the window starts with a sheet
  // to show.
  preview.SetSettings(&settings_);
  preview.SetPrinterGeometry(kA4);
  ASSERT_TRUE(preview.Create(&ownerWnd_, RECT{10, 10, 310, 410}, photo));
  preview.PlaceImage();
  const RECT image = preview.GetImageRect();
  // The margin of 59 pixels at 300 dpi is 59 * 25400 / 300 = 4995.3, so 4995. The image is 2
  // inches wide, 50800, and 400 / 300 inches high, 33867.
  EXPECT_EQ(4995, image.left);
  EXPECT_EQ(4995, image.top);
  EXPECT_EQ(50800, image.right - image.left) << "600 pixels at 300 dpi";
  EXPECT_EQ(33867, image.bottom - image.top);
  EXPECT_EQ(0, preview.GetCaptionHeight());
  EXPECT_EQ(0, preview.GetCaptionRect().bottom - preview.GetCaptionRect().top);

  settings_.caption = TRUE;
  settings_.captionPos = 0;
  // Handing the changed settings over again places the image anew; no PlaceImage call is needed
  // for the new rectangle.
  preview.SetSettings(&settings_);
  // The band's height depends on the font, so the test takes it from the preview and checks the
  // positions relative to it.
  const int band = preview.GetCaptionHeight();
  EXPECT_GT(band, 0);
  EXPECT_EQ(4995 + band, preview.GetImageRect().top) << "the band above the photo stays on the printable area";
  EXPECT_EQ(4995, preview.GetCaptionRect().top);

  preview.MoveImage(kMoveCentre);
  const RECT moved = preview.GetImageRect();
  EXPECT_EQ(50800, moved.right - moved.left);
  // (209973 - 50800 + 1) / 2 = 79587. The paper's width is used, not the printable one.
  EXPECT_EQ((209973 - 50800 + 1) / 2, moved.left) << "centred on the sheet";
  // The caption lies above the photo here, so its bottom edge has to meet the photo's top.
  EXPECT_EQ(moved.top, preview.GetCaptionRect().bottom) << "the caption moves with the photo";
}

TEST_F(PrintPreviewTest, FillOverflowsThePortraitAreaCrossHatchedAndTheCaptionIsDrawnInItsBand) {
  const HIMAGE photo = Photo("3000x2000", "blue", 300);
  CPrintImagePreview preview;
  settings_.fitType = kPrintFitFill;
  settings_.caption = TRUE;
  // A row of capitals with upright strokes leaves plenty of dark pixels even at the small scale of
  // the preview.
  settings_.captionText = L"HHHHHHHH";
  settings_.captionAlign = 1;
  preview.SetSettings(&settings_);
  preview.SetPrinterGeometry(kA4);
  ASSERT_TRUE(preview.Create(&ownerWnd_, RECT{10, 10, 310, 410}, photo));
  // Called again now that the window and the photo exist, which places the image before its
  // rectangle is read.
  preview.SetSettings(&settings_);
  const RECT image = preview.GetImageRect();
  ASSERT_LT(image.left, 0) << "full height: the photo overflows on the left";
  ASSERT_GT(image.right, 209973) << "and on the right";

  RECT client{};
  GetClientRect(preview.m_hWnd, &client);
  // Repeats the preview's own scaling to find the painted places. The inset of 10 pixels has to
  // match the one the preview draws with, or the counts below look at the wrong pixels.
  const PreviewScale view =
      FitPaperIntoBox(preview.GetPaperRect(), RECT{10, 10, client.right - 10, client.bottom - 10});
  const RECT printable = PreviewRect(view, preview.GetPrintableRect());
  const RECT shown = PreviewRect(view, image);
  // Drawn in by a pixel or two, so that border lines and rounding at the edges do not disturb the
  // count.
  const RECT inside{printable.left + 1, shown.top + 1, printable.right - 1, shown.bottom - 2};
  EXPECT_EQ(0, Count(preview.m_hWnd, inside, kHatch)) << "nothing inside the printable area is marked";
  // More than ten full rows of blue, so a stray line could not pass for the photo.
  EXPECT_GT(Count(preview.m_hWnd, inside, RGB(0, 0, 255)), (inside.right - inside.left) * 10);
  const RECT leftOverflow{shown.left, shown.top, printable.left - 1, shown.bottom - 1};
  const RECT rightOverflow{printable.right + 1, shown.top, shown.right - 1, shown.bottom - 1};
  EXPECT_GT(Count(preview.m_hWnd, leftOverflow, kHatch), 0) << "the overflow on the left is hatched";
  EXPECT_GT(Count(preview.m_hWnd, rightOverflow, kHatch), 0) << "the overflow on the right is hatched";

  const RECT band = PreviewRect(view, preview.GetCaptionRect());
  const int middle = (printable.left + printable.right) / 2;
  // Forty columns around the middle of the printable area, and two rows more than the band for the
  // rounding to pixels.
  EXPECT_GT(CountDark(preview.m_hWnd, RECT{middle - 20, band.top, middle + 20, band.bottom + 2}), 0)
      << "centred caption text";
  EXPECT_EQ(0, CountDark(preview.m_hWnd, RECT{printable.left + 1, band.top, printable.left + 20, band.bottom}))
      << "nothing at the left of a centred caption";
}

TEST_F(PrintPreviewTest, SettingsReadBackAsWrittenButTheCopiesStartAtOne) {
  PhotoPrintSettings written;
  ResetPhotoPrintSettings(written);
  written.printToFile = TRUE;
  written.copies = 5;
  written.sizeType = kPrintSizeCustom;
  written.fitType = kPrintFitFill;
  // The long side is 4 metres, the height a 400 mm wide photo of 2000 x 20000 pixels gets, so
  // reading back must not cut it to a paper size.
  written.imageWidth = 400000;
  written.imageHeight = 4000000;
  written.posType = kPrintPosExplicit;
  written.posAlign = 8;
  // A negative position must survive being stored, since an explicit corner may lie off the sheet.
  written.imageLeft = -1200;
  written.imageTop = 3400;
  written.units = 1;
  written.autoRotate = FALSE;
  written.caption = TRUE;
  written.captionTemplate = L"{NAME}";
  written.captionFont.lfHeight = -40;
  written.captionFont.lfWeight = 700;
  written.captionPos = 0;
  written.captionAlign = 2;
  SavePhotoPrintSettings(L"Dialogs\\Print\\LastUsed", written);
  EXPECT_EQ(5, KbaLoadRegIntW(L"Dialogs\\Print\\LastUsed", L"nCopies", 0, 0, 0, 0)) << "the copies are written";

  PhotoPrintSettings read;
  LoadPhotoPrintSettings(L"Dialogs\\Print\\LastUsed", false, read);
  EXPECT_EQ(TRUE, read.printToFile);
  // The registry holds 5, as checked above, so the 1 is set by loading and not by saving.
  EXPECT_EQ(1, read.copies);
  EXPECT_EQ(kPrintSizeCustom, read.sizeType);
  EXPECT_EQ(kPrintFitFill, read.fitType);
  EXPECT_EQ(400000, read.imageWidth);
  EXPECT_EQ(4000000, read.imageHeight);
  EXPECT_EQ(kPrintPosExplicit, read.posType);
  EXPECT_EQ(8, read.posAlign);
  EXPECT_EQ(-1200, read.imageLeft);
  EXPECT_EQ(3400, read.imageTop);
  EXPECT_EQ(1, read.units);
  EXPECT_EQ(FALSE, read.autoRotate);
  EXPECT_EQ(TRUE, read.caption);
  EXPECT_EQ(L"{NAME}", read.captionTemplate);
  EXPECT_EQ(-40, read.captionFont.lfHeight);
  EXPECT_EQ(700, read.captionFont.lfWeight);
  EXPECT_EQ(0, read.captionPos);
  EXPECT_EQ(2, read.captionAlign);

  // `read` still holds the stored values and the key still exists, so the expected defaults show
  // that loading neither keeps the old fields nor looks at the key.
  LoadPhotoPrintSettings(L"Dialogs\\Print\\LastUsed", true, read);
  EXPECT_EQ(kPrintSizeFit, read.sizeType) << "defaults only";
  EXPECT_EQ(101600, read.imageWidth);
  EXPECT_EQ(L"{NAME#S:\".\"}{EXT}", read.captionTemplate);
  // The quotes are escaped in the source but count once each: 12 characters up to the first
  // closing brace and 5 for {EXT}.
  EXPECT_EQ(17u, read.captionTemplate.size());
  // A negative lfHeight asks for a character height, not a cell height.
  EXPECT_LT(read.captionFont.lfHeight, 0);
}

}  // namespace
