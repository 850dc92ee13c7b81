// SPDX-License-Identifier: GPL-3.0-or-later
// The table as a drawing object: a document holding one loads through the object factory and
// saves the same bytes; the stored form of a grid without content; scaling the grid, also when a
// handle's drag ends.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "vexport/model/document.h"
#include "vexport/model/layer.h"
#include "vexport/model/node_helpers.h"
#include "vexport/model/object_stream.h"
#include "vexport/model/page.h"
#include "vexport/model/notify.h"
#include "vexport/model/storage_helpers.h"
#include "vexport/model/text_style.h"
#include "vexport/model/text_style_manager.h"
#include "vexport/model/tests/mem_stream.h"
#include "vexport/model/sheet_unit.h"
#include "vexport/objects/document_identity.h"
#include "vexport/objects/tests/track_window.h"
#include "vexport/table/table.h"
#include "vexport/view/mapper.h"

namespace {

using namespace vexport;

// The position is taken before the rewind because it tells how many bytes were written. Call this
// straight after writing: on a stream already rewound it would return nothing.
std::vector<uint8_t> Written(test::MemStream& s) {
  std::vector<uint8_t> bytes(static_cast<size_t>(s.stream->GetPos()));
  s.stream->Rewind();
  s.stream->Read(bytes.data(), static_cast<uint32_t>(bytes.size()));
  return bytes;
}

std::vector<uint8_t> SavedDocument(CKWDoc* document) {
  test::MemStream s;
  EXPECT_EQ(StreamSaveDocument(s.stream, document, 0), 0);
  return Written(s);
}

// The caller owns the table and ends it with Release, unless it is put into a document's object
// list, as in the first test.
CTable* NewTable(int32_t columns, int32_t rows, RECT box) {
  auto* table = new CTable();
  const POINT corners[4] = {{box.left, box.top}, {box.right, box.top}, {box.right, box.bottom}, {box.left, box.bottom}};
  table->SetCorners(corners, nullptr);
  table->Create(columns, rows, 1, 0, 0);
  return table;
}

// The table of the only layer of the document's first page.
CTable* TableIn(CKWDoc* document) {
  // Starts as null so that a lookup that finds no layer can be told apart. The answer is also null
  // when the layer's first object is not a table, so the caller checks it before use.
  CNode* layer = nullptr;
  document->FindLayer(document->GetPage(1), "Tables", &layer);
  if (layer == nullptr) return nullptr;
  return dynamic_cast<CTable*>(nodeGetObject(srvGetNode(LayerOf(layer)->GetObjectList(), 0)));
}

TEST(TableObject, ADocumentWithATableLoadsAndSavesTheSameBytes) {
  auto* document = new CKWDoc;
  document->AddPage(nullptr, 0);
  document->AddLayer("Tables", 1, 0, 1, 0, 1);
  document->AddPage(nullptr, 0);
  CTable* table = NewTable(3, 2, {1000, 2000, 31000, 12000});
  // The table gets its document as parent here and is put into the layer's list only after its
  // cells and lines are filled in.
  table->SetParent(document);
  const CColor red(RGB(255, 0, 0)), green(RGB(0, 160, 0));
  table->FindCell(1, 1)->SetText("Name");
  table->FindCell(2, 1)->SetFill(green);
  table->FindCell(2, 2)->SetRightBorder(2, &red, 100);
  table->FindCell(3, 2)->SetBottomBorder(1, &red, 50);
  table->FindCell(3, 2)->vertical = 8;
  table->FindCell(3, 2)->horizontal = 6;
  table->FindColumn(2)->SetTopLine(1, &green, 30);
  table->FindRow(2)->SetLeftLine(3, &green, 30);
  // Makes the columns unequal, 10000, 10000 and 12000, so a loader that merely divided the corners
  // again would be caught.
  table->FindColumn(3)->width = 12000;
  CNode* layer = nullptr;
  document->FindLayer(document->GetPage(1), "Tables", &layer);
  srvAddToEnd(LayerOf(layer)->GetObjectList(), nodeCreate(table, 0));
  const std::vector<uint8_t> saved = SavedDocument(document);
  // The table goes with the document that lists it and has no Release of its own. From here on
  // only the saved bytes carry the content over.
  document->Release();

  test::MemStream s;
  s.stream->Write(saved.data(), static_cast<uint32_t>(saved.size()));
  // Loading reads from the current position, which the write has left at the end.
  s.stream->Rewind();
  CObjBase* loaded = nullptr;
  ASSERT_EQ(StreamLoadDocument(s.stream, &loaded, nullptr), 0);
  auto* back = dynamic_cast<CKWDoc*>(loaded);
  ASSERT_NE(back, nullptr);
  CTable* again = TableIn(back);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->ColumnCount(), 3);
  EXPECT_EQ(again->RowCount(), 2);
  EXPECT_EQ(*again->FindCell(1, 1)->text, "Name");
  EXPECT_EQ(again->FindCell(2, 1)->fill->GetRGB(1), RGB(0, 160, 0));
  // Only the right line of 2,2 was set; reading it as the left border of 3,2 shows that the cells
  // are linked again after loading.
  EXPECT_EQ(again->FindCell(3, 2)->GetLeftBorderWidth(), 100);
  EXPECT_EQ(again->FindCell(3, 2)->horizontal, 6);
  EXPECT_EQ(again->FindColumn(3)->width, 12000);
  // The left line was set on row 2 and comes back through that row's first cell; the top line of
  // column 2 is read through 2,1 in the same way.
  EXPECT_EQ(again->FindCell(1, 2)->GetLeftBorderStyle(), 3);
  EXPECT_EQ(again->FindCell(2, 1)->GetTopBorderColor()->GetRGB(1), RGB(0, 160, 0));
  // Comparing all the bytes also covers what is not checked by name above, such as the vertical
  // alignment.
  EXPECT_EQ(SavedDocument(back), saved);
  loaded->Release();
}

