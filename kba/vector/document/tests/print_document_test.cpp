// SPDX-License-Identifier: GPL-3.0-or-later
// A document printed for real through a private print server on A5 paper and read back with
// pdfinfo and pdftoppm: where natural size, fit, centre and zoom put the drawing; bands that
// leave no seam against our unbanded raster of the page; one sheet per plate, each as numpy
// separates the colours; a poster's sheets with their marks and texts; and the queries.
#include "kba/vector/render/print_document.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "kba/orv_view.h"
#include "tests/support/page_bitmap.h"
#include "kba/vector/document/tests/page_fixture.h"
#include "kba/vector/objects/device_type.h"
#include "kba/vector/render/page_outputs.h"
#include "kba/vector/tests/python_oracle.h"
#include "tests/support/pdf_pages.h"
#include "tests/support/paper_dc.h"
#include "tests/support/print_server.h"

namespace kelvo::test {
namespace {

constexpr int kA5Width = 148, kA5Height = 210;  // millimetres

// A page of the PDF in colour at the dpi, as pdftoppm draws it.
struct Raster {
  int width = 0, height = 0;
  std::string rgb;
  uint32_t At(int x, int y) const {
    const size_t at = (static_cast<size_t>(y) * width + x) * 3;
    return static_cast<uint8_t>(rgb[at]) | static_cast<uint8_t>(rgb[at + 1]) << 8 | static_cast<uint8_t>(rgb[at + 2]) << 16;
  }
  int Grey(int x, int y) const { return static_cast<int>(At(x, y) & 0xFF); }
  // The box of the pixels darker than 128 in any channel, right and bottom excluded.
  RECT Dark(RECT within) const {
    RECT box{width, height, 0, 0};
    for (LONG y = std::max<LONG>(within.top, 0); y < std::min<LONG>(within.bottom, height); ++y)
      for (LONG x = std::max<LONG>(within.left, 0); x < std::min<LONG>(within.right, width); ++x) {
        const uint32_t c = At(x, y);
        if ((c & 0xFF) < 128 || (c >> 8 & 0xFF) < 128 || (c >> 16 & 0xFF) < 128)
          box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1), std::max(box.bottom, y + 1)};
      }
    return box;
  }
};

Raster Rasterise(const std::filesystem::path& pdf, int dpi, int page) {
  const std::string number = std::to_string(page);
  const auto stem = pdf.parent_path() / ("sheet" + number);
  const RunResult run = RunProgram("/usr/bin/pdftoppm", {"-r", std::to_string(dpi), "-f", number, "-l", number,
                                                          "-singlefile", pdf.string(), stem.string()});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  std::istringstream in(ReadFileBytes(stem.string() + ".ppm"));
  Raster raster;
  std::string magic;
  int maxval = 0;
  in >> magic >> raster.width >> raster.height >> maxval;
  in.get();
  raster.rgb.assign(std::istreambuf_iterator<char>(in), {});
  return raster;
}

int Mm(double mm, int dpi) { return static_cast<int>(std::lround(mm * dpi / 25.4)); }

