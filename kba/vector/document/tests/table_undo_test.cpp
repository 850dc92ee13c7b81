// SPDX-License-Identifier: GPL-3.0-or-later
// A table in a real page document: a new record applied inside an undo step is undone and redone
// whole (frame, block and the style uses of both blocks), the undo history keeping the uses of
// the block it holds.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "kba/orv_undo.h"
#include "kba/style_create.h"
#include "kba/vector/document/tests/page_fixture.h"
#include "kba/vector/objects/table_object.h"
#include "kba/vector/tests/table_records.h"

namespace {

using kelvo::test::AsRecord;
using kelvo::test::TableBlock;
using kelvo::test::TableRecordBytes;

class TableUndo : public kelvo::test::PageDocumentTest {
 protected:
  unsigned long Uses(uint32_t id) {
    IOrvStyleManager* styles = nullptr;
    if (FAILED(document_->GetStyleManager(&styles))) return 0;
    void* style = nullptr;
    unsigned long count = 0;
    if (SUCCEEDED(styles->GetStyle(id, &style, IID_IOrvStyle))) {
      count = static_cast<IOrvStyle*>(style)->GetUseCount();
      static_cast<IOrvStyle*>(style)->Release();
    }
    styles->Release();
    return count;
  }
  static std::vector<uint8_t> Packed(IOrvObject* table) {
    uint32_t size = 0;
    EXPECT_EQ(table->GetRecordSize(0, &size, 0), S_OK);
    std::vector<uint8_t> packed(size);
    EXPECT_EQ(table->PackRecord(0, size, reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(packed.data()), 0), S_OK);
    for (size_t at : {76 + 4, 76 + 20, 76 + 28}) std::memset(packed.data() + at, 0, 8);
    return packed;
  }
};

TEST_F(TableUndo, ANewTableIsUndoneAndRedoneWithItsStyleUses) {
  const uint32_t red = Fill(RGB(255, 0, 0)), blue = Fill(RGB(0, 0, 255));
  const POINT before_frame[4] = {{page_.left, page_.top}, {page_.left + 30000, page_.top},
                                 {page_.left + 30000, page_.top + 20000}, {page_.left, page_.top + 20000}};
  TableBlock before({1, 1}, {1});
  before.Cell(0, 0).fill = before.Cell(1, 0).fill = red;
  void* made = nullptr;
  ASSERT_EQ(KgiCreateInstance(CLSID_TableObj, nullptr, CLSCTX_INPROC_SERVER, IID_IOrvObject, &made), S_OK);
  auto* table = static_cast<IOrvObject*>(made);
  table->SetDocument(document_);
  ASSERT_EQ(table->ApplyRecord(AsRecord(TableRecordBytes(before_frame, before.get()))), S_OK);
  tagOBJECTDATA placed{};
  ASSERT_EQ(document_->InsertObject(table, 0, 0, &placed), S_OK);
  const std::vector<uint8_t> first = Packed(table);
  const unsigned long red_uses = Uses(red), blue_uses = Uses(blue);

  // Three columns of blue in a turned frame.
  const POINT after_frame[4] = {{page_.left + 10000, page_.top}, {page_.left + 20000, page_.top + 10000},
                                {page_.left + 10000, page_.top + 20000}, {page_.left, page_.top + 10000}};
  TableBlock after({1}, {1, 1, 1});
  for (uint32_t c = 0; c < 3; ++c) after.Cell(0, c).fill = blue;
  ASSERT_EQ(KvdUndoStartTracking(document_, nullptr, "table"), S_OK);
  ASSERT_EQ(table->ApplyRecord(AsRecord(TableRecordBytes(after_frame, after.get()))), S_OK);
  ASSERT_EQ(KvdUndoStopTracking(document_), S_OK);
  const std::vector<uint8_t> second = Packed(table);
  ASSERT_NE(second, first);
  // The history keeps the former block with its two red uses; the table holds three blue.
  EXPECT_EQ(Uses(red), red_uses);
  EXPECT_EQ(Uses(blue), blue_uses + 3);

  IOrvUndoManager* manager = nullptr;
  ASSERT_EQ(document_->GetUndoManager(&manager), S_OK);
  ASSERT_EQ(manager->Undo(), S_OK);
  EXPECT_EQ(Packed(table), first);
  EXPECT_EQ(Uses(red), red_uses);
  EXPECT_EQ(Uses(blue), blue_uses + 3);
  ASSERT_EQ(manager->Redo(), S_OK);
  EXPECT_EQ(Packed(table), second);
  EXPECT_EQ(Uses(red), red_uses);
  EXPECT_EQ(Uses(blue), blue_uses + 3);
  manager->Release();
  table->Release();
}

}  // namespace