TEST(TableObject, AGridWithoutContentStoresItsShapeAndEmptyRecords) {
  CTable* table = NewTable(2, 2, {0, 0, 8000, 6000});
  test::MemStream s;
  ASSERT_EQ(table->Save(s.stream, nullptr), 0);
  const std::vector<uint8_t> bytes = Written(s);
  // The grid's part is the last 19 words. The counts 2 and 2 follow the leading 1; the widths are
  // 8000 / 2 = 4000 and the heights 6000 / 2 = 3000, each row's height being followed by the
  // records of its cells.
  const std::vector<int32_t> tail = {1, 2, 2, 1, 0, 4000, 0, 4000, 0, 3000, 0, 1, 0, 0, 3000, 0, 1, 0, 0};
  // Without this check the subtraction below would wrap round on a shorter result and the copy
  // would start outside the buffer.
  ASSERT_GE(bytes.size(), tail.size() * 4);
  std::vector<int32_t> words(tail.size());
  std::memcpy(words.data(), bytes.data() + bytes.size() - tail.size() * 4, tail.size() * 4);
  EXPECT_EQ(words, tail);
  table->Release();
  // A table without grid stores the 0 alone, and reads back so.
  CTable empty;
  test::MemStream e;
  ASSERT_EQ(empty.Save(e.stream, nullptr), 0);
  // The position is just past the last word written, so 4 bytes back is the word that stands for a
  // missing grid.
  EXPECT_EQ(e.At(e.stream->GetPos() - 4), 0u);
  e.stream->Rewind();
  LoadContext context{3};
  CTable back;
  EXPECT_EQ(back.Load(e.stream, &context), 0);
  EXPECT_EQ(back.FirstRow(), nullptr);
}