class PrintDocument : public PageDocumentTest {
 protected:
  void SetUp() override {
    PageDocumentTest::SetUp();
    server_ = std::make_unique<PrintServer>(MakeTempDir("cups"));
    ASSERT_TRUE(server_->Running());
    dc_ = CreatePaperDC(DMPAPER_A5);
    ASSERT_NE(dc_, nullptr);
    dpi_ = GetDeviceCaps(dc_, LOGPIXELSX);
    SetPageSize(kA5Width * 1000, kA5Height * 1000);
  }
  void TearDown() override {
    if (dc_) DeleteDC(dc_);
    server_.reset();
    PageDocumentTest::TearDown();
  }
  void SetPageSize(LONG width, LONG height) {
    SIZE size{width, height};
    uint32_t id = kLayerPageSize;
    int64_t value = reinterpret_cast<intptr_t>(&size);
    ASSERT_EQ(layers_->Properties(1, kLayerPageSetup, &id, &value, 1), S_OK);
    page_ = *data_->GetPageRect();
  }
  static tagORVPRINTPARAMS Params(uint32_t flags, float zoom = 100) {
    tagORVPRINTPARAMS params{};
    params.flags = flags;
    params.zoom = zoom;
    params.copies = 1;
    params.first_page = params.last_page = 1;
    return params;
  }
  // Prints and reads the queue's output back.
  std::filesystem::path Print(tagORVPRINTPARAMS params, uint32_t quality = 4) {
    const DeviceRecord device{24, 0, 1, quality, quality >= 6 ? 0x20004u : 0u, 0};
    EXPECT_EQ(data_->Print(dc_, &device, &params, "Kelvo page", nullptr, nullptr), S_OK);
    EXPECT_TRUE(server_->WaitUntilIdle()) << server_->ErrorLog();
    const auto copy = MakeTempDir("printed") / "job.pdf";
    std::filesystem::copy_file(server_->OutputPath(), copy);
    return copy;
  }
  // The paper's pixel of a point given in millimetres from the page's top left corner, at
  // natural size.
  int X(double mm) const { return Mm(mm, dpi_); }

  std::unique_ptr<PrintServer> server_;
  HDC dc_ = nullptr;
  int dpi_ = 0;
};

TEST_F(PrintDocument, NaturalSizeZoomFitAndCentrePlaceTheDrawingWhereTheySay) {
  Box(1, 0, {20, 30, 60, 50}, RGB(0, 0, 0));
  const int horz = GetDeviceCaps(dc_, HORZRES), off_x = GetDeviceCaps(dc_, PHYSICALOFFSETX);
  const int phys_w = GetDeviceCaps(dc_, PHYSICALWIDTH), phys_h = GetDeviceCaps(dc_, PHYSICALHEIGHT);
  struct Case {
    const char* name;
    uint32_t flags;
    float zoom;
    RECT expected;  // paper pixels
    int slack;
  };
  // At 50 per cent the page's corner stays at the paper's and the rest shrinks towards it from
  // the printable area's corner.
  const int lm = off_x, tm = GetDeviceCaps(dc_, PHYSICALOFFSETY);
  const auto half = [&](int paper, int margin) { return margin + (paper - margin) / 2; };
  const int fit_width = horz * 40 / 42;
  const std::vector<Case> cases{
      {"natural", 0, 100, {X(20), X(30), X(60), X(50)}, 2},
      {"half", 0, 50, {half(X(20), lm), half(X(30), tm), half(X(60), lm), half(X(50), tm)}, 2},
      {"centred", kPrintCentre, 100, {phys_w / 2 - X(20), phys_h / 2 - X(10), phys_w / 2 + X(20), phys_h / 2 + X(10)}, 3},
      {"fitted", kPrintFit, 100, {off_x + (horz - fit_width) / 2, 0, off_x + (horz + fit_width) / 2, 0}, 4},
  };
  for (const Case& c : cases) {
    const auto pdf = Print(Params(c.flags, c.zoom));
    EXPECT_EQ(PdfInfoValue(pdf, "Pages"), "1") << c.name;
    const Raster sheet = Rasterise(pdf, dpi_, 1);
    ASSERT_EQ(sheet.width, phys_w) << c.name;
    const RECT dark = sheet.Dark({0, 0, sheet.width, sheet.height});
    EXPECT_NEAR(dark.left, c.expected.left, c.slack) << c.name;
    EXPECT_NEAR(dark.right, c.expected.right, c.slack) << c.name;
    if (c.flags & kPrintFit) {
      EXPECT_NEAR((dark.top + dark.bottom) / 2, tm + GetDeviceCaps(dc_, VERTRES) / 2, c.slack) << c.name;
    } else {
      EXPECT_NEAR(dark.top, c.expected.top, c.slack) << c.name;
      EXPECT_NEAR(dark.bottom, c.expected.bottom, c.slack) << c.name;
    }
  }
}

