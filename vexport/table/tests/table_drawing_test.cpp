// SPDX-License-Identifier: GPL-3.0-or-later
// A table drawn on a real bitmap at 1000 document units a pixel: fills, borders of one and six
// pixels, the outer lines and the thin grid lines against golden pictures (one letter a pixel);
// the black silhouette pass; a cell's text inside its cell, on a printer in the style's face
// name.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "tests/support/test_support.h"
#include "vexport/model/sheet_unit.h"
#include "vexport/model/units.h"
#include "vexport/model/text_style.h"
#include "vexport/table/table.h"
#include "vexport/table/tests/table_document.h"
#include "vexport/view/mapper.h"
#include "vexport/view/page_render.h"
#include "vexport/view/shape_renderer.h"
#include "vexport/view/tests/page_fixture.h"
#include "vexport/model/text_style_manager.h"

namespace {

using namespace vexport;

// Tables are drawn into memory bitmaps and the pixels are read back. Canvas joins a device
// context, a white bitmap and a mapper, so document coordinates divided by 1000 are pixel
// positions. The tests pass these to DrawContent, whose last argument is 0 for the normal pass and
// 1 for the silhouette, and then compare the picture with a golden text or look at where the ink
// lies. The last test prints through the page renderer instead and compares the pixels of several
// prints with each other.
constexpr int kWidth = 52;
constexpr int kHeight = 40;

// A white bitmap (52 x 40 pixels unless told) under a mapper of 1000 document units a pixel
// from (0, 0).
struct Canvas {
  int width, height;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = nullptr;
  HGDIOBJ previous = nullptr;
  // The mapper is given the addresses of the sheet and the unit, so both are members here and last
  // until the destructor has released it.
  CSheetUnit sheet;
  tagUNIT unit{0, nullptr, nullptr, 1, 1, 0};
  view::CScrMapper* mapper = new view::CScrMapper;
  explicit Canvas(int w = kWidth, int h = kHeight) : width(w), height(h) {
    BITMAPINFO info{};
    // The negative height makes the bitmap top-down, so its first row in memory is the top row of
    // the picture.
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, -height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // Rows of 24-bit pixels are padded to a multiple of 4 bytes. At 52 pixels a row is 1248 bits,
    // or 156 bytes with no padding; at 50 it would be 150 bytes padded to 152. Bytes of 0xFF make
    // each pixel white.
    std::memset(bits, 0xFF, static_cast<size_t>(((width * 24 + 31) / 32) * 4) * height);
    previous = SelectObject(dc, bitmap);
    sheet.page = {0, 0, 210000, 297000};
    const RECT client{0, 0, width, height};
    mapper->OInit(&sheet, &unit, &client);
    mapper->ZoomSet(254, 10, 0);
    RECT view{0, 0, width * 1000, height * 1000};
    mapper->SetView(&view);
  }
  ~Canvas() {
    mapper->Release();
    // A bitmap cannot be deleted properly while it is selected into a device context, so the
    // previous one goes back first.
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  // One letter a pixel: W white, K black, R red, B blue, G green, S the button shadow, other '.'.
  std::string Picture() const {
    std::string picture;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const COLORREF c = GetPixel(dc, x, y);
        // The fixed colours are tested before the system ones, so a system colour that equals one
        // of them gets the fixed letter. F is the button face and f its inverse, masked to 24
        // bits: a face of 0xC0C0C0 has the inverse 0x3F3F3F.
        picture += c == RGB(255, 255, 255)         ? 'W'
                   : c == RGB(0, 0, 0)             ? 'K'
                   : c == RGB(255, 0, 0)           ? 'R'
                   : c == RGB(0, 0, 255)           ? 'B'
                   : c == RGB(0, 160, 0)           ? 'G'
                   : c == GetSysColor(COLOR_BTNSHADOW) ? 'S'
                   : c == GetSysColor(COLOR_BTNFACE)   ? 'F'
                   : c == (~GetSysColor(COLOR_BTNFACE) & 0xFFFFFF) ? 'f'
                                                   : '.';
      }
      picture += '\n';
    }
    return picture;
  }
};