TEST(TableObject, CountsTheirRecordsCannotHoldAreRefused) {
  CTable* table = NewTable(2, 2, {0, 0, 8000, 6000});
  test::MemStream s;
  ASSERT_EQ(table->Save(s.stream, nullptr), 0);
  std::vector<uint8_t> bytes = Written(s);
  table->Release();
  // The column count sits 18 words before the end.
  const size_t columns_at = bytes.size() - 18 * 4;
  // The stream now claims 1000 columns but still holds the records of two.
  const int32_t huge = 1000;
  std::memcpy(bytes.data() + columns_at, &huge, 4);
  test::MemStream t;
  t.stream->Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
  t.stream->Rewind();
  LoadContext context{3};
  CTable back;
  // A negative result is a failure, where 0 is success. The table must also be left without rows,
  // not with a grid built halfway.
  EXPECT_LT(back.Load(t.stream, &context), 0);
  EXPECT_EQ(back.FirstRow(), nullptr);
}

TEST(TableObject, ScalingHidesColumnsTooNarrowAndKeepsRowsTall) {
  CTable* table = NewTable(2, 2, {0, 0, 10000, 4000});
  // Each column would shrink by 2460 to exactly 2540.
  table->Scale({0, 0, 10000, 4000}, {0, 0, 5080, 1000}, nullptr);
  for (int32_t k = 1; k <= 2; ++k) {
    // 5000 - 2460 gives exactly 2540, which already counts as too narrow: the column is hidden and
    // keeps its old width of 5000.
    EXPECT_EQ(table->FindColumn(k)->width, 5000);
    EXPECT_EQ(table->FindColumn(k)->hidden, 1);
    // Each row would shrink by 1500 from 2000 to 500 and is held at 1270. Rows are not hidden but
    // kept at the least height, so the grid is now 2540 high.
    EXPECT_EQ(table->FindRow(k)->height, 1270);
  }
  // The old box has the height the rows really add up to, 2 * 1270. The growth is shared evenly:
  // 6000 over two columns gives 5000 + 3000 = 8000, and 2000 over two rows gives 1270 + 1000 =
  // 2270.
  table->Scale({0, 0, 10000, 2540}, {0, 0, 16000, 4540}, nullptr);
  EXPECT_EQ(table->FindColumn(1)->width, 8000);
  EXPECT_EQ(table->FindRow(1)->height, 2270);
  EXPECT_EQ(table->Corners()[2].x, 16000);
  EXPECT_EQ(table->Corners()[2].y, 4540);
  table->Release();
}

TEST(TableObject, NewCornersMoveOrScaleTheGrid) {
  CTable* table = NewTable(2, 2, {0, 0, 10000, 4000});
  const POINT moved[4] = {{3000, 1000}, {13000, 1000}, {13000, 5000}, {3000, 5000}};
  // The box keeps its size of 10000 by 4000, so only the origin moves and the widths and heights
  // stay.
  table->SetCorners(moved, nullptr);
  EXPECT_EQ(table->FindColumn(1)->width, 5000);
  EXPECT_EQ(table->FindRow(1)->height, 2000);
  EXPECT_EQ(table->Corners()[0].x, 3000);
  EXPECT_EQ(table->GetRightEdge(), 13000);
  const POINT wider[4] = {{3000, 1000}, {23000, 1000}, {23000, 5000}, {3000, 5000}};
  // Now the box is 20000 wide and as high as before, so the columns double to 10000 and the rows
  // keep 2000.
  table->SetCorners(wider, nullptr);
  EXPECT_EQ(table->FindColumn(1)->width, 10000);
  EXPECT_EQ(table->FindRow(1)->height, 2000);
  EXPECT_EQ(table->GetRightEdge(), 23000);
  table->Release();
}

// Stores the grid alone, without the rest of the object, so two tables can be compared by columns,
// rows and cells.
std::vector<uint8_t> StoredGrid(CTable& table) {
  test::MemStream s;
  EXPECT_EQ(table.SaveGrid(s.stream), 0);
  return Written(s);
}