TEST_F(PrintDocument, BandsLeaveNoSeamAgainstTheUnbandedRaster) {
  // Shapes across many band edges, one of them see-through, so that the page goes in bands.
  Box(1, 0, {5, 5, 140, 60}, RGB(230, 120, 20));
  Box(1, 0, {10, 40, 130, 200}, RGB(20, 90, 200), Fill(RGB(110, 110, 110), kRecordTransparency));
  Box(1, 0, {70, 100, 145, 205}, RGB(30, 160, 60));
  ASSERT_EQ(data_->CanDrawDirect(1, kPageWithoutMaster), 0);
  const auto pdf = Print(Params(0), 6);
  const Raster banded = Rasterise(pdf, dpi_, 1);
  // Ours: the page drawn in one image of the paper's size at the same class.
  const int phys_w = GetDeviceCaps(dc_, PHYSICALWIDTH), phys_h = GetDeviceCaps(dc_, PHYSICALHEIGHT);
  ASSERT_EQ(banded.width, phys_w);
  PageBitmap ours(phys_w, phys_h);
  PageOutput output;
  output.bitmap = ours.bitmap();
  output.device = {24, kOutputBitmap, 1, 6, 0x20004, 0};
  // The paper's own size at the printer's resolution, from the page's corner: natural size.
  const RECT client{0, 0, phys_w, phys_h};
  const RECT paper{page_.left, page_.top, page_.left + phys_w * 25400 / dpi_, page_.top + phys_h * 25400 / dpi_};
  ours.Deselect();
  ASSERT_EQ(data_->DrawPageToBitmap(output, &client, 1, &paper, nullptr), S_OK);
  ours.Reselect();
  const int off_x = GetDeviceCaps(dc_, PHYSICALOFFSETX), off_y = GetDeviceCaps(dc_, PHYSICALOFFSETY);
  const auto on_band_edge = [&](int v, int offset) { return std::abs((v - offset + 400) % 400) <= 1 || (v - offset) % 400 == 399; };
  // The printer prints its printable area alone.
  const int right = off_x + GetDeviceCaps(dc_, HORZRES), bottom = off_y + GetDeviceCaps(dc_, VERTRES);
  int band_pixels = 0, seams = 0, inside = 0, apart = 0;
  for (int y = off_y; y < bottom; ++y)
    for (int x = off_x; x < right; ++x) {
      const uint32_t a = banded.At(x, y), b = ours.At(x, y);
      int most = 0;
      for (int shift : {0, 8, 16}) most = std::max(most, std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)));
      if (on_band_edge(x, off_x) || on_band_edge(y, off_y)) {
        ++band_pixels;
        seams += most > 48;
      } else {
        ++inside;
        apart += most > 48;
      }
    }
  EXPECT_GT(band_pixels, 4 * phys_h);
  // Anti-aliased edges of the shapes may differ by a level; a seam would differ along a band.
  EXPECT_LE(seams, band_pixels / 200) << "seams";
  EXPECT_LE(apart, inside / 1000) << "away from the bands";
}

TEST_F(PrintDocument, SeparationsPrintOneSheetPerPlateAsNumpySeparatesTheColours) {
  const std::vector<COLORREF> colours{RGB(0, 128, 255), RGB(64, 64, 64), RGB(255, 0, 0), RGB(200, 180, 40)};
  for (size_t i = 0; i < colours.size(); ++i) {
    const LONG top = 20 + 40 * static_cast<LONG>(i);
    Box(1, 0, {20, top, 120, top + 30}, colours[i]);
  }
  const auto pdf = Print(Params(kPrintSeparations | kPrintPlateCyan | kPrintPlateBlack));
  EXPECT_EQ(PdfInfoValue(pdf, "Pages"), "2");
  std::ostringstream cases;
  for (int sheet = 1; sheet <= 2; ++sheet) {
    const Raster plate = Rasterise(pdf, 72, sheet);
    for (size_t i = 0; i < colours.size(); ++i) {
      const int y = Mm(35 + 40.0 * i, 72), x = Mm(70, 72);
      cases << (sheet == 1 ? "cyan" : "black") << ' ' << (colours[i] & 0xFF) << ' ' << (colours[i] >> 8 & 0xFF) << ' '
            << (colours[i] >> 16 & 0xFF) << ' ' << plate.Grey(x, y) << ' ' << plate.At(x, y) << '\n';
    }
  }
  // The plate's grey: the ink in whole per cent of the colour's own inks after the black is
  // taken out, printed as 255 less that share of 255.
  const char* script = R"(
import sys, numpy as np
rows = [l.split() for l in open(sys.argv[1])]
rgb = np.array([[int(r[1]), int(r[2]), int(r[3])] for r in rows], dtype=np.int64)
k = np.min(255 - rgb, axis=1)
c = (255 - rgb[:, 0] - k) * 100 // 255
k_per_cent = k * 100 // 255
ink = np.where(np.array([r[0] for r in rows]) == 'cyan', c, k_per_cent)
want = (100 - ink) * 255 // 100
got = np.array([int(r[4]) for r in rows])
grey = np.array([int(r[5]) for r in rows]) == got * 0x010101
bad = [' '.join(r) + ' want ' + str(w) for r, w, g, e in zip(rows, want, got, grey) if abs(w - g) > 2 or not e]
print('ok' if not bad else '; '.join(bad))
)";
  EXPECT_EQ(PythonVerdict(script, cases.str()), "ok\n");
}

