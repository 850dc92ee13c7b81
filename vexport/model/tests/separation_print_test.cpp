// SPDX-License-Identifier: GPL-3.0-or-later
// Colour separations printed for real: the print engine with the views' page drawing puts a page
// of a cyan and a magenta rectangle through the test's print server, one sheet per plate, and
// Poppler's tools read the PDF it writes back.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/paper_dc.h"
#include "tests/support/pdf_pages.h"
#include "tests/support/print_server.h"
#include "tests/support/test_support.h"
#include "vexport/model/color.h"
#include "vexport/model/document.h"
#include "vexport/model/document_face.h"
#include "vexport/model/document_print.h"
#include "vexport/model/styles.h"
#include "vexport/objects/rect_shapes.h"
#include "vexport/view/output_device.h"
#include "vexport/view/page_drawing.h"

namespace {

using namespace vexport;

constexpr int32_t kMm = 1000;
constexpr int kDpi = 25;

// A box in millimetres of an A4 sheet.
struct Box {
  int left, top, right, bottom;
};
// Rectangles of cyan, of magenta, and of both inks in part, with their amounts in per cent.
const struct {
  Box box;
  BYTE cyan, magenta;
} kShapes[] = {{{20, 30, 80, 90}, 100, 0}, {{110, 150, 180, 260}, 0, 100}, {{110, 30, 180, 90}, 40, 70}};
constexpr Box kBetween{20, 150, 80, 260};

void AddRectangle(CKWDoc* document, CNode* layer, const Box& box, BYTE cyan, BYTE magenta) {
  // The paper lies in the middle of the document's sheet.
  const RECT& paper = document->GetAttachedData()->page;
  const LONG left = paper.left + box.left * kMm, right = paper.left + box.right * kMm;
  const LONG top = paper.top + box.top * kMm, bottom = paper.top + box.bottom * kMm;
  auto* shape = new CRectangle;
  const POINT corners[4] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
  shape->SetCorners(corners, nullptr);
  CFillStyle fill;
  fill.SetType(CFillStyle::kSolid);
  CColor colour;
  colour.SetCMYK(cyan, magenta, 0, 0);
  fill.SetColor(&colour);
  shape->SetFillStyle(&fill, nullptr);
  document->AddObject(document->GetPage(1), layer, shape, nullptr, 0);
}

// The mean grey of a box's middle (a millimetre and a half in from its edges, where the
// printer's rounding cannot reach) on a raster of the sheet.
int MeanGrey(const kelvo::test::GreyPage& page, const Box& box) {
  const auto pixel = [](double mm) { return static_cast<int>(mm * kDpi / 25.4); };
  long sum = 0, n = 0;
  for (int y = pixel(box.top + 1.5); y < pixel(box.bottom - 1.5) && y < page.height; ++y)
    for (int x = pixel(box.left + 1.5); x < pixel(box.right - 1.5) && x < page.width; ++x, ++n) sum += page.At(x, y);
  return n > 0 ? static_cast<int>(sum / n) : -1;
}

TEST(SeparationPrintTest, EachPlateSheetShowsTheShapesInTheGreyOfItsInksAmount) {
  kelvo::test::PrintServer server(kelvo::test::MakeTempDir("separations"));
  ASSERT_TRUE(server.Running());
  view::InstallPageDrawing();
  CKWDoc* document = new CKWDoc;
  document->AddPage(nullptr, 0);
  document->AddLayer("A", 1, 0, 1, 0, 1);
  document->AddPage(nullptr, 0);
  tagORVDOCINFO setup{};
  setup.paper_width = 8.27f;
  setup.paper_height = 11.69f;
  document->SetPageSetup(0x04, &setup);
  CNode* layer = nullptr;
  document->FindLayer(document->GetPage(1), "A", &layer);
  for (const auto& shape : kShapes) AddRectangle(document, layer, shape.box, shape.cyan, shape.magenta);

  HDC printer = kelvo::test::CreatePaperDC(DMPAPER_A4);
  ASSERT_NE(printer, nullptr);
  // A printer that is not a PostScript one, at a quality that draws straight onto its pages.
  view::DeviceType type{4, 1, 1, 1, 4};
  auto* info = reinterpret_cast<tagORVRENDERINFO*>(&type);
  tagORVPRINTRECORD record{kPrintSeparations | 0x02 | 0x04, 100.0f, 1, 1, 1, 0, 0, 0};
  EXPECT_EQ(PrintDocument(document, printer, info, &record, "plates", nullptr, nullptr), S_OK);
  DeleteDC(printer);
  SetPageDrawing(nullptr);
  document->Release();
  ASSERT_TRUE(server.WaitUntilIdle()) << server.ErrorLog();

  const auto pdf = server.OutputPath();
  EXPECT_EQ(kelvo::test::PdfInfoValue(pdf, "Pages"), "2") << "a sheet for each plate asked for";
  // A plate's sheet is the grey of its ink's amount: full ink black, none white.
  for (int sheet = 1; sheet <= 2; ++sheet) {
    SCOPED_TRACE(sheet);
    const kelvo::test::GreyPage page = kelvo::test::RasterisePage(pdf, kDpi, sheet);
    ASSERT_GT(page.width, 0);
    for (const auto& shape : kShapes) {
      const int amount = sheet == 1 ? shape.cyan : shape.magenta;
      EXPECT_NEAR(MeanGrey(page, shape.box), (100 - amount) * 255 / 100, 4)
          << "the shape at " << shape.box.left << "," << shape.box.top << " mm";
    }
    EXPECT_GT(MeanGrey(page, kBetween), 250) << "the paper between the shapes";
  }
}

}  // namespace