using TableHandles = test::TrackWindow;

// A handle dragged on a window leaves the corners on their bounding box and the grid filling
// it: the table stores what a table made in that box stores.
TEST_F(TableHandles, AHandlesDragFitsTheGridToTheNewCorners) {
  const struct {
    POINT press, release;
    RECT box;
  } cases[] = {{{45000, 25000}, {65000, 45000}, {5000, 5000, 65000, 45000}},
               {{5000, 5000}, {0, 1000}, {0, 1000, 45000, 25000}},
               {{45000, 5000}, {85000, 1000}, {5000, 1000, 85000, 25000}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.release.x);
    CTable* table = NewTable(4, 2, {5000, 5000, 45000, 25000});
    // The press has to land on a corner handle and answer 1, or the release would have no drag to
    // finish. No move comes in between, so the release point alone decides the new box.
    ASSERT_EQ(table->EditMouseDown(0, c.press, window, &mapper, nullptr, nullptr), 1);
    table->EditMouseUp(0, c.release, window, &mapper, nullptr, nullptr);
    // A table created in the expected box gives the values to compare with. In the first case that
    // is 60000 by 40000, so four columns of 15000 and two rows of 20000.
    CTable* made = NewTable(4, 2, c.box);
    EXPECT_EQ(StoredGrid(*table), StoredGrid(*made));
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(table->Corners()[k].x, made->Corners()[k].x) << k;
      EXPECT_EQ(table->Corners()[k].y, made->Corners()[k].y) << k;
    }
    made->Release();
    table->Release();
  }
}

TEST(TableObject, HitsItsBoundsAndKnowsWhenItIsTooSmall) {
  CTable* table = NewTable(2, 2, {10000, 10000, 30000, 20000});
  const struct {
    POINT point;
    // The bounds reach one unit beyond the corners: with the right edge at 30000, 30001 is a hit
    // and 30002 is not.
    int32_t hit;
  } cases[] = {{{20000, 15000}, 1}, {{10000 - 1, 10000 - 1}, 1}, {{30001, 20001}, 1}, {{30002, 15000}, 0}, {{5000, 15000}, 0}};
  for (const auto& c : cases) EXPECT_EQ(table->HitTest(c.point, nullptr, 0), c.hit) << c.point.x << "," << c.point.y;
  CSheetUnit sheet;
  sheet.page = {0, 0, 210000, 297000};
  tagUNIT unit{0, nullptr, nullptr, 1, 1, 0};
  view::CScrMapper mapper;
  const RECT client{0, 0, 100, 80};
  mapper.OInit(&sheet, &unit, &client);
  mapper.ZoomSet(254, 10, 0);  // 1000 units a pixel
  EXPECT_EQ(table->IsBigEnough(&mapper), 1);
  table->Release();
  // At 1000 units a pixel this table is 4 pixels wide and high, against 20 by 10 for the one
  // above.
  CTable* small = NewTable(2, 2, {10000, 10000, 14000, 14000});
  EXPECT_EQ(small->IsBigEnough(&mapper), 0);
  small->Release();
  CTable empty;
  const POINT big[4] = {{0, 0}, {50000, 0}, {50000, 50000}, {0, 50000}};
  empty.SetCorners(big, nullptr);
  // The corners span 50 pixels, but a table without a grid is never big enough, whatever its box.
  EXPECT_EQ(empty.IsBigEnough(&mapper), 0);
  // Cleared first, so the count of 1 below comes from this one Select.
  tagSELECTINFO selection{};
  CTable* selected = NewTable(1, 1, {0, 0, 9000, 9000});
  selected->Select(1, &selection);
  EXPECT_EQ(selection.shapes.tables, 1u);
  selected->Release();
}