TEST_F(PrintDocument, APosterPrintsEachTileWithItsMarksNumberAndOverlapText) {
  tagORVPRINTPARAMS size = Params(kPrintPoster | kPrintQuery | kPrintTileSize);
  ASSERT_EQ(data_->Print(dc_, nullptr, &size, "q", nullptr, nullptr), S_OK);
  // Two tiles across, one down.
  SetPageSize(size.column * 2 - 2000, static_cast<LONG>(size.row) - 2000);
  Box(1, 0, {5, 5, 50, 50}, RGB(0, 0, 0));
  tagORVPRINTPARAMS count = Params(kPrintPoster | kPrintQuery | kPrintCountTiles);
  ASSERT_EQ(data_->Print(dc_, nullptr, &count, "q", nullptr, nullptr), S_OK);
  EXPECT_EQ(count.column, 2);
  EXPECT_EQ(count.row, 1u);
  const auto pdf = Print(Params(kPrintPoster));
  EXPECT_EQ(PdfInfoValue(pdf, "Pages"), "2");
  const Raster first = Rasterise(pdf, dpi_, 1);
  const int off_x = GetDeviceCaps(dc_, PHYSICALOFFSETX), off_y = GetDeviceCaps(dc_, PHYSICALOFFSETY);
  const int g = dpi_ * 50 / 254, a = dpi_ * 10 / 254;
  const int left = off_x + g, top = off_y + g;
  // The corner mark of the top left corner: g to the left and g upwards (the sheet's pixels may
  // lie one off the printable area's offset).
  EXPECT_LT(first.Dark({left - g / 2, top - 1, left - g / 2 + 1, top + 2}).left, first.width);
  EXPECT_LT(first.Dark({left - 1, top - g / 2, left + 2, top - g / 2 + 1}).left, first.width);
  EXPECT_EQ(first.Dark({left - g + 4, top - g + 4, left - 4, top - 4}).right, 0);
  // The tile's number on the line a above the top edge, from g right of the left edge.
  const RECT number = first.Dark({left + g - 2, top - a - g, left + 4 * g, top - a + 2});
  EXPECT_NEAR(number.left, left + g, 4);
  EXPECT_LE(number.bottom, top - a + 2);
  // The overlap text centred above the content, turned along its left edge.
  const int right = off_x + GetDeviceCaps(dc_, HORZRES) - g;
  const RECT above = first.Dark({left + 4 * g, top - a - g, right - g, top - a + 2});
  EXPECT_NEAR((above.left + above.right) / 2, (left + right) / 2, 6);
  // Along the left edge at half the height (drawn across: the platform's fonts are not turned).
  const int middle = (top + off_y + GetDeviceCaps(dc_, VERTRES) - g) / 2;
  const RECT beside = first.Dark({off_x, middle - g, left - a + 2, middle + g});
  EXPECT_LE(beside.bottom, middle + 2);
  EXPECT_GT(beside.bottom, middle - g);
  // The black square lies inside the content, 5 mm from the page's corner.
  EXPECT_NEAR(first.Dark({left + 2, top + 2, left + Mm(60, dpi_), top + Mm(60, dpi_)}).left, left + Mm(5, dpi_), 3);
}

