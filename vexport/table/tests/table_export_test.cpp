// SPDX-License-Identifier: GPL-3.0-or-later
// The table record: header, corners and the table data block field by field (alignment flags,
// fills, texts, borders, lines and relative sizes), and the record carried to its stored form
// and back by the record translation with every field intact.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "kba/table_data.h"
#include "vexport/objects/tests/export_core.h"
#include "vexport/plugins/record_translation.h"
#include "vexport/table/table.h"

namespace {

using namespace vexport;

// A sample table is exported to a core that keeps the records it receives, and the table's record
// is checked by byte offset and then translated to its stored form and back. These small readers
// take a four-byte field at an offset, as unsigned, signed or floating point. The sample gives its
// cells, rows and columns different dressings, so a value written to the wrong place shows up.
uint32_t U32(const std::vector<uint8_t>& r, size_t at) { return test::ExportCore::Word(r, at); }
int32_t I32(const std::vector<uint8_t>& r, size_t at) { return static_cast<int32_t>(U32(r, at)); }
float F32(const std::vector<uint8_t>& r, size_t at) {
  float value = 0;
  // Copying the bytes avoids reading a float through a pointer of another type or at an unaligned
  // address.
  std::memcpy(&value, r.data() + at, 4);
  return value;
}

// Three columns 1000, 2000 and 3000 wide and two rows, dressed cell by cell.
CTable* SampleTable() {
  auto* table = new CTable();
  const POINT corners[4] = {{1100, 2100}, {7100, 2100}, {7100, 6100}, {1100, 6100}};
  table->SetCorners(corners, nullptr);
  table->Create(3, 2, 1, 0, 0);
  // The widths add up to 6000, the distance between the corners, so the table keeps its size while
  // its columns differ.
  for (int32_t k = 1; k <= 3; ++k) table->FindColumn(k)->width = 1000 * k;
  const CColor red(RGB(255, 0, 0));
  table->FindCell(1, 1)->vertical = 6;
  table->FindCell(1, 1)->SetFill(red);
  table->FindCell(2, 1)->vertical = 8;
  table->FindCell(2, 1)->SetText("");
  table->FindCell(3, 1)->SetText("Hi");
  table->FindCell(3, 1)->horizontal = 6;
  table->FindCell(1, 2)->SetRightBorder(1, &red, 100);
  table->FindCell(1, 2)->SetBottomBorder(2, &red, 100);
  table->FindRow(1)->SetLeftLine(1, &red, 50);
  table->FindColumn(2)->SetTopLine(1, &red, 50);
  return table;
}

// The type is the second word of a record. With no match the result is empty, and both callers
// assert on the size before they read a field.
std::vector<uint8_t> TableRecord(test::ExportCore& core) {
  for (const auto& record : core.records)
    if (U32(record, 4) == 0x8000003Bu) return record;
  return {};
}

TEST(TableExport, TheRecordCarriesEveryCellRowAndColumn) {
  CTable* table = SampleTable();
  test::ExportCore core;
  const POINT origin{100, 100};
  ASSERT_EQ(table->Export(&core, nullptr, &origin), 0);
  const std::vector<uint8_t> r = TableRecord(core);
  const uint32_t d = tableSizeOfTableData(2, 3);
  // The record is 76 bytes of header and corners, the data block of d bytes and two style arrays
  // of 8 bytes each, at d + 76 and d + 84.
  ASSERT_EQ(r.size(), d + 92);
  EXPECT_EQ(U32(r, 0), d + 92);
  EXPECT_EQ(U32(r, 12), 2u);
  EXPECT_EQ(U32(r, 16), d + 76);
  EXPECT_EQ(U32(r, 24), d + 84);
  EXPECT_EQ(I32(r, 36), 6000);
  EXPECT_EQ(I32(r, 40), 4000);
  // The origin is subtracted from the corners: 1100 and 2100 become 1000 and 2000, and the
  // opposite corner (7100, 6100) becomes (7000, 6000).
  EXPECT_EQ(I32(r, 44), 1000);
  EXPECT_EQ(I32(r, 48), 2000);
  EXPECT_EQ(I32(r, 60), 7000);
  EXPECT_EQ(I32(r, 64), 6000);
  EXPECT_EQ(U32(r, 76), d);
  EXPECT_EQ(U32(r, 76 + 12), 2u);
  EXPECT_EQ(U32(r, 76 + 16), 3u);
  EXPECT_EQ(U32(r, d + 84), 1u);
  EXPECT_EQ(U32(r, d + 88), 4u);
  // The block starts at 76 and has 36 bytes before its cells. Six cells of 20 bytes follow from
  // 112, row by row, so the entries for lines and sizes start at 232.
  const size_t cells = 76 + 36, entries = cells + 6 * 20;
  const auto cell = [&](int k, int j, int field) { return I32(r, cells + (j * 3 + k) * 20 + field * 4); };
  EXPECT_EQ(cell(0, 0, 0), 16);
  EXPECT_EQ(cell(1, 0, 0), 32);
  EXPECT_EQ(cell(2, 0, 0), 0);
  EXPECT_NE(cell(0, 0, 1), -1);
  // A field of -1 means that the cell has none of the thing. An empty text is exported like a
  // missing one, so cell (2, 1) has -1 for its text as well as its fill.
  EXPECT_EQ(cell(1, 0, 1), -1);
  EXPECT_EQ(cell(1, 0, 2), -1);
  EXPECT_NE(cell(2, 0, 2), -1);
  EXPECT_EQ(cell(0, 0, 2), -1);
  EXPECT_NE(cell(0, 1, 3), -1);
  EXPECT_NE(cell(0, 1, 4), -1);
  EXPECT_EQ(cell(1, 1, 3), -1);
  EXPECT_EQ(cell(1, 1, 4), -1);
  // The two rows come first, then the three columns: entry 0 is row 1 with its left line, and
  // entry 3 is column 2 with its top line.
  const auto entry_pen = [&](int i) { return I32(r, entries + i * 12 + 4); };
  const auto entry_size = [&](int i) { return F32(r, entries + i * 12 + 8); };
  EXPECT_NE(entry_pen(0), -1);
  EXPECT_EQ(entry_pen(1), -1);
  EXPECT_EQ(entry_pen(2), -1);
  EXPECT_NE(entry_pen(3), -1);
  EXPECT_FLOAT_EQ(entry_size(0), 1.0f);
  EXPECT_FLOAT_EQ(entry_size(1), 1.0f);
  // Sizes are relative to the average, which is 2000 for the columns: 1000, 2000 and 3000 give
  // 0.5, 1 and 1.5. The rows are equal, so both have 1.
  EXPECT_FLOAT_EQ(entry_size(2), 0.5f);
  EXPECT_FLOAT_EQ(entry_size(3), 1.0f);
  EXPECT_FLOAT_EQ(entry_size(4), 1.5f);
  table->Release();
}

TEST(TableExport, TheRecordSurvivesItsStoredFormBothWays) {
  CTable* table = SampleTable();
  test::ExportCore core;
  const POINT origin{0, 0};
  ASSERT_EQ(table->Export(&core, nullptr, &origin), 0);
  std::vector<uint8_t> run_time = TableRecord(core);
  ASSERT_FALSE(run_time.empty());
  const std::vector<uint8_t> sent = run_time;
  uint8_t* stored = TranslateRecord(run_time.data(), run_time.size(), RecordForm::kRunTime);
  ASSERT_NE(stored, nullptr);
  uint32_t stored_size = 0;
  std::memcpy(&stored_size, stored, 4);
  // The stored form has 4-byte offsets: two header offsets and the block's two pointers and
  // its base shrink by 4 each.
  EXPECT_EQ(stored_size, sent.size() - 20);
  uint8_t* back = TranslateRecord(stored, stored_size, RecordForm::kStored);
  ASSERT_NE(back, nullptr);
  const std::vector<uint8_t> again(back, back + sent.size());
  EXPECT_EQ(U32(again, 0), sent.size());
  EXPECT_EQ(U32(again, 16), U32(sent, 16));
  EXPECT_EQ(U32(again, 24), U32(sent, 24));
  // Corners, counts, every cell and entry and the style arrays come back as they were sent.
  EXPECT_TRUE(std::equal(sent.begin() + 36, sent.begin() + 80, again.begin() + 36));
  // The gaps between the compared ranges, bytes 80 to 87 and 96 to 111, hold the block's base and
  // its two pointers, so they are not compared.
  EXPECT_TRUE(std::equal(sent.begin() + 88, sent.begin() + 96, again.begin() + 88));
  EXPECT_TRUE(std::equal(sent.begin() + 112, sent.end(), again.begin() + 112));
  FreeTranslatedRecord(stored);
  FreeTranslatedRecord(back);
  table->Release();
}

}  // namespace