// A font record of the older generation.
void WriteFontTab(CStream* stream, int32_t size, int32_t bold, int32_t italic, const std::string& face) {
  // Nine words come first, the last being the length of the face name without its closing zero;
  // the zero is written after the name all the same, hence the + 1 below.
  for (int32_t word : {size, bold, italic, 0, 0, 0, 0, 0, static_cast<int32_t>(face.size())}) stream->WriteInt(word);
  stream->Write(face.c_str(), static_cast<uint32_t>(face.size()) + 1);
}

TEST(TableObject, OlderFontsBecomeTextStylesWhenTheLoadCompletes) {
  auto* owner = new CDoc_IUnknown(nullptr);
  owner->AddRef();
  auto* document = new CKWDoc;
  // The owner keeps the list of those waiting for the load to end, and the table finds it through
  // its parent document. So the owner, the style store and the parent are all set before LoadGrid.
  document->SetOwner(owner);
  auto* store = new CTextStyleManager();
  store->AddRef();
  ASSERT_EQ(store->Init(), S_OK);
  document->SetTextStyleManager(store);
  auto* table = new CTable();
  table->SetParent(document);
  test::MemStream s;
  // Grid present, two columns, one row, and a last 1 ahead of the table's own font record.
  for (int32_t word : {1, 2, 1, 1}) s.stream->WriteInt(word);
  WriteFontTab(s.stream, 14, 1, 0, "DejaVu Sans");
  for (int32_t word : {4000, 0, 4000, 0, 3000, 0, 1, 1, 0, 0, 458, 0, 453, 0, 0, 0, 1}) s.stream->WriteInt(word);
  WriteFontTab(s.stream, 20, 0, 1, "DejaVu Serif");
  // The second cell's record is a single 0, so it has no font and its text_style stays 0 below.
  s.stream->WriteInt(0);
  s.stream->Rewind();
  ASSERT_EQ(table->LoadGrid(s.stream, 0), 0);
  ASSERT_NE(owner->GetSaveLoadNotify(), nullptr);
  // LoadGrid only puts the table on the waiting list. The fonts become styles in this call, which
  // also takes the table off, leaving the list empty.
  static_cast<CSaveLoadNotify*>(owner->GetSaveLoadNotify())->OnLoadCompleted();
  EXPECT_EQ(owner->GetSaveLoadNotify(), nullptr);
  CTextStyle* default_style = store->GetStyle(static_cast<uint32_t>(table->DefaultTextStyle()));
  ASSERT_NE(default_style, nullptr);
  EXPECT_FLOAT_EQ(default_style->Size(), 14.0f);
  // The old record knows only bold or not; its 1 becomes a weight of 800.
  EXPECT_EQ(default_style->LogFont().lfWeight, 800);
  CTextStyle* cell_style = store->GetStyle(static_cast<uint32_t>(table->FindCell(1, 1)->text_style));
  ASSERT_NE(cell_style, nullptr);
  // Two different fonts must give two styles, not one shared by the table and the cell.
  EXPECT_NE(cell_style, default_style);
  EXPECT_FLOAT_EQ(cell_style->Size(), 20.0f);
  EXPECT_EQ(cell_style->LogFont().lfItalic, 1);
  EXPECT_EQ(table->FindCell(1, 1)->old_font, nullptr);
  EXPECT_EQ(table->FindCell(2, 1)->text_style, 0);
  // A table destroyed while it waits leaves the chain.
  CTable* waiting = new CTable();
  waiting->SetParent(document);
  // The same bytes are read again into a second table, but this time the load is never completed.
  s.stream->Rewind();
  ASSERT_EQ(waiting->LoadGrid(s.stream, 0), 0);
  EXPECT_NE(owner->GetSaveLoadNotify(), nullptr);
  waiting->Release();
  // The release alone has to take the table off the list, or the owner would keep a pointer to a
  // destroyed object.
  EXPECT_EQ(owner->GetSaveLoadNotify(), nullptr);
  table->Release();
  store->Release();
  document->Release();
  owner->Release();
}

}  // namespace
