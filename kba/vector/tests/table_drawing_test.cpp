// SPDX-License-Identifier: GPL-3.0-or-later
// The table drawn through a draw context: what it asks the context to paint, in order (the
// frame, the cell backgrounds with neighbours of one solid fill joined, the vertical runs, then
// row by row the horizontal runs with their ends reaching over the crossing lines and the cell
// texts in their rectangles), the pixels a real draw context paints from it, and the cell texts
// the text engine lays out in their cells.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kba/style_records.h"
#include "kba/table_geometry.h"
#include "kba/vector/engine/engine.h"
#include "kba/vector/model/mapper.h"
#include "tests/support/dib_canvas.h"
#include "kba/vector/tests/recording_draw_context.h"
#include "kba/vector/tests/table_records.h"

namespace {

using kelvo::test::AsRecord;
using kelvo::test::RecordingDrawContext;
using kelvo::test::TableBlock;
using kelvo::test::TableRecordBytes;
using Points = std::vector<POINT>;

// 3 x 2 cells of 1000 units.
constexpr POINT kFrame[4] = {{0, 0}, {3000, 0}, {3000, 2000}, {0, 2000}};

class TableDrawing : public kelvo::test::TableDocumentTest {
 protected:
  // The engine started as well: the draw context lays the cell texts out through its text
  // engine, which takes the engine's stock objects.
  void SetUp() override {
    TableDocumentTest::SetUp();
    ASSERT_EQ(KvdInit(kKvdThreadScreenDC, nullptr, nullptr), S_OK);
    IOrvStyleManager* styles = Styles();
    for (int i = 0; i < 3; ++i) pens_[i] = Pen(20 * (i + 1), 0, RGB(255, 255, 255));
    ASSERT_EQ(styleCreateSolidFill(&red_, styles, RGB(255, 0, 0), kRecordFill, 0), S_OK);
    ASSERT_EQ(styleCreateSolidFill(&blue_, styles, RGB(0, 0, 255), kRecordFill, 0), S_OK);
    const tagORVGRADIENTSTOP stops[2] = {{0, RGB(0, 255, 0), 0, 0}, {0, RGB(0, 128, 0), 0, 1}};
    ASSERT_EQ(styleCreateGradientFill(&gradient_, styles, 2, 0.5f, 0.5f, 0, 8, 2, stops, kRecordFill, 0), S_OK);
    ASSERT_EQ(styleCreateText(&text_a_, styles, L"A", kNoStyle), S_OK);
    ASSERT_EQ(styleCreateText(&text_b_, styles, L"B", kNoStyle), S_OK);
    ASSERT_EQ(styleCreateText(&blank_, styles, L" \t ", kNoStyle), S_OK);
  }
  void TearDown() override {
    KvdDone(0);
    TableDocumentTest::TearDown();
  }

  // Row 0: red, red, blue; row 1: the gradient twice and no fill. Row pens 40 (one run), the
  // right borders of column 0 20 (a run), of column 1 only in row 1 (60), of column 2 40; the
  // bottoms of row 0 20 in two cells, of row 1 40 throughout; the top 60 over two columns.
  std::vector<uint8_t> Record() const {
    TableBlock block({1, 1}, {1, 1, 1});
    const uint32_t fills[2][3] = {{red_, red_, blue_}, {gradient_, gradient_, kNoStyle}};
    const uint32_t rights[2][3] = {{pens_[0], kNoStyle, pens_[1]}, {pens_[0], pens_[2], pens_[1]}};
    const uint32_t bottoms[2][3] = {{pens_[0], pens_[0], kNoStyle}, {pens_[1], pens_[1], pens_[1]}};
    for (uint32_t r = 0; r < 2; ++r) {
      block.Row(r).pen = pens_[1];
      for (uint32_t c = 0; c < 3; ++c) {
        block.Cell(r, c) = {0, fills[r][c], kNoStyle, rights[r][c], bottoms[r][c]};
      }
    }
    block.Column(0).pen = block.Column(1).pen = pens_[2];
    block.Cell(0, 0).text = text_a_;
    block.Cell(0, 0).flags = 0x10;
    block.Cell(0, 1).text = blank_;
    block.Cell(0, 2).text = blue_;  // a fill style's data is no text
    block.Cell(1, 2).text = text_b_;
    block.Cell(1, 2).flags = 0x2F;  // only bits 4-7 place the text
    return TableRecordBytes(kFrame, block.get(), {{red_, 1}, {pens_[0], 2}});
  }

