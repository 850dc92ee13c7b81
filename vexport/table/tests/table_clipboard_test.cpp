// SPDX-License-Identifier: GPL-3.0-or-later
// The table's clipboard forms: "Csv" text split as a table of cases, blocks of both versions
// read only inside themselves, and 300 cells copied and pasted through the clipboard.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/ui/clipboard.h"
#include "platform/win/global_memory.h"
#include "vexport/table/table.h"
#include "vexport/table/table_clipboard.h"

namespace {

using namespace vexport;

// These tests check the table's clipboard forms at two levels: the functions that read and write
// blocks and text are given bytes directly, and whole tables copy, cut and paste through the
// system clipboard. For the first level, cells are flattened to strings such as "1,0=2", so one
// comparison covers offsets, text and order. For the second, a test marks cells as selected, sets
// the current cell, from which offsets are counted, and then calls the table's command. Each of
// those tests fills the clipboard itself before it pastes, so none depends on the one before.
std::vector<std::string> Texts(const std::vector<TableClipCell>& cells) {
  std::vector<std::string> texts;
  for (const auto& cell : cells) texts.push_back(std::to_string(cell.dx) + "," + std::to_string(cell.dy) + "=" + cell.text);
  return texts;
}

TEST(TableClipboard, CsvTextIsSplitIntoLinesAndFields) {
  // An empty field comes back as a single space, not as an empty string, so ";" is two cells. A
  // line break at the very end adds no further line, and an empty text gives no cells at all.
  const struct {
    const char* text;
    std::vector<std::string> fields;
  } cases[] = {
      {"1;2\r\n3;4", {"0,0=1", "1,0=2", "0,1=3", "1,1=4"}},
      {"a;;b", {"0,0=a", "1,0= ", "2,0=b"}},
      {"1;2\r\n3;4\r\n", {"0,0=1", "1,0=2", "0,1=3", "1,1=4"}},
      {"x", {"0,0=x"}},
      {";", {"0,0= ", "1,0= "}},
      {"a;b\r\n;c", {"0,0=a", "1,0=b", "0,1= ", "1,1=c"}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Texts(ReadCsv(c.text)), c.fields) << c.text;
}

// A block of the first version: a count byte, records of 12 bytes of offsets and length, then
// the text and its NUL.
std::vector<uint8_t> FirstVersion(int8_t count, const std::vector<TableClipCell>& cells, bool terminated = true) {
  // The count takes one byte and three zero bytes follow it. As it is signed, -128 is stored as
  // 0x80.
  std::vector<uint8_t> block = {static_cast<uint8_t>(count), 0, 0, 0};
  for (const auto& cell : cells) {
    // Only the low byte of each offset is written, so -2 is stored as FE 00 00 00. The test
    // expects -2 back, not 254, so the reader has to take that byte as signed. The length also has
    // one byte, which limits the texts given here to short ones.
    uint8_t head[12] = {static_cast<uint8_t>(cell.dx), 0, 0, 0, static_cast<uint8_t>(cell.dy), 0, 0, 0,
                        static_cast<uint8_t>(cell.text.size())};
    block.insert(block.end(), head, head + 12);
    block.insert(block.end(), cell.text.begin(), cell.text.end());
    block.push_back(0);
  }
  // Without the terminator, all zero bytes at the end go, including the last text's NUL. The last
  // cell therefore needs a text: with an empty one the loop would go on into the zero bytes of its
  // record head.
  if (terminated) {
    block.push_back(0);
  } else {
    while (!block.empty() && block.back() == 0) block.pop_back();
  }
  return block;
}

TEST(TableClipboard, BothVersionsOfTheBlockAreRead) {
  // The offsets point above and to the left of the current cell, and the empty text checks that a
  // record of length 0 still counts as a cell.
  const std::vector<TableClipCell> cells = {{0, -1, "up"}, {-2, 3, "far"}, {1, 0, ""}};
  const std::vector<std::string> expected = {"0,-1=up", "-2,3=far", "1,0="};
  const std::vector<uint8_t> second = WriteTableBlock(cells);
  EXPECT_EQ(Texts(ReadTableBlock(second.data(), second.size())), expected);
  const std::vector<uint8_t> first = FirstVersion(3, cells);
  EXPECT_EQ(Texts(ReadTableBlock(first.data(), first.size())), expected);
  // A count of 128 or more is negative in the first version: nothing.
  const std::vector<uint8_t> negative = FirstVersion(-128, cells);
  EXPECT_TRUE(ReadTableBlock(negative.data(), negative.size()).empty());
  // An editor block holds one typed text and no cells, so reading it as a table gives nothing
  // while ReadEditorText finds the text.
  const std::vector<uint8_t> editor = WriteEditorBlock("typed");
  EXPECT_TRUE(ReadTableBlock(editor.data(), editor.size()).empty());
  EXPECT_EQ(ReadEditorText(editor.data(), editor.size()), "typed");
  // The first version's editor form: offsets 0 and the length at byte 8, the text from 12.
  const std::vector<uint8_t> old_editor = {0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 'o', 'l', 'd', 0};
  EXPECT_EQ(ReadEditorText(old_editor.data(), old_editor.size()), "old");
}

TEST(TableClipboard, RecordsAreReadOnlyInsideTheBlock) {
  const std::vector<TableClipCell> cells = {{0, 0, "whole"}, {0, 1, "cut off"}};
  // The last text runs to the block's end without its NUL: only the whole record counts.
  const std::vector<uint8_t> first = FirstVersion(2, cells, false);
  EXPECT_EQ(Texts(ReadTableBlock(first.data(), first.size())), (std::vector<std::string>{"0,0=whole"}));
  std::vector<uint8_t> second = WriteTableBlock(cells);
  // The cut falls in the second record, whose length then reaches past the end of the block. The
  // first record is still whole and is kept.
  second.resize(second.size() - 3);
  EXPECT_EQ(Texts(ReadTableBlock(second.data(), second.size())), (std::vector<std::string>{"0,0=whole"}));
  // A length that claims more than the block holds.
  std::vector<uint8_t> claims = WriteTableBlock({{0, 0, "ab"}});
  // Byte 16 is the low byte of the first record's length, so the length 2 becomes 255.
  claims[16] = 0xFF;
  EXPECT_TRUE(ReadTableBlock(claims.data(), claims.size()).empty());
  // A count larger than the records there.
  std::vector<uint8_t> counted = WriteTableBlock({{0, 0, "ab"}});
  // Bytes 4 to 7 hold the count, which grows from 1 to 0x7F0000FF and is still positive. Reading
  // has to stop at the end of the block, not at the count.
  counted[4] = 0xFF;
  counted[7] = 0x7F;
  EXPECT_EQ(ReadTableBlock(counted.data(), counted.size()).size(), 1u);
}

// Each cell is 3000 wide and 1500 high, so 20 by 15 cells make a table of 60000 by 22500. The
// caller holds the reference and gives it up with Release.
CTable* NewTable(int32_t columns, int32_t rows) {
  auto* table = new CTable();
  const POINT corners[4] = {{0, 0}, {columns * 3000, 0}, {columns * 3000, rows * 1500}, {0, rows * 1500}};
  table->SetCorners(corners, nullptr);
  table->Create(columns, rows, 1, 0, 0);
  return table;
}

// A selected cell is recorded twice, in the set's list and in a flag of the cell itself. Flag()
// yields a pointer to the member that belongs to the set, so this works for Selected() as well as
// Extending().
void Select(TableSet& set, CCell* cell) {
  set.cells.Append(cell);
  cell->*set.Flag() = 1;
}

TEST(TableClipboard, ThreeHundredCellsComeBackThroughTheClipboard) {
  CTable* from = NewTable(20, 15);
  for (int32_t j = 1; j <= 15; ++j)
    for (int32_t k = 1; k <= 20; ++k) {
      CCell* cell = from->FindCell(k, j);
      cell->SetText(("r" + std::to_string(j) + "c" + std::to_string(k)).c_str());
      Select(from->Selected(), cell);
    }
  from->SetCurrent(from->FindCell(1, 1));
  from->Copy();
  // Pasting at column 3, row 2 puts the last cell at 20 + 2 = 22 and 15 + 1 = 16, exactly the
  // bottom right corner of this table.
  CTable* to = NewTable(22, 16);
  to->SetCurrent(to->FindCell(3, 2));
  to->Paste();
  for (int32_t j = 1; j <= 15; ++j)
    for (int32_t k = 1; k <= 20; ++k) {
      const CCell* cell = to->FindCell(k + 2, j + 1);
      ASSERT_TRUE(cell->text.has_value()) << k << "," << j;
      EXPECT_EQ(*cell->text, "r" + std::to_string(j) + "c" + std::to_string(k));
      // Pasting also selects the cells it fills.
      EXPECT_EQ(cell->selected, 1);
    }
  EXPECT_FALSE(to->FindCell(1, 1)->text.has_value());
  from->Release();
  to->Release();
}

TEST(TableClipboard, CellsAboveTheCurrentOnePasteAtTheSameOffsets) {
  CTable* table = NewTable(4, 6);
  const char* texts[] = {"1", "", "3"};
  for (int32_t j = 1; j <= 3; ++j) {
    table->FindCell(2, j)->SetText(texts[j - 1]);
    Select(table->Extending(), table->FindCell(2, j));
  }
  // Rows 1 to 3 lie above the current row 4, so their offsets are -3, -2 and -1. Pasted at row 6
  // they land in rows 3, 4 and 5.
  table->SetCurrent(table->FindCell(2, 4));
  table->Copy();
  EXPECT_TRUE(table->Extending().cells.Empty());
  // An empty text pastes nothing over the target's own.
  table->FindCell(4, 4)->SetText("kept");
  table->SetCurrent(table->FindCell(4, 6));
  table->Paste();
  EXPECT_EQ(*table->FindCell(4, 3)->text, "1");
  EXPECT_EQ(*table->FindCell(4, 4)->text, "kept");
  EXPECT_EQ(*table->FindCell(4, 5)->text, "3");
  table->Release();
}

TEST(TableClipboard, CutEmptiesTheCellsItCopies) {
  CTable* table = NewTable(3, 1);
  table->FindCell(1, 1)->SetText("a");
  table->FindCell(2, 1)->SetText("b");
  Select(table->Selected(), table->FindCell(1, 1));
  Select(table->Selected(), table->FindCell(2, 1));
  table->SetCurrent(table->FindCell(1, 1));
  table->Cut();
  // A cut cell keeps an empty text. That differs from a cell that never had one, whose text has no
  // value.
  EXPECT_EQ(*table->FindCell(1, 1)->text, "");
  EXPECT_EQ(*table->FindCell(2, 1)->text, "");
  table->SetCurrent(table->FindCell(2, 1));
  table->Paste();
  EXPECT_EQ(*table->FindCell(2, 1)->text, "a");
  EXPECT_EQ(*table->FindCell(3, 1)->text, "b");
  table->Release();
}

TEST(TableClipboard, CsvFromTheClipboardFillsTheCells) {
  CTable* table = NewTable(3, 3);
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  const char text[] = "1;2\r\n3;4\r\n5;6;7;8";
  // The size of the array includes its NUL, so the block ends the text as well as holding it.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof text);
  std::memcpy(GlobalLock(block), text, sizeof text);
  GlobalUnlock(block);
  // Once this succeeds the clipboard owns the block, so the test does not free it.
  SetClipboardData(RegisterClipboardFormatW(L"Csv"), block);
  CloseClipboard();
  table->SetCurrent(table->FindCell(2, 1));
  table->Paste();
  EXPECT_FALSE(table->FindCell(1, 1)->text.has_value());
  EXPECT_EQ(*table->FindCell(2, 1)->text, "1");
  EXPECT_EQ(*table->FindCell(3, 1)->text, "2");
  EXPECT_EQ(*table->FindCell(2, 2)->text, "3");
  // Two fields a line: the last field of a line runs to its line's end.
  EXPECT_EQ(*table->FindCell(3, 3)->text, "6;7;8");
  table->Release();
}

}  // namespace