TEST_F(PrintDocument, QueriesCountStepsBandsAndCopiesWithoutPrinting) {
  Box(1, 0, {20, 20, 60, 60}, RGB(0, 0, 0));
  const int horz = GetDeviceCaps(dc_, HORZRES), vert = GetDeviceCaps(dc_, VERTRES);
  struct Case {
    const char* name;
    uint32_t quality, raster_resolution;
    bool see_through;
    int steps;
  };
  const auto bands = [&](int band) { return ((horz + band - 1) / band) * ((vert + band - 1) / band); };
  const std::vector<Case> cases{
      {"direct", 4, 0, false, 1},
      {"no object needs compositing", 6, 0, false, 1},
      {"banded", 6, 0, true, bands(400)},
      {"banded at half the resolution", 6, static_cast<uint32_t>(dpi_ / 2), true, bands(800)},
  };
  for (const Case& c : cases) {
    if (c.see_through) Box(1, 0, {30, 30, 40, 40}, RGB(0, 0, 255), Fill(RGB(100, 100, 100), kRecordTransparency));
    tagORVPRINTPARAMS params = Params(kPrintQuery | kPrintCountSteps);
    params.raster_resolution = c.raster_resolution;
    params.column = 77;
    params.copies = 0;
    const DeviceRecord device{24, 0, 1, c.quality, 0, 0};
    EXPECT_EQ(data_->Print(dc_, &device, &params, "q", nullptr, nullptr), S_OK) << c.name;
    EXPECT_EQ(params.column, c.steps) << c.name;
    EXPECT_EQ(params.copies, 1u) << c.name;
  }
  tagORVPRINTPARAMS missing = Params(0);
  EXPECT_EQ(data_->Print(dc_, nullptr, &missing, "q", nullptr, nullptr), E_INVALIDARG);
  EXPECT_EQ(data_->Print(nullptr, nullptr, &missing, "q", nullptr, nullptr), E_INVALIDARG);
  ASSERT_TRUE(server_->WaitUntilIdle());
  EXPECT_FALSE(std::filesystem::exists(server_->OutputPath())) << "a query prints nothing";
}

TEST_F(PrintDocument, TheDocumentInterfacePrintsTheRangeAsOneJobWithTheDocumentName) {
  ASSERT_EQ(document_->AddPageAfter(1), S_OK);
  Box(1, 0, {20, 20, 60, 60}, RGB(0, 0, 0));
  Box(2, 0, {80, 120, 120, 160}, RGB(0, 0, 0));
  tagORVPRINTPARAMS params = Params(0);
  params.last_page = 2;
  params.copies = 0;
  const tagDEVICETYPE device{0, 1, 4, 0};
  EXPECT_EQ(document_->PrintPages(dc_, &device, &params, "Album pages", nullptr), S_OK);
  EXPECT_EQ(params.copies, 1u);
  ASSERT_TRUE(server_->WaitUntilIdle());
  EXPECT_EQ(PdfInfoValue(server_->OutputPath(), "Pages"), "2");
  EXPECT_NE(server_->PageLog().find("Album pages"), std::string::npos) << server_->PageLog();
  const Raster second = Rasterise(server_->OutputPath(), 72, 2);
  const RECT dark = second.Dark({0, 0, second.width, second.height});
  EXPECT_NEAR(dark.left, Mm(80, 72), 2);
  EXPECT_NEAR(dark.top, Mm(120, 72), 2);
  EXPECT_EQ(document_->PrintPages(nullptr, &device, &params, "x", nullptr), E_INVALIDARG);
  EXPECT_EQ(document_->PrintPages(dc_, &device, nullptr, "x", nullptr), E_INVALIDARG);
}