  // The object drawn through a window's draw context on the document at `scale` pixels a unit,
  // document (0, 0) at pixel (10, 10).
  void DrawOnCanvas(IOrvObject* object, const DibCanvas& canvas, double scale) {
    auto* mapper = new COrvMapper;
    mapper->AddRef();
    mapper->Apply(scale, POINT{10, 10}, POINT{0, 0}, 0);
    IOrvDrawContext* context = nullptr;
    const tagDEVICETYPE window{0x401, 1, 5, 0x20004};
    EXPECT_EQ(KvdCreateDrawContext(&context, 0, canvas.dc(), mapper, document_, nullptr, &window, 0, 0, 0, nullptr),
              S_OK);
    if (context) EXPECT_EQ(object->Draw(context), S_OK);
    if (context) context->Release();
    mapper->Release();
  }

  uint32_t pens_[3]{};  // widths 20, 40, 60
  uint32_t red_ = kNoStyle, blue_ = kNoStyle, gradient_ = kNoStyle;
  uint32_t text_a_ = kNoStyle, text_b_ = kNoStyle, blank_ = kNoStyle;
};

Points Quad(POINT a, POINT b, POINT c, POINT d) { return {a, b, c, d, a}; }

// The canvas as a picture beside the test programs, to be looked at.
void WritePicture(const DibCanvas& canvas, int width, int height, const char* name) {
  const std::filesystem::path dir = std::filesystem::path(KELVO_TEST_DIR).parent_path() / "screenshots";
  std::filesystem::create_directories(dir);
  std::ofstream ppm(dir / name, std::ios::binary);
  ppm << "P6 " << width << ' ' << height << " 255\n";
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const uint32_t c = canvas.At(x, y);
      ppm.put(static_cast<char>(c & 0xFF)).put(static_cast<char>(c >> 8 & 0xFF)).put(static_cast<char>(c >> 16 & 0xFF));
    }
}

