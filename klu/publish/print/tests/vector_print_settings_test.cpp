// SPDX-License-Identifier: GPL-3.0-or-later
// The vector print record: stored choices held to their ranges at opening, the poster's chosen
// sheets as lists, and a poster of a real page document printed from the record through a
// private print server, read back with pdfinfo and pdftoppm against our own raster of each tile.
#include "klu/publish/print/vector_print_settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "kba/registry.h"
#include "klu/publish/print/poster_sheets.h"
#include "klu/publish/print/tests/vector_document_fixture.h"
#include "tests/support/pdf_pages.h"
#include "tests/support/paper_dc.h"
#include "tests/support/print_server.h"
#include "tests/support/test_support.h"

namespace {

using VectorPrintRecord = VectorDocumentTest;

// One value at a time goes into the registry, the record is loaded, and the matching field is read
// back. A stored scale of 0 comes back as 1 and 1500 as 999, while 250 passes unchanged because it
// is already in range.
TEST_F(VectorPrintRecord, StoredChoicesAreHeldToTheirRangesAndOpeningStartsAfresh) {
  struct Case {
    const wchar_t* name;
    int stored;
    // A pointer to member lets one loop check a different field in each case, so a new ranged
    // setting needs only a new row in the table.
    int VectorPrintSettings::*field;
    int expected;
  };
  const Case cases[] = {
      {kVectorPrintScale, 0, &VectorPrintSettings::scale, 1},
      {kVectorPrintScale, 1500, &VectorPrintSettings::scale, 999},
      {kVectorPrintScale, 250, &VectorPrintSettings::scale, 250},
      {kVectorPrintCorners, 7, &VectorPrintSettings::corners, 1},
      {kVectorPrintCorners, -2, &VectorPrintSettings::corners, 0},
      {kVectorPrintDpiType, 9, &VectorPrintSettings::dpiType, 4},
      {kVectorPrintImageReduceDpi, -3, &VectorPrintSettings::imageReduceDpi, 0},
      {kVectorPrintImageReduceDpi, 3, &VectorPrintSettings::imageReduceDpi, 3},
  };
  for (const Case& c : cases) {
    // The value has to be stored before the load, which is what reads it. Values from earlier
    // cases stay in the registry, so each case looks only at its own field.
    KbaSaveRegIntW(kVectorPrintKey, c.name, c.stored, 0);
    const VectorPrintSettings settings = LoadVectorPrintSettings(1, document_);
    EXPECT_EQ(settings.*c.field, c.expected) << static_cast<int>(c.name[0]) << " stored " << c.stored;
  }
  struct Choice {
    int stored, expected;
  };
  // The choice is an index from 0 to 2: 5 is brought down to 2, -1 is raised to 0, and 1 stays as
  // it is.
  for (const Choice& c : {Choice{5, 2}, Choice{-1, 0}, Choice{1, 1}}) {
    KbaSaveRegIntW(kVectorPrintKey, kVectorPrintSelection, c.stored, 0);
    const VectorPrintSettings settings = LoadVectorPrintSettings(1, document_);
    EXPECT_EQ(VectorPageChoice(settings), c.expected) << "selection stored " << c.stored;
    // The three flags are added as 0 or 1, so a sum of 1 rules out both no choice and two choices
    // at once.
    EXPECT_EQ(settings.allPages + settings.pageRange + settings.selectionOnly, 1) << "exactly one choice";
  }
  KbaSaveRegIntW(kVectorPrintKey, kVectorPrintCopies, 7, 0);
  // The page passed in is 3, and it becomes both ends of the range. A stored count of 7 copies
  // still opens as 1.
  const VectorPrintSettings opened = LoadVectorPrintSettings(3, document_);
  EXPECT_EQ(opened.copies, 1) << "copies are written, never read";
  EXPECT_EQ(opened.fromPage, 3);
  EXPECT_EQ(opened.toPage, 3);
  EXPECT_EQ(opened.printMethod, 5);
  EXPECT_FALSE(opened.poster);
  EXPECT_EQ(opened.document, document_);
}

TEST_F(VectorPrintRecord, ThePostersChosenSheetsBecomeRowMajorLists) {
  struct Case {
    const char* what;
    int columns, rows;
    // An index is row * columns + column, counted from 0. In a grid 3 wide, index 4 is therefore
    // column 1 of row 1.
    std::vector<int> unchosen;  // row-major indices
    bool all;
    std::vector<int> columnList, rowList;
  };
  // The expected lists count from 1, unlike the indices. Leaving out 1, 2, 4 and 5 of a 3 x 2 grid
  // keeps indices 0 and 3, which are column 1 of row 1 and column 1 of row 2: columns {1, 1}, rows
  // {1, 2}.
  const Case cases[] = {
      {"every sheet", 3, 2, {}, true, {}, {}},
      {"a page on one sheet", 1, 1, {}, true, {}, {}},
      {"sheets 1 and 4 of 3 x 2", 3, 2, {1, 2, 4, 5}, false, {1, 1}, {1, 2}},
      {"the last column of 2 x 3", 2, 3, {0, 2, 4}, false, {2, 2, 2}, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    PosterSheetGrid grid;
    grid.Reset(c.columns, c.rows);
    // Reset leaves every sheet chosen, so one Toggle takes a sheet out. An index listed twice
    // would put it back.
    for (int index : c.unchosen) grid.Toggle(index % c.columns, index / c.columns);
    VectorPrintSettings settings;
    StorePosterSheets(grid, settings);
    EXPECT_EQ(settings.allSheets, c.all ? TRUE : FALSE) << c.what;
    // When every sheet is chosen the count is 0, not the number of sheets: the allSheets flag
    // carries that case, and the vectors built below from the two pointers are then empty.
    EXPECT_EQ(settings.sheetCount, static_cast<int>(c.columnList.size())) << c.what;
    EXPECT_EQ(std::vector<int>(settings.sheetColumns, settings.sheetColumns + settings.sheetCount), c.columnList)
        << c.what;
    EXPECT_EQ(std::vector<int>(settings.sheetRows, settings.sheetRows + settings.sheetCount), c.rowList) << c.what;
    if (c.all) {
      EXPECT_EQ(settings.sheetColumns, nullptr) << c.what << ": no lists";
    }
    // StorePosterSheets leaves its lists with the record, so each case frees them before its
    // settings go out of scope.
    FreePosterSheetLists(settings);
  }
}

// Adds a private print server and an A5 printer device context to the document fixture. Tests
// print through dc_, wait for the server, then compare its PDF with a raster the page engine draws
// directly.
class VectorPosterPrint : public VectorDocumentTest {
 protected:
  void SetUp() override {
    VectorDocumentTest::SetUp();
    server_ = std::make_unique<kelvo::test::PrintServer>(kelvo::test::MakeTempDir("cups"));
    ASSERT_TRUE(server_->Running());
    dc_ = kelvo::test::CreatePaperDC(DMPAPER_A5);
    ASSERT_NE(dc_, nullptr);
  }
  void TearDown() override {
    // A failed assertion in SetUp can leave dc_ null, hence the check. Teardown runs in the
    // reverse order of setup: the device context goes first, then the server, then the document.
    if (dc_) DeleteDC(dc_);
    server_.reset();
    VectorDocumentTest::TearDown();
  }
  std::vector<uint8_t> TileRaster(const RECT& area, int width, int height) const;
  // The printed sheet's content, where the tile (column and row from 0, of that size in
  // document units) lies on the page, against our own raster of the tile.
  void ExpectSheetShowsTile(const kelvo::test::GreyPage& sheet, int column, int row, SIZE tileSize) const;

  std::unique_ptr<kelvo::test::PrintServer> server_;
  // A raw handle owned by the fixture, created in SetUp and deleted in TearDown.
  HDC dc_ = nullptr;
};

// A grey pixel of a page, white outside it.
int Grey(const kelvo::test::GreyPage& page, int x, int y) {
  // The range check lets callers probe boxes that reach past the paper: outside pixels count as
  // blank instead of being read out of bounds.
  return x >= 0 && y >= 0 && x < page.width && y < page.height ? page.At(x, y) : 255;
}

// Whether a pixel darker than mid-grey lies in the box.
bool AnyDark(const kelvo::test::GreyPage& page, RECT box) {
  // Right and bottom are exclusive, so a box with equal left and right holds no pixels and gives
  // false.
  for (LONG y = box.top; y < box.bottom; ++y)
    for (LONG x = box.left; x < box.right; ++x)
      if (Grey(page, x, y) < 128) return true;
  return false;
}

// Our own grey raster of an area of page 1, drawn by the page engine into a bitmap.
std::vector<uint8_t> VectorPosterPrint::TileRaster(const RECT& area, int width, int height) const {
  // The negative height asks for rows from the top down, so pixel (x, y) is at y * width + x, the
  // same order in which the printed page is compared. At 32 bits a pixel the rows need no padding.
  BITMAPINFOHEADER header{sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  // The buffer starts white, so whatever the engine leaves unpainted reads as blank paper.
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, 0xFFFFFFFFu);
  const RECT device{0, 0, width, height};
  const uint32_t options[4] = {0, 1, 4, 0};
  const tagCOLORDATALITE* paper = nullptr;
  if (FAILED(document_->RenderPageToBitmap(pixels.data(), &header, &device, 1, &area, nullptr, nullptr, options, 0, 0,
                                           paper, 0, nullptr))) {
    // An empty result marks a failed rendering, and the caller asserts on it before indexing.
    return {};
  }
  std::vector<uint8_t> grey(pixels.size());
  for (size_t i = 0; i < pixels.size(); ++i) {
    const uint32_t c = pixels[i];
    // The darkest channel is taken, so coloured ink counts as dark too: pure red has channels 0, 0
    // and 255 and becomes 0, where an average would give 85.
    grey[i] = static_cast<uint8_t>(std::min({c & 0xFF, c >> 8 & 0xFF, c >> 16 & 0xFF}));
  }
  return grey;
}

void VectorPosterPrint::ExpectSheetShowsTile(const kelvo::test::GreyPage& sheet, int column, int row,
                                             SIZE tileSize) const {
  // g is 50/254 of an inch, or 5 mm: 118 pixels at 600 dpi. It is the margin between the printable
  // area and the poster content.
  const int dpi = GetDeviceCaps(dc_, LOGPIXELSX), g = dpi * 50 / 254;
  // Document units are thousandths of a millimetre, 25400 to the inch, so 25400 units convert to
  // exactly dpi pixels.
  const auto px = [dpi](LONG units) { return static_cast<int>(units * dpi / 25400); };
  // The rasterised sheet shows the whole paper, so the unprintable offset is added to the margin
  // to find the first content pixel.
  const int left = GetDeviceCaps(dc_, PHYSICALOFFSETX) + g, top = GetDeviceCaps(dc_, PHYSICALOFFSETY) + g;
  RECT page{};
  ASSERT_EQ(document_->GetPageRect(&page), S_OK);
  const RECT tile{page.left + column * tileSize.cx, page.top + row * tileSize.cy, page.left + (column + 1) * tileSize.cx,
                  page.top + (row + 1) * tileSize.cy};
  const int width = px(tileSize.cx), height = px(tileSize.cy);
  const std::vector<uint8_t> ours = TileRaster(tile, width, height);
  ASSERT_FALSE(ours.empty());
  // A tile in the last column or row can reach past the page, so the comparison stops at the page
  // edge. Two pixels are left out on each side, where rounding can shift an edge.
  const int across = std::min(width, px(page.right - tile.left)) - 2, down = std::min(height, px(page.bottom - tile.top)) - 2;
  int compared = 0, dark = 0, wrong = 0;
  for (int y = 2; y < down; ++y)
    for (int x = 2; x < across; ++x) {
      // Both images are reduced to dark or light at the same threshold, so small differences in
      // smoothing count only where they cross mid-grey.
      const bool ourDark = ours[static_cast<size_t>(y) * width + x] < 128;
      dark += ourDark;
      wrong += ourDark != (Grey(sheet, left + x, top + y) < 128);
      ++compared;
    }
  // More than 0.1 % of the pixels must be dark, or two blank tiles would match. Of 1,000,000
  // compared, that means over 1000 dark and, below, fewer than 5000 that differ.
  EXPECT_GT(dark, compared / 1000) << "tile " << column << "," << row << " has something to compare";
  EXPECT_LT(wrong, compared / 200) << "tile " << column << "," << row << ": " << wrong << " of " << compared;
}

TEST_F(VectorPosterPrint, ThePosterPrintsOnlyTheChosenSheetsWithTheirMarksAndNumbers) {
  // The usable size of one sheet, then a page that needs two sheets across and two down.
  const SIZE tile = MeasurePosterSheetSize(document_, dc_);
  const LONG tileWidth = tile.cx, tileHeight = tile.cy;
  // Two tiles less 3000 units (3 mm) is more than one sheet and less than two, which forces a 2 x
  // 2 poster whatever the printable area of the device.
  SetPageSize(tileWidth * 2 - 3000, tileHeight * 2 - 3000);
  AddBox({1000, 1000, 20000, 20000});                                                    // on sheet 1/1
  AddBox({tileWidth + 1000, 1000, tileWidth + 11000, 11000});                            // on sheet 2/1
  AddBox({tileWidth + 1000, tileHeight + 1000, tileWidth + 11000, tileHeight + 11000});  // on sheet 2/2
  const SIZE count = MeasurePosterSheets(document_, dc_);
  ASSERT_EQ(count.cx, 2);
  ASSERT_EQ(count.cy, 2);

  // Sheets 1 and 4 chosen, with crosses at the corners.
  VectorPrintSettings settings = LoadVectorPrintSettings(1, document_);
  settings.poster = TRUE;
  settings.corners = 1;
  PosterSheetGrid grid;
  grid.Reset(count.cx, count.cy);
  // These two calls take out indices 1 and 2 of the 2 x 2 grid, leaving 0 and 3: the top left and
  // the bottom right sheet.
  grid.Toggle(1, 0);
  grid.Toggle(0, 1);
  StorePosterSheets(grid, settings);
  tagORVPRINTPARAMS params = VectorPrintParams(settings);
  ASSERT_EQ(document_->PrintPages(dc_, nullptr, &params, "Poster", nullptr), S_OK);
  // The lists are released only once PrintPages has returned, so they stay valid while the job is
  // produced.
  FreePosterSheetLists(settings);
  // The server works on the job in its own time, so the PDF can be read only when it is idle.
  ASSERT_TRUE(server_->WaitUntilIdle()) << server_->ErrorLog();
  const auto pdf = server_->OutputPath();
  ASSERT_EQ(kelvo::test::PdfInfoValue(pdf, "Pages"), "2") << "the two chosen sheets";

  const int dpi = GetDeviceCaps(dc_, LOGPIXELSX);
  // The second distance, a, is 1 mm: 23 pixels at 600 dpi against 118 for g. It sets how far above
  // the content the sheet number is looked for.
  const int g = dpi * 50 / 254, a = dpi * 10 / 254;
  const int left = GetDeviceCaps(dc_, PHYSICALOFFSETX) + g, top = GetDeviceCaps(dc_, PHYSICALOFFSETY) + g;
  const int right = GetDeviceCaps(dc_, PHYSICALOFFSETX) + GetDeviceCaps(dc_, HORZRES) - g;
  // Rasterising at the printer's own resolution makes a PDF pixel equal a device pixel, so
  // positions worked out from the device context apply directly.
  const kelvo::test::GreyPage first = kelvo::test::RasterisePage(pdf, dpi, 1);
  const kelvo::test::GreyPage second = kelvo::test::RasterisePage(pdf, dpi, 2);
  // Without this check an empty raster would read as white everywhere, and the later checks would
  // report missing marks instead.
  ASSERT_GT(first.width, 0);
  ASSERT_GT(second.width, 0);
  // Crosses: the mark of the top right corner reaches back along the top edge as well.
  EXPECT_TRUE(AnyDark(first, {right - g / 2, top - 1, right - g / 2 + 1, top + 2})) << "a cross at the corner";
  // The sheet number on the line above the top edge, one that differs between the sheets.
  const RECT number{left + g - 2, top - a - g, left + 4 * g, top - a + 2};
  EXPECT_TRUE(AnyDark(first, number));
  EXPECT_TRUE(AnyDark(second, number));
  int differing = 0;
  for (LONG y = number.top; y < number.bottom; ++y)
    for (LONG x = number.left; x < number.right; ++x) differing += (Grey(first, x, y) < 128) != (Grey(second, x, y) < 128);
  // Requiring more than 10 differing pixels keeps a few stray ones from passing as a different
  // number.
  EXPECT_GT(differing, 10) << "1/1 and 2/2 are different numbers";
  // Each sheet's content against our own raster of its tile.
  ExpectSheetShowsTile(first, 0, 0, tile);
  // The second PDF page is tile (1, 1), since the two sheets left out produce no page of their
  // own.
  ExpectSheetShowsTile(second, 1, 1, tile);
}

TEST_F(VectorPosterPrint, APageThatFitsOneSheetPrintsAsAPosterOfOneSheet) {
  // A page of 50 x 50 mm fits one A5 sheet with room for the margins.
  SetPageSize(50000, 50000);
  AddBox({5000, 5000, 20000, 20000});
  PosterSheetGrid grid;
  const SIZE sheets = MeasurePosterSheets(document_, dc_);
  grid.Reset(sheets.cx, sheets.cy);
  EXPECT_EQ(grid.Columns(), 1);
  EXPECT_EQ(grid.Rows(), 1);
  VectorPrintSettings settings = LoadVectorPrintSettings(1, document_);
  settings.poster = TRUE;
  StorePosterSheets(grid, settings);
  // Nothing was toggled, so the record says all sheets and holds no lists, which is why this test
  // frees none.
  EXPECT_TRUE(settings.allSheets);
  tagORVPRINTPARAMS params = VectorPrintParams(settings);
  ASSERT_EQ(document_->PrintPages(dc_, nullptr, &params, "Poster", nullptr), S_OK);
  ASSERT_TRUE(server_->WaitUntilIdle()) << server_->ErrorLog();
  ASSERT_EQ(kelvo::test::PdfInfoValue(server_->OutputPath(), "Pages"), "1");
  ExpectSheetShowsTile(kelvo::test::RasterisePage(server_->OutputPath(), GetDeviceCaps(dc_, LOGPIXELSX), 1), 0, 0,
                       MeasurePosterSheetSize(document_, dc_));
}

}  // namespace