TEST_F(PrintDocument, TheDocumentsSettingsChooseTheMarksAndFramesOfPrintedPages) {
  const auto set = [&](int32_t layer, uint32_t id, int64_t value) {
    ASSERT_EQ(layers_->Properties(1, layer, &id, &value, 1), S_OK) << layer << ' ' << id;
  };
  struct Case {
    const char* name;
    bool master, frame, marks;
    int64_t mask;
    uint32_t flags;
  };
  const std::vector<Case> cases{
      {"nothing", false, false, false, 0x1F, 0},
      {"master page", true, false, false, 0x1F, kDrawMasterPage},
      {"page frame", false, true, false, 0, kDrawPage},
      {"crop marks and bars", false, false, true, 0x12, kDrawCropMarks | kDrawColourBars},
      {"every mark", true, true, true, 0x1F,
       kDrawMasterPage | kDrawPage | kDrawRegistrationMarks | kDrawCropMarks | kDrawPageInfo | kDrawDate | kDrawColourBars},
  };
  for (const Case& c : cases) {
    set(kLayerMasterPage, kLayerPrintable, c.master);
    set(kLayerPageSetup, kLayerPrintable, c.frame);
    set(kLayerDisplayElements, kLayerPrintable, c.marks);
    set(kLayerDisplayElements, kLayerElementMask, c.mask);
    EXPECT_EQ(data_->GetPrintDecorationFlags(kDrawCropMarks | 0x4), c.flags | 0x4) << c.name;
  }
  // Crop marks of a page smaller than the paper, centred on it: 3 to 9 mm out from the page's
  // top left corner, which lies 24 mm in and 30 mm down.
  set(kLayerDisplayElements, kLayerElementMask, 0x2);
  set(kLayerMasterPage, kLayerPrintable, 0);
  set(kLayerPageSetup, kLayerPrintable, 0);
  SetPageSize(100000, 150000);
  Box(1, 0, {0, 0, 100, 150}, RGB(200, 200, 200));
  // One-pixel lines of the printer's resolution: read at that resolution.
  const Raster sheet = Rasterise(Print(Params(kPrintCentre)), dpi_, 1);
  const int corner_x = X(24), corner_y = X(30), slack = X(0.6);
  const RECT leftward = sheet.Dark({0, corner_y - slack, corner_x, corner_y + slack});
  EXPECT_NEAR(leftward.left, X(15), slack);
  EXPECT_NEAR(leftward.right, X(21), slack);
  const RECT upward = sheet.Dark({corner_x - slack, 0, corner_x + slack, corner_y});
  EXPECT_NEAR(upward.top, X(21), slack);
  EXPECT_NEAR(upward.bottom, X(27), slack);
}

TEST_F(PrintDocument, AFittedOrCentredPageWithoutObjectsTakesNoSheet) {
  ASSERT_EQ(document_->AddPageAfter(1), S_OK);
  Box(2, 0, {20, 20, 60, 60}, RGB(0, 0, 0));
  for (uint32_t flags : {kPrintFit, kPrintCentre}) {
    tagORVPRINTPARAMS params = Params(flags);
    params.last_page = 2;
    const auto pdf = Print(params);
    EXPECT_EQ(PdfInfoValue(pdf, "Pages"), "1") << flags;
  }
}

TEST_F(PrintDocument, ACallerOwnedDocumentTakesThePagesOfTwoCalls) {
  Box(1, 0, {20, 20, 60, 60}, RGB(0, 0, 0));
  const DOCINFOA info{sizeof(DOCINFOA), "Two calls", nullptr, nullptr, 0};
  ASSERT_GT(StartDocA(dc_, &info), 0);
  const DeviceRecord device{24, 0, 1, 4, 0, 0};
  for (int i = 0; i < 2; ++i) {
    tagORVPRINTPARAMS params = Params(kPrintCallerDocument);
    EXPECT_EQ(data_->Print(dc_, &device, &params, "Two calls", nullptr, nullptr), S_OK);
  }
  ASSERT_GT(EndDoc(dc_), 0);
  ASSERT_TRUE(server_->WaitUntilIdle());
  EXPECT_EQ(PdfInfoValue(server_->OutputPath(), "Pages"), "2");
}

}  // namespace
}  // namespace kelvo::test