TEST_F(TableDrawing, PaintsFrameFillsLinesAndTextsInOrder) {
  IOrvObject* table = NewTable();
  ASSERT_EQ(table->ApplyRecord(AsRecord(Record())), S_OK);
  RecordingDrawContext context(document_);
  context.pen = 77;
  context.fill = 88;
  ASSERT_EQ(table->Draw(&context), S_OK);

  const uint32_t p20 = pens_[0], p40 = pens_[1], p60 = pens_[2];
  const struct {
    const char* op;
    uint32_t pen, fill;
    Points points;
  } expected[] = {
      {"both", p20, red_, Quad({0, 0}, {3000, 0}, {3000, 2000}, {0, 2000})},
      // The two red cells as one, the gradient's cells each alone.
      {"fill", kNoStyle, red_, Quad({0, 0}, {2000, 0}, {2000, 1000}, {0, 1000})},
      {"fill", kNoStyle, blue_, Quad({2000, 0}, {3000, 0}, {3000, 1000}, {2000, 1000})},
      {"fill", kNoStyle, gradient_, Quad({0, 1000}, {1000, 1000}, {1000, 2000}, {0, 2000})},
      {"fill", kNoStyle, gradient_, Quad({1000, 1000}, {2000, 1000}, {2000, 2000}, {1000, 2000})},
      {"stroke", p40, gradient_, {{0, 0}, {0, 2000}}},
      {"stroke", p20, gradient_, {{1000, 0}, {1000, 2000}}},
      {"stroke", p60, gradient_, {{2000, 1000}, {2000, 2000}}},
      {"stroke", p40, gradient_, {{3000, 0}, {3000, 2000}}},
      // Row 0's bottoms: out by half the row pen (20) on the left, by half the 60 line below the
      // right end (30) on the right; -20 + 0.5 truncates to -19.
      {"stroke", p20, gradient_, {{-19, 1000}, {2030, 1000}}},
      // The top over two columns: out by half the row pen on the left, nothing on the right.
      {"stroke", p60, gradient_, {{-19, 0}, {2000, 0}}},
      {"stroke", p40, gradient_, {{-19, 2000}, {3020, 2000}}},
  };
  ASSERT_EQ(context.paints.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(testing::Message() << "paint " << i);
    EXPECT_EQ(context.paints[i].op, expected[i].op);
    EXPECT_EQ(context.paints[i].pen, expected[i].pen);
    EXPECT_EQ(context.paints[i].fill, expected[i].fill);
    EXPECT_EQ(context.paints[i].points, expected[i].points);
  }
  EXPECT_EQ(context.pen, 77u);
  EXPECT_EQ(context.fill, 88u);

  // The blank cell and the one whose text names a fill get no text; each other text goes into its cell's rectangle inside the
  // borders around it and the margins (5 % of the 1000-unit rows and columns).
  const struct {
    uint32_t style, flags;
    Points cell;
    int32_t borders[4];
  } texts[] = {
      {text_a_, 0x80000010, Quad({0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}), {40, 60, 20, 20}},
      {text_b_, 0x80000020, Quad({2000, 1000}, {3000, 1000}, {3000, 2000}, {2000, 2000}), {60, 0, 40, 40}},
  };
  ASSERT_EQ(context.texts.size(), std::size(texts));
  for (size_t i = 0; i < std::size(texts); ++i) {
    SCOPED_TRACE(testing::Message() << "text " << i);
    const tagTEXTPLACEMENT& placement = context.texts[i].placement;
    POINT rect[4];
    GetEditRECT(texts[i].cell.data(), texts[i].borders, 50, 50, rect);
    EXPECT_EQ(context.texts[i].style, texts[i].style);
    EXPECT_EQ(placement.flags, texts[i].flags);
    EXPECT_TRUE(placement.baseline == nullptr);
    EXPECT_EQ(placement.p0, rect[0]);
    EXPECT_EQ(placement.p1, rect[1]);
    EXPECT_EQ(placement.p3, rect[3]);
    EXPECT_EQ(placement.width, 0);
    EXPECT_EQ(placement.height, 0);
  }
  table->Release();
}

// A table without a block draws nothing; a null context is refused.
TEST_F(TableDrawing, WithoutATableNothingIsPainted) {
  IOrvObject* table = NewTable();
  RecordingDrawContext context(document_);
  EXPECT_EQ(table->Draw(&context), S_OK);
  EXPECT_TRUE(context.paints.empty());
  EXPECT_EQ(table->Draw(nullptr), E_INVALIDARG);
  table->Release();
}

// Through a real draw context at 10 units a pixel onto a bitmap, written out as a picture to
// look at: the cells' fills in their places and the white lines over them.
TEST_F(TableDrawing, RealContextPaintsCellsAndLines) {
  IOrvObject* table = NewTable();
  ASSERT_EQ(table->ApplyRecord(AsRecord(Record())), S_OK);
  constexpr int kWidth = 320, kHeight = 220;
  DibCanvas canvas(kWidth, kHeight);
  DrawOnCanvas(table, canvas, 0.1);
  WritePicture(canvas, kWidth, kHeight, "table_drawing.ppm");

  const struct {
    const char* name;
    int x, y;
    uint32_t colour;  // 0x00BBGGRR
  } probes[] = {
      {"joined red cells", 60, 40, RGB(255, 0, 0)},
      {"red cell beside the seam", 120, 40, RGB(255, 0, 0)},
      {"blue cell", 260, 40, RGB(0, 0, 255)},
      {"no fill of its own: the frame's shows", 260, 160, RGB(255, 0, 0)},
      {"column 0's right border", 110, 60, RGB(255, 255, 255)},
      {"row 0's bottom", 60, 110, RGB(255, 255, 255)},
      {"top border", 60, 10, RGB(255, 255, 255)},
      {"no top border over column 2", 260, 10, RGB(0, 0, 255)},
      {"no right border of cell (0, 1)", 210, 60, RGB(0, 0, 255)},
      {"right border of cell (1, 1)", 210, 160, RGB(255, 255, 255)},
  };
  for (const auto& p : probes) EXPECT_EQ(canvas.At(p.x, p.y), p.colour) << p.name;
  // The gradient paints green shades only.
  const uint32_t shade = canvas.At(60, 160);
  EXPECT_EQ(shade & 0xFF00FF, 0u);
  EXPECT_GT(shade & 0xFF00, 0u);
  table->Release();
}