// A file that cannot be opened reads as an empty string, so the comparison with a picture fails
// instead of passing unnoticed.
std::string Golden(const char* name) {
  std::ifstream in(kelvo::test::SourceDir() / "vexport/table/tests/data" / name);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Four columns and three rows of 10 by 10 pixels from (5, 5), with fills and borders.
CTable* DressedTable(int32_t grid) {
  auto* table = new CTable();
  const POINT corners[4] = {{5000, 5000}, {45000, 5000}, {45000, 35000}, {5000, 35000}};
  table->SetCorners(corners, nullptr);
  table->Create(4, 3, 1, 0, 0);
  // For any other value the grid flag stays as Create left it.
  if (grid == 0) table->SetGridFlag(0);
  const CColor red(RGB(255, 0, 0)), blue(RGB(0, 0, 255)), green(RGB(0, 160, 0)), black(RGB(0, 0, 0));
  table->FindCell(1, 1)->SetFill(red);
  // The column comes first, then the row: this is column 3, row 2, at pixels 25 to 35 across and
  // 15 to 25 down.
  table->FindCell(3, 2)->SetFill(blue);
  table->FindCell(2, 2)->SetRightBorder(1, &black, 1000);
  // A width of 6000 is six pixels at this scale, while the other borders are one pixel wide.
  table->FindCell(2, 2)->SetBottomBorder(1, &black, 6000);
  table->FindCell(1, 3)->SetLeftBorder(1, &green, 1000);
  table->FindCell(4, 1)->SetTopBorder(1, &green, 1000);
  table->FindCell(4, 3)->SetRightBorder(1, &blue, 1000);
  return table;
}

TEST(TableDrawing, FillsAndBordersMatchTheirPictures) {
  const struct {
    int32_t grid;
    const char* golden;
  } cases[] = {{0, "table_borders.txt"}, {1, "table_borders_grid.txt"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.golden);
    Canvas canvas;
    CTable* table = DressedTable(c.grid);
    const RECT update{0, 0, kWidth * 1000, kHeight * 1000};
    view::ShapeContext context;
    EXPECT_EQ(table->DrawContent(canvas.dc, canvas.mapper, &update, &context, 0), 1);
    EXPECT_EQ(canvas.Picture(), Golden(c.golden)) << canvas.Picture();
    table->Release();
  }
}

TEST(TableDrawing, TheSilhouettePassPaintsOnlyTheBlackBounds) {
  Canvas canvas;
  CTable* table = DressedTable(1);
  const RECT update{0, 0, kWidth * 1000, kHeight * 1000};
  view::ShapeContext context;
  EXPECT_EQ(table->DrawContent(canvas.dc, canvas.mapper, &update, &context, 1), 1);
  const std::string picture = canvas.Picture();
  EXPECT_EQ(picture.find_first_not_of("WK\n"), std::string::npos) << picture;
  // Row 20, across the table: black from the left edge grown by the rows' line to the right edge grown by the last column's border, plus 2.
  const std::string row = picture.substr(20 * (kWidth + 1), kWidth);
  EXPECT_EQ(row.find('K'), 4u) << row;
  EXPECT_EQ(row.rfind('K'), 47u) << row;
  table->Release();
}

TEST(TableDrawing, ACellsTextInksOnlyItsCell) {
  Canvas canvas;
  auto* table = new CTable();
  const POINT corners[4] = {{5000, 5000}, {45000, 5000}, {45000, 35000}, {5000, 35000}};
  table->SetCorners(corners, nullptr);
  table->Create(4, 2, 1, 0, 0);
  // With the grid off and no fills or borders, the text is all that can leave a pixel other than
  // white.
  table->SetGridFlag(0);
  CCell* cell = table->FindCell(2, 2);
  cell->SetText("Wx Wx Wx");
  const RECT update{0, 0, kWidth * 1000, kHeight * 1000};
  view::ShapeContext context;
  table->DrawContent(canvas.dc, canvas.mapper, &update, &context, 0);
  int inked = 0, outside = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      if (GetPixel(canvas.dc, x, y) == RGB(255, 255, 255)) continue;
      // Four columns share 40 pixels and two rows share 30, so a cell is 10 by 15 and cell (2, 2)
      // covers x from 15 to 24 and y from 20 to 34.
      const bool in_cell = x >= 15 && x < 25 && y >= 20 && y < 35;
      ++(in_cell ? inked : outside);
    }
  // Without this check a text that was not drawn at all would pass, as it leaves nothing outside
  // the cell either.
  EXPECT_GT(inked, 0);
  EXPECT_EQ(outside, 0) << canvas.Picture();
  table->Release();
}

