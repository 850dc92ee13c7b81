// SPDX-License-Identifier: GPL-3.0-or-later
// The print engine over a document of three pages with one rectangle on the first, with page
// drawing that remembers its calls: the counting runs (sheets, bands of a page that needs
// compositing, separation plates, poster tiles) on a memory device context, whose device
// answers are the screen's; and a poster printed for real through the test's print server.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "tests/support/paper_dc.h"
#include "tests/support/print_server.h"
#include "vexport/model/document.h"
#include "vexport/model/document_face.h"
#include "vexport/model/document_print.h"
#include "vexport/model/node_helpers.h"
#include "vexport/model/page.h"
#include "vexport/objects/rect_shapes.h"
#include "vexport/view/mapper.h"

namespace {

using namespace vexport;

// Page drawing that remembers what it was asked: the colour modes set and the drawings made.
struct DrawingDouble {
  // The settings and records are static because the engine calls through a table of plain function
  // pointers that carry no object. They outlive a test, so the constructor puts them back to 3, 1
  // and empty each time.
  static inline int32_t quality = 3;
  static inline int32_t vector_only = 1;
  static inline std::vector<int32_t> modes;
  static inline int drawings = 0;
  static HRESULT Mapped(const tagPAGEDRAW& draw, HDC dc, const RECT& area) {
    ++drawings;
    // The page's paper in black with its middle third white, as the mapper places them.
    const RECT& paper = draw.document->GetAttachedData()->page;
    // The whole paper is drawn on every call, whatever area was asked for, and the mapper alone
    // places it. A band or tile with a wrong offset therefore shifts the white middle, which the
    // pixel check of the band test can see.
    const RECT box = draw.mapper->DocToScreenRect(&paper);
    // Integer division leaves its remainder to the middle: a paper 100 wide gives w = 33 and a
    // white part from 33 to 67.
    const int32_t w = (paper.right - paper.left) / 3, h = (paper.bottom - paper.top) / 3;
    const RECT third{paper.left + w, paper.top + h, paper.right - w, paper.bottom - h};
    const RECT middle = draw.mapper->DocToScreenRect(&third);
    (void)area;
    FillRect(dc, &box, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    FillRect(dc, &middle, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    return S_OK;
  }
  static int32_t VectorOnly(CKWDoc*, int32_t, uint32_t) { return vector_only; }
  static int32_t Quality(const tagORVRENDERINFO*) { return quality; }
  static void SetColourMode(tagORVRENDERINFO*, int32_t mode) { modes.push_back(mode); }
  // The order of the entries is the order of the table's members. The object is static because
  // SetPageDrawing receives its address, and the table has to stay valid until the destructor
  // takes it back.
  static constexpr tagPAGEDRAWING kCalls{nullptr, nullptr, nullptr, nullptr, Mapped, VectorOnly, Quality, SetColourMode};
  DrawingDouble() {
    quality = 3;
    vector_only = 1;
    modes.clear();
    drawings = 0;
    SetPageDrawing(&kCalls);
  }
  ~DrawingDouble() { SetPageDrawing(nullptr); }
};

// The drawing is the first member, so it is installed before the document exists and withdrawn
// after TearDown has released it. The page numbers the tests pass in a record start at 1, as the
// page at index 0 comes before the three counted ones.
struct PrintTest : ::testing::Test {
  DrawingDouble drawing;
  CKWDoc* document = new CKWDoc;
  HDC memory = CreateCompatibleDC(nullptr);
  uint16_t info[8] = {};  // a target that is not a PostScript printer
  void SetUp() override {
    document->AddPage(nullptr, 0);
    document->AddLayer("A", 1, 0, 1, 0, 1);
    for (int i = 0; i < 3; ++i) document->AddPage(nullptr, 0);
    Paper(8.27f, 11.69f);
    auto* shape = new CRectangle;
    const RECT& page = document->GetAttachedData()->page;
    // The document has 25400 units to the inch, so the rectangle is one inch square and starts one
    // inch in from the page's left and top edges. Pages 2 and 3 stay empty, which the case of the
    // fitted empty page needs.
    const POINT corners[4] = {{page.left + 25400, page.top + 25400},
                              {page.left + 50800, page.top + 25400},
                              {page.left + 50800, page.top + 50800},
                              {page.left + 25400, page.top + 50800}};
    shape->SetCorners(corners, nullptr);
    CNode* layer = nullptr;
    document->FindLayer(document->GetPage(1), "A", &layer);
    // The shape goes into layer A of page 1 and the fixture never frees it itself; TearDown
    // releases just the document.
    document->AddObject(document->GetPage(1), layer, shape, nullptr, 0);
  }
  void TearDown() override {
    DeleteDC(memory);
    document->Release();
  }
  // Width and height are in inches: the poster tests pass pixels divided by pixels per inch. The
  // other fields of the setup are zero.
  void Paper(float width, float height) {
    tagORVDOCINFO setup{};
    setup.paper_width = width;
    setup.paper_height = height;
    document->SetPageSetup(0x04, &setup);
  }
  tagORVRENDERINFO* Info() { return reinterpret_cast<tagORVRENDERINFO*>(info); }
  // The parameters do not follow the order of the record's members: the copies stand before the
  // first and last page there, but come last here because most tests leave them at 1.
  tagORVPRINTRECORD Record(int32_t flags, int32_t first = 1, int32_t last = 1, int32_t copies = 1) {
    return {flags, 100.0f, copies, first, last, 0, 0, 0};
  }
};

// The number of bands expected for a device, worked out apart from the engine. Bands are squares
// of 400 pixels, counted after the height is brought to the horizontal resolution, and a partly
// filled band counts as a whole one. 1920 by 1080 pixels at equal resolutions give 5 * 3 = 15; a
// height of 2400 at 600 by 1200 dots an inch becomes 1200 and gives 3 rows.
int32_t Bands(HDC dc) {
  const int32_t w = GetDeviceCaps(dc, HORZRES);
  const int32_t h = GetDeviceCaps(dc, VERTRES) * GetDeviceCaps(dc, LOGPIXELSX) / GetDeviceCaps(dc, LOGPIXELSY);
  return ((w + 399) / 400) * ((h + 399) / 400);
}

// The first three cases show that bands need two things at once: quality 5 and a page that is not
// vector only. With either one missing the count is 1, and the first case shows that this figure
// is not multiplied by pages or copies. For separations the count is the number of plates, and the
// colour modes are set in the order 2, 5.
TEST_F(PrintTest, CountingRunsReportSheetsBandsAndPlatesAndDrawNothing) {
  const struct {
    const char* name;
    int32_t flags, first, last, copies, quality, vector_only;
    int32_t sheets;  // -1: the bands of the device
    std::vector<int32_t> modes;
  } cases[] = {
      {"three pages in two copies, vector only", kPrintCounting | kPrintCountSheets, 1, 3, 2, 5, 1, 1, {}},
      {"a page that needs compositing", kPrintCounting | kPrintCountSheets, 1, 1, 1, 5, 0, -1, {}},
      {"compositing at normal quality", kPrintCounting | kPrintCountSheets, 1, 1, 1, 3, 0, 1, {}},
      {"cyan and black plates", kPrintCounting | kPrintCountSheets | kPrintSeparations | 0x02 | 0x10, 1, 1, 1, 3, 1, 2,
       {2, 5}},
      {"fitted, an empty page", kPrintCounting | kPrintCountSheets | kPrintFit, 2, 2, 1, 3, 1, 0, {}},
      {"without counting sheets", kPrintCounting, 1, 3, 1, 3, 1, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixture is built once for the whole table, so each case sets the answers and empties the
    // list of modes itself. The drawings are not reset, as they have to stay at 0 through all the
    // cases.
    DrawingDouble::quality = c.quality;
    DrawingDouble::vector_only = c.vector_only;
    DrawingDouble::modes.clear();
    tagORVPRINTRECORD record = Record(c.flags, c.first, c.last, c.copies);
    record.sheet_count = 0;
    EXPECT_EQ(PrintDocument(document, memory, Info(), &record, "doc", nullptr, nullptr), S_OK);
    // The band count depends on the screen of the machine that runs the test, so the table holds
    // -1 and the figure is worked out here.
    EXPECT_EQ(record.sheet_count, c.sheets < 0 ? Bands(memory) : c.sheets);
    EXPECT_EQ(DrawingDouble::drawings, 0);
    EXPECT_EQ(DrawingDouble::modes, c.modes) << "the plates' colour modes";
  }
}

TEST_F(PrintTest, APosterCountingRunStoresItsColumnsAndRows) {
  // The screen's printable width and height less 0.3937 inch make the tiles.
  const double tile_w = GetDeviceCaps(memory, HORZRES) / double(GetDeviceCaps(memory, LOGPIXELSX)) - 0.3937;
  const double tile_h = GetDeviceCaps(memory, VERTRES) / double(GetDeviceCaps(memory, LOGPIXELSY)) - 0.3937;
  // Two and a half tiles across need 3 columns and one and a half down need 2 rows. The halves
  // keep both results clear of the point where rounding to float could change them.
  Paper(static_cast<float>(tile_w * 2.5), static_cast<float>(tile_h * 1.5));
  tagORVPRINTRECORD record = Record(kPrintCounting | kPrintCountTiles);
  // A counting run accepts a null output description; the same null is refused for a real print in
  // the next test.
  EXPECT_EQ(PrintDocument(document, memory, nullptr, &record, "doc", nullptr, nullptr), S_OK);
  // A run that counts tiles returns two numbers in fields with other names: the columns in the
  // sheet count and the rows in the tile row.
  EXPECT_EQ(record.sheet_count, 3) << "columns";
  EXPECT_EQ(record.tile_row, 2) << "rows";
}

TEST_F(PrintTest, ArgumentsAreCheckedFirst) {
  // No counting flag is set, which is what makes the missing output description an error below.
  tagORVPRINTRECORD record = Record(0);
  EXPECT_EQ(PrintDocument(nullptr, memory, Info(), &record, "d", nullptr, nullptr), E_INVALIDARG);
  EXPECT_EQ(PrintDocument(document, nullptr, Info(), &record, "d", nullptr, nullptr), E_INVALIDARG);
  EXPECT_EQ(PrintDocument(document, memory, Info(), nullptr, "d", nullptr, nullptr), E_INVALIDARG);
  EXPECT_EQ(PrintDocument(document, memory, nullptr, &record, "d", nullptr, nullptr), E_INVALIDARG)
      << "no output description outside counting";
  // With every argument valid, the missing page drawing is what remains to be reported. The
  // fixture's destructor sets null once more, which changes nothing.
  SetPageDrawing(nullptr);
  EXPECT_EQ(PrintDocument(document, memory, Info(), &record, "d", nullptr, nullptr), E_NOTIMPL);
}

// Runs a shell command and returns its standard output. If the command cannot be started the
// result is empty, so a search in it finds nothing and the expectation fails. Error output is
// included only where the command redirects it, as the qpdf call does.
std::string Output(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
    pclose(pipe);
  }
  return out;
}

TEST_F(PrintTest, APosterOfThreeByTwoTilesPrintsSixSheets) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "print";
  kelvo::test::PrintServer server(folder);
  ASSERT_TRUE(server.Running());
  HDC printer = kelvo::test::CreatePaperDC(DMPAPER_A4);
  ASSERT_NE(printer, nullptr);
  const double tile_w = GetDeviceCaps(printer, HORZRES) / double(GetDeviceCaps(printer, LOGPIXELSX)) - 0.3937;
  const double tile_h = GetDeviceCaps(printer, VERTRES) / double(GetDeviceCaps(printer, LOGPIXELSY)) - 0.3937;
  Paper(static_cast<float>(tile_w * 2.5), static_cast<float>(tile_h * 1.5));
  tagORVPRINTRECORD count = Record(kPrintCounting | kPrintCountTiles);
  ASSERT_EQ(PrintDocument(document, printer, nullptr, &count, "poster", nullptr, nullptr), S_OK);
  // The product is compared, so that three columns by two rows give the 6 sheets which the PDF
  // must have as pages.
  EXPECT_EQ(count.sheet_count * count.tile_row, 6);
  tagORVPRINTRECORD record = Record(kPrintPoster);
  EXPECT_EQ(PrintDocument(document, printer, Info(), &record, "poster", nullptr, nullptr), S_OK);
  DeleteDC(printer);
  // The PDF is read only after the device context is gone and the server has finished its work;
  // earlier the file could be absent or incomplete.
  ASSERT_TRUE(server.WaitUntilIdle()) << server.ErrorLog();
  const std::string pdf = server.OutputPath().string();
  // The spaces belong to the column layout of pdfinfo's output, and the text has to match them
  // exactly.
  EXPECT_NE(Output("pdfinfo '" + pdf + "'").find("Pages:           6"), std::string::npos) << Output("pdfinfo '" + pdf + "'");
  EXPECT_NE(Output("qpdf --check '" + pdf + "' 2>&1").find("No syntax or stream encoding errors"), std::string::npos);
  // One drawing for each of the 3 * 2 tiles. The counting run before used the same counter, so a
  // drawing made there would push it above 6.
  EXPECT_EQ(DrawingDouble::drawings, 6);
}

TEST_F(PrintTest, APageThatNeedsCompositingPrintsInBandsWithoutSeams) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "bands";
  kelvo::test::PrintServer server(folder);
  ASSERT_TRUE(server.Running());
  HDC printer = kelvo::test::CreatePaperDC(DMPAPER_A4);
  ASSERT_NE(printer, nullptr);
  Paper(8.27f, 11.69f);
  // This pair of answers is the one for which the counting test expects bands.
  DrawingDouble::quality = 5;
  DrawingDouble::vector_only = 0;
  tagORVPRINTRECORD count = Record(kPrintCounting | kPrintCountSheets);
  ASSERT_EQ(PrintDocument(document, printer, Info(), &count, "bands", nullptr, nullptr), S_OK);
  // The count announced beforehand and the drawings of the real run are both held against the same
  // figure, so the two runs cannot drift apart unnoticed.
  EXPECT_EQ(count.sheet_count, Bands(printer));
  tagORVPRINTRECORD record = Record(0);
  EXPECT_EQ(PrintDocument(document, printer, Info(), &record, "bands", nullptr, nullptr), S_OK);
  EXPECT_EQ(DrawingDouble::drawings, Bands(printer)) << "one drawing per band";
  DeleteDC(printer);
  ASSERT_TRUE(server.WaitUntilIdle()) << server.ErrorLog();
  const std::string pdf = server.OutputPath().string();
  // The bands are pieces of a single sheet, so however many there are, the PDF has one page.
  EXPECT_NE(Output("pdfinfo '" + pdf + "'").find("Pages:           1"), std::string::npos);
  // The paper drawn band by band comes out black with its middle third white, seams included.
  const std::string pgm = (folder / "page").string();
  // With -singlefile the tool adds no page number, so the name opened below is known. At 30 dots
  // an inch an A4 page comes out about 248 by 351 pixels, in gray with one byte each.
  Output("pdftoppm -r 30 -gray -singlefile '" + pdf + "' '" + pgm + "'");
  FILE* file = std::fopen((pgm + ".pgm").c_str(), "rb");
  ASSERT_NE(file, nullptr);
  int width = 0, height = 0, depth = 0;
  ASSERT_EQ(std::fscanf(file, "P5 %d %d %d", &width, &height, &depth), 3);
  // Exactly one white-space byte separates the header from the pixels, and fscanf leaves it
  // unread. Without this call every pixel would be off by one.
  std::fgetc(file);
  std::vector<unsigned char> pixels(static_cast<size_t>(width) * height);
  ASSERT_EQ(std::fread(pixels.data(), 1, pixels.size(), file), pixels.size());
  std::fclose(file);
  auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; };
  // The outer tenth of the sheet is left out on each side. Every third row is looked at, but all
  // columns within it.
  for (int y = height / 10; y < height * 9 / 10; y += 3) {
    for (int x = width / 10; x < width * 9 / 10; ++x) {
      // The white third runs from about 33 to 67 percent. Pixels between 30 and 37 or between 63
      // and 70 percent are not judged, since margins and smoothing can move the edge there. For a
      // width of 248, white is expected from column 92 to 155 and black below 74 or above 173.
      const bool middle = x > width * 37 / 100 && x < width * 63 / 100 && y > height * 37 / 100 && y < height * 63 / 100;
      const bool outside = x < width * 30 / 100 || x > width * 70 / 100 || y < height * 30 / 100 || y > height * 70 / 100;
      if (middle) {
        ASSERT_GT(at(x, y), 192) << "white at " << x << "," << y;
      }
      if (outside) {
        ASSERT_LT(at(x, y), 64) << "black at " << x << "," << y;
      }
    }
  }
}

}  // namespace