// Cell texts laid out by the text engine through a real draw context: three cells of 100 pixels
// with a white "H" placed at the top, in the middle and at the bottom of each; the ink of each
// lies inside its cell's text rectangle, at the place its flags ask for.
TEST_F(TableDrawing, CellTextsAreLaidOutInTheirCells) {
  IOrvStyleManager* styles = Styles();
  uint32_t white = kNoStyle, font = kNoStyle, paragraph = kNoStyle;
  ASSERT_EQ(styleCreateSolidFill(&white, styles, RGB(255, 255, 255), kRecordFill, 0), S_OK);
  ASSERT_EQ(styleCreateFont(&font, styles, "DejaVu Sans", 0, 10, 0, white, kNoStyle, kNoStyle), S_OK);
  ASSERT_EQ(styleCreateParagraph(&paragraph, styles, 0, 1, font, kNoStyle), S_OK);
  uint32_t text = kNoStyle;
  ASSERT_EQ(styleCreateText(&text, styles, L"H", paragraph), S_OK);
  const POINT frame[4] = {{0, 0}, {30000, 0}, {30000, 10000}, {0, 10000}};
  TableBlock block({1}, {1, 1, 1});
  const uint32_t placements[3] = {0x00, 0x10, 0x20};
  for (uint32_t c = 0; c < 3; ++c) block.Cell(0, c) = {placements[c], kNoStyle, text, kNoStyle, kNoStyle};
  IOrvObject* table = NewTable();
  ASSERT_EQ(table->ApplyRecord(AsRecord(TableRecordBytes(frame, block.get()))), S_OK);

  constexpr int kWidth = 320, kHeight = 120;
  DibCanvas canvas(kWidth, kHeight);
  DrawOnCanvas(table, canvas, 0.01);
  WritePicture(canvas, kWidth, kHeight, "table_cell_texts.ppm");

  for (int c = 0; c < 3; ++c) {
    SCOPED_TRACE(testing::Message() << "cell " << c);
    // The text rectangle: 5 % of the cell in from each side, in pixels (the frame at (10, 10)).
    const int left = 10 + 100 * c + 5, right = 10 + 100 * c + 95, top = 15, bottom = 105;
    RECT ink{kWidth, kHeight, -1, -1};
    int outside = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 10 + 100 * c; x < 10 + 100 * (c + 1); ++x) {
        if (canvas.At(x, y) != RGB(255, 255, 255)) continue;
        ink = {std::min<LONG>(ink.left, x), std::min<LONG>(ink.top, y), std::max<LONG>(ink.right, x),
               std::max<LONG>(ink.bottom, y)};
        outside += x < left || x > right || y < top || y > bottom;
      }
    ASSERT_GE(ink.right, ink.left) << "no ink";
    EXPECT_EQ(outside, 0);
    // A left-aligned line of one letter: it starts at the rectangle's left edge.
    EXPECT_LT(ink.left - left, 6);
    const double middle = (ink.top + ink.bottom) / 2.0;
    const double wanted[3] = {top + 0.2 * (bottom - top), (top + bottom) / 2.0, top + 0.8 * (bottom - top)};
    EXPECT_NEAR(middle, wanted[c], 0.2 * (bottom - top));
  }
  table->Release();
}

}  // namespace