TEST(TableDrawing, EditModeShowsBandsLabelsAndTheSelection) {
  // The larger bitmap leaves 50 pixels to the left of the table and 30 above it, room for what
  // edit mode draws around the cells.
  Canvas canvas(100, 64);
  auto* table = new CTable();
  const POINT corners[4] = {{50000, 30000}, {90000, 30000}, {90000, 60000}, {50000, 60000}};
  table->SetCorners(corners, nullptr);
  table->Create(2, 2, 1, 0, 0);
  table->FindCell(1, 2)->SetFill(CColor(RGB(0, 0, 255)));
  table->BeginEdit(nullptr, canvas.mapper);
  table->SetCurrent(table->FindCell(1, 1));
  // The press is 20 pixels to the left of the table, level with row 2, which spans y from 45 to
  // 60. It therefore hits the band beside the cells and not a cell.
  table->OnLButtonDown(0, {30000, 50000});
  table->OnLButtonUp(0, {30000, 50000});
  const RECT update{0, 0, 100000, 64000};
  view::ShapeContext context;
  EXPECT_EQ(table->DrawContent(canvas.dc, canvas.mapper, &update, &context, 0), 1);
  EXPECT_EQ(canvas.Picture(), Golden("table_edit_mode.txt")) << canvas.Picture();
  table->EndEdit();
  table->Release();
}

// Printed through the page renderer on a device whose kind word has the face-name bit (a
// printer's), cell texts take the text style's face name; without the bit, the face of the
// style's logical font.
TEST(TableDrawing, APrintersKindWordDrawsTextsInTheStylesFaceName) {
  view::test::PageDocument page;
  auto* store = new CTextStyleManager();
  store->AddRef();
  ASSERT_EQ(store->Init(), S_OK);
  page.document->SetTextStyleManager(store);
  ASSERT_EQ(page.document->CreateDefaultTextStyle(), 1u);
  page.document->SetCurrentTextStyle(1);
  auto* table = new CTable();
  const POINT corners[4] = {{10000, 10000}, {90000, 10000}, {90000, 60000}, {10000, 60000}};
  table->SetCorners(corners, nullptr);
  table->SetParent(page.document);
  table->Create(1, 1, 1, 0, 0);
  table->SetGridFlag(0);
  table->FindCell(1, 1)->SetText("Wg iW");
  page.document->AddObject(page.page, page.Layer(page.page, "A"), table, nullptr, 0);
  CTextStyle* style = table->StyleOf(0);
  ASSERT_NE(style, nullptr);
  // The style holds two faces, this name and the one in its logical font. The name stays the same
  // from here on while each print sets the other, so the picture tells which of them was used.
  style->SetFaceName(CKString("DejaVu Serif"));
  const auto printed = [&](const char* logical_face, int32_t kind_word) {
    // strncpy fills the rest of the field with zeros, so nothing of a longer name set earlier is
    // left behind a shorter one.
    std::strncpy(style->LogFont().lfFaceName, logical_face, LF_FACESIZE - 1);
    view::test::Canvas canvas(200, 160);
    view::CScrMapper* mapper = page.Mapper();
    const RECT pixels{0, 0, canvas.width, canvas.height};
    const view::tagFCRECT whole{0, 100, 0, 80};
    view::DeviceType printer{kind_word, 1, 1, 1, 0};
    EXPECT_EQ(view::RenderPageToBitmaps(page.document, nullptr, canvas.bitmap, nullptr, &pixels, 1, mapper, &whole,
                                        nullptr, nullptr, &printer, 0, 0, nullptr, nullptr),
              0);
    mapper->Release();
    return canvas.Rgb();
  };
  constexpr int32_t kPrinter = 5, kFaceName = 0x40000;
  // Both faces are the same here, which makes this print the reference for the serif text
  // whichever of them is taken.
  const std::string serif = printed("DejaVu Serif", kPrinter);
  EXPECT_NE(serif.find_first_not_of('\xFF'), std::string::npos) << "the text is printed";
  // The logical font now names another face, yet the print has to equal the reference, which is
  // possible only if the style's face name was used.
  EXPECT_EQ(printed("DejaVu Sans Mono", kPrinter | kFaceName), serif);
  EXPECT_NE(printed("DejaVu Sans Mono", kPrinter), serif) << "without the bit the logical font's face";
  store->Release();
}

}  // namespace
