// SPDX-License-Identifier: GPL-3.0-or-later
// Table data blocks: their size from the counts in 64 bits with the counts bounded, their
// allocation, their address fields always written from their own layout, the checked entry for
// bytes from outside and the style uses they hold in a real style manager.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "kba/table_data.h"
#include "kba/vector/tests/table_records.h"

namespace {

uint8_t* At(tagTABLEDATA_RT* block, size_t offset) { return reinterpret_cast<uint8_t*>(block) + offset; }
// The block's self address, read by value: the field lies unaligned.
uint8_t* Own(const tagTABLEDATA_RT* block) { return block->own; }

TEST(TableData, SizeFollowsTheCountsWithinTheBound) {
  const struct {
    uint32_t rows, cols, size;
  } cases[] = {
      {1, 1, 80},
      {2, 3, 216},
      {10, 10, 2276},
      {kTableMaxCount, kTableMaxCount, kTableMaxCount * kTableMaxCount * 20 + 2 * kTableMaxCount * 12 + 36},
      {kTableMaxCount + 1, 1, 0},
      {1, kTableMaxCount + 1, 0},
      // 65536 x 65536 x 20 wraps to 0 in 32 bits: the formula there would claim 1572900 bytes.
      {65536, 65536, 0},
      {0xFFFFFFFF, 0xFFFFFFFF, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rows << " x " << c.cols);
    EXPECT_EQ(tableSizeOfTableData(c.rows, c.cols), c.size);
    tagTABLEDATA_RT* block = tableAlloc(c.rows, c.cols);
    EXPECT_EQ(block != nullptr, c.size != 0);
    tableFree(block);
  }
  EXPECT_EQ(tableAlloc(0, 3), nullptr);
  EXPECT_EQ(tableAlloc(3, 0), nullptr);
}

TEST(TableData, AllocatedBlockNamesItsArraysBehindTheHead) {
  tagTABLEDATA_RT* block = tableAlloc(2, 3);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->size, 216u);
  EXPECT_EQ(block->rows, 2u);
  EXPECT_EQ(block->cols, 3u);
  EXPECT_EQ(Own(block), At(block, 0));
  EXPECT_EQ(reinterpret_cast<uint8_t*>(block->cells), At(block, 36));
  EXPECT_EQ(reinterpret_cast<uint8_t*>(block->entries), At(block, 36 + 6 * 20));
  EXPECT_EQ(&TableCell(block, 1, 2), &block->cells[5]);
  EXPECT_EQ(&TableColumn(block, 0), &block->entries[2]);
  tableFree(block);
  tableAlloc_Init(nullptr, 1, 1);
  tableValidatePtr(nullptr);
  tableFree(nullptr);
}

// A moved block gets its addresses from its counts, whatever its stored self address says: a
// copy whose self address was copied along and one whose self address already names the copy
// while its arrays still name the original.
TEST(TableData, MovedBlockGetsItsAddressesFromItsLayout) {
  tagTABLEDATA_RT* original = tableAlloc(3, 2);
  ASSERT_NE(original, nullptr);
  for (const bool self_names_copy : {false, true}) {
    SCOPED_TRACE(self_names_copy ? "self address names the copy" : "self address copied along");
    std::vector<uint64_t> words(original->size / 8 + 1);
    auto* copy = reinterpret_cast<tagTABLEDATA_RT*>(words.data());
    std::memcpy(copy, original, original->size);
    if (self_names_copy) copy->own = At(copy, 0);
    tableValidatePtr(copy);
    EXPECT_EQ(Own(copy), At(copy, 0));
    EXPECT_EQ(reinterpret_cast<uint8_t*>(copy->cells), At(copy, 36));
    EXPECT_EQ(reinterpret_cast<uint8_t*>(copy->entries), At(copy, 36 + 6 * 20));
    const std::vector<uint64_t> once = words;
    tableValidatePtr(copy);
    EXPECT_EQ(words, once);
  }
  tableFree(original);
}

TEST(TableData, CheckedEntryRefusesBlocksThatAreNotOne) {
  struct Case {
    const char* name;
    uint32_t rows, cols;
    int64_t size_change;  // added to the size word
    size_t held_change;   // taken from the bytes the caller holds
    bool sound;
  };
  const Case cases[] = {
      {"sound", 2, 3, 0, 0, true},
      {"size word one too large", 2, 3, 1, 0, false},
      {"size word one too small", 2, 3, -1, 0, false},
      {"block beyond the bytes held", 2, 3, 0, 1, false},
      {"no rows", 0, 3, 0, 0, false},
      {"no columns", 2, 0, 0, 0, false},
      {"rows above the bound", kTableMaxCount + 1, 1, 0, 0, false},
      {"counts whose 32-bit size wraps to the size word", 65536, 65536, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const uint64_t size = uint64_t{c.rows} * c.cols * 20 + (uint64_t{c.rows} + c.cols) * 12 + 36;
    const auto size_word = static_cast<uint32_t>(size + c.size_change);
    std::vector<uint64_t> words(size_word / 8 + 1);
    auto* block = reinterpret_cast<tagTABLEDATA_RT*>(words.data());
    block->size = size_word;
    block->rows = c.rows;
    block->cols = c.cols;
    const size_t held = size_word - c.held_change;
    const std::vector<uint64_t> before = words;
    EXPECT_EQ(tableDataCheck(block, held), c.sound);
    if (c.sound) {
      EXPECT_EQ(reinterpret_cast<uint8_t*>(block->cells), At(block, 36));
    } else {
      EXPECT_EQ(words, before);
    }
  }
  EXPECT_FALSE(tableDataCheck(nullptr, 100));
  tagTABLEDATA_RT head{};
  EXPECT_FALSE(tableDataCheck(&head, 35));
}

// The entries' pens, then the four indices of each cell, one use each; -1 takes none.
using TableDataStyles = kelvo::test::TableDocumentTest;
TEST_F(TableDataStyles, UsesFollowEveryIndexOfTheBlock) {
  IOrvStyleManager* styles = Styles();
  const uint32_t pen = Pen(20);
  uint32_t fill = kNoStyle, text = kNoStyle;
  ASSERT_EQ(styleCreateSolidFill(&fill, styles, 0xFF, kRecordFill, 0), S_OK);
  ASSERT_EQ(styleCreateText(&text, styles, L"cell", kNoStyle), S_OK);
  tagTABLEDATA_RT* block = tableAlloc(2, 2);
  ASSERT_NE(block, nullptr);
  for (uint32_t i = 0; i < 4; ++i) block->entries[i] = {0, i % 2 ? kNoStyle : pen, 1.0f};
  for (uint32_t i = 0; i < 4; ++i) block->cells[i] = {0, fill, i == 3 ? text : kNoStyle, pen, kNoStyle};
  const unsigned long pen_uses = Uses(pen), fill_uses = Uses(fill), text_uses = Uses(text);
  tableAddRefStyles(styles, block);
  EXPECT_EQ(Uses(pen), pen_uses + 2 + 4);
  EXPECT_EQ(Uses(fill), fill_uses + 4);
  EXPECT_EQ(Uses(text), text_uses + 1);
  tableReleaseStyles(styles, block);
  EXPECT_EQ(Uses(pen), pen_uses);
  EXPECT_EQ(Uses(fill), fill_uses);
  EXPECT_EQ(Uses(text), text_uses);
  tableAddRefStyles(nullptr, block);
  tableFree(block);
}

}  // namespace
