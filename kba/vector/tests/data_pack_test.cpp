// SPDX-License-Identifier: GPL-3.0-or-later
// The data-pack walk: header ids, then the ids inside text and table records, rewriting,
// stopping on a negative callback, and refusing records whose counts, offsets or blocks leave
// the record before a single id is visited.
#include "kba/data_pack.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "kba/style_records.h"
#include "kba/text_data.h"
#include "platform/com/hresult.h"

namespace {

// A record in aligned memory, its bytes editable by offset.
struct Record {
  // The zeroed buffer ends 9 to 16 bytes past the size, so 84 gives 12 words, or 96 bytes. The
  // 64-bit words give the alignment that the casts below rely on.
  explicit Record(size_t size) : words(size / 8 + 2) {}
  tagORVTRANSPORTHEADER_RT* get() { return reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(words.data()); }
  uint8_t* bytes() { return reinterpret_cast<uint8_t*>(words.data()); }
  template <typename T>
  void Put(size_t at, T value) {
    std::memcpy(bytes() + at, &value, sizeof value);
  }
  uint32_t Get(size_t at) {
    uint32_t value;
    std::memcpy(&value, bytes() + at, 4);
    return value;
  }
  // Moving a Record hands over this heap buffer in place, so addresses stored inside a packed
  // record stay valid when the helpers return it by value.
  std::vector<uint64_t> words;
};

// A text record of two paragraphs (styles 9 and 9, runs -1) with header ids appended.
Record TextRecord(const std::vector<uint32_t>& header_ids) {
  // The first call, with no buffer, only asks for the size; the second packs into the record. Each
  // header id then adds 8 bytes, 4 for the id and 4 for its slot, so three ids add 24.
  const uint32_t text_size = stylePackText(nullptr, 0, L"a\rb", 9);
  const uint32_t size = text_size + 8 * header_ids.size();
  Record record(size);
  stylePackText(record.bytes(), text_size, L"a\rb", 9);
  tagORVTRANSPORTHEADER_RT* h = record.get();
  h->size = size;
  h->type = kRecordText | kRecordHasStyleData;
  h->count = header_ids.size();
  h->ids = header_ids.empty() ? 0 : text_size;
  h->slots = text_size + 4 * header_ids.size();
  for (size_t i = 0; i < header_ids.size(); ++i) record.Put<uint32_t>(text_size + 4 * i, header_ids[i]);
  auto* block = reinterpret_cast<tagTEXTDATA_RT*>(record.bytes() + 44);
  // Gives one run a style of its own, so a walk meets 9, 9 and 30 in the text; runs left at -1
  // yield no id.
  block->table[1].first_run->style = 30;
  return record;
}

struct Seen {
  std::vector<uint32_t> ids;
  long (*answer)(size_t index) = [](size_t) -> long { return 0; };
};

// Offers id + 100 as the replacement before it answers, so the record shows afterwards whether the
// walk stored it: 5 becomes 105.
long Note(uint32_t id, uint32_t* new_id, void* user) {
  auto* seen = static_cast<Seen*>(user);
  seen->ids.push_back(id);
  *new_id = id + 100;
  return seen->answer(seen->ids.size() - 1);
}

TEST(DataPack, HeaderIdsThenTextIds) {
  Record plain(84);
  ASSERT_EQ(stylePackNullFill(plain.bytes(), 84, 10, 0), 84u);
  Seen none;
  EXPECT_EQ(KvdDataPackEnumStyles(plain.get(), Note, &none), 0);
  EXPECT_TRUE(none.ids.empty());
  EXPECT_EQ(KvdDataPackEnumStyles(nullptr, Note, &none), E_INVALIDARG);
  EXPECT_EQ(KvdDataPackEnumStyles(plain.get(), nullptr, &none), E_INVALIDARG);

  Record text = TextRecord({5, 0xFFFFFFFF, 6});
  Seen seen;
  seen.answer = [](size_t) -> long { return 3; };
  EXPECT_EQ(KvdDataPackEnumStyles(text.get(), Note, &seen), 0);  // the walker's result, not the callback's
  // The header's 0xFFFFFFFF entry never reaches the callback and, as the checks below show, keeps
  // its value.
  EXPECT_EQ(seen.ids, (std::vector<uint32_t>{5, 6, 9, 9, 30}));
  const uint32_t ids_at = text.get()->ids;
  EXPECT_EQ(text.Get(ids_at), 105u);
  EXPECT_EQ(text.Get(ids_at + 4), 0xFFFFFFFFu);
  auto* block = reinterpret_cast<tagTEXTDATA_RT*>(text.bytes() + 44);
  const uint32_t paragraph_style = block->table[0].style, run_style = block->table[1].first_run->style;
  EXPECT_EQ(paragraph_style, 109u);
  EXPECT_EQ(run_style, 130u);

  // Without bit 31 only the header's ids count, and their last result is the answer.
  text.get()->type = kRecordText;
  // This second walk over the same record meets the ids the first one stored, 105 and 106.
  Seen header;
  header.answer = [](size_t) -> long { return 2; };
  EXPECT_EQ(KvdDataPackEnumStyles(text.get(), Note, &header), 2);
  EXPECT_EQ(header.ids, (std::vector<uint32_t>{105, 106}));
}

TEST(DataPack, NegativeCallbackStopsAndOtherTypesAreUnexpected) {
  Record text = TextRecord({5, 6, 7});
  Seen seen;
  seen.answer = [](size_t index) -> long { return index == 1 ? E_FAIL : 0; };
  EXPECT_EQ(KvdDataPackEnumStyles(text.get(), Note, &seen), E_FAIL);
  EXPECT_EQ(seen.ids, (std::vector<uint32_t>{5, 6}));
  const uint32_t ids_at = text.get()->ids;
  EXPECT_EQ(text.Get(ids_at), 105u);
  // Note had already set the new id to 106 when it returned E_FAIL, yet the record keeps 6: a
  // replacement from a failing callback is dropped.
  EXPECT_EQ(text.Get(ids_at + 4), 6u);

  Record pen(128);
  const uint32_t size = stylePackPen(pen.bytes(), 128, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 11, 12, 0);
  ASSERT_EQ(size, 116u);
  pen.get()->type |= kRecordHasStyleData;
  Seen arrows;
  EXPECT_EQ(KvdDataPackEnumStyles(pen.get(), Note, &arrows), E_UNEXPECTED);
  EXPECT_EQ(arrows.ids, (std::vector<uint32_t>{11, 12}));
}

// A table record of 2 rows and 3 columns: line ids 40 + i, cell ids 60 + 4c + k.
Record TableRecord() {
  const uint32_t rows = 2, columns = 3;
  // For 2 rows and 3 columns this is 6 * 20 + 5 * 12 + 36 = 216 bytes: a 36-byte head, the cells,
  // then the lines. Cells start at 76 + 36 = 112 and lines at 232, and the last line ends at 292,
  // exactly the record's size.
  const uint32_t block = rows * columns * 20 + (rows + columns) * 12 + 36;
  Record record(76 + block);
  tagORVTRANSPORTHEADER_RT* h = record.get();
  *h = {76 + block, kRecordTable | kRecordHasStyleData, 0, 0, 0, 0, 0xFFFFFFFF};
  record.Put<uint32_t>(76, block);
  record.Put<uint64_t>(80, 0x4141414141414141);  // stale addresses, never used
  record.Put<uint32_t>(88, rows);
  record.Put<uint32_t>(92, columns);
  record.Put<uint64_t>(96, 0x4242424242424242);
  record.Put<uint64_t>(104, 0x4343434343434343);
  const size_t cells = 112, lines = cells + rows * columns * 20;
  for (uint32_t c = 0; c < rows * columns; ++c) {
    // A cell is five 32-bit words; the ids fill words 1 to 4 and word 0 stays zero.
    for (uint32_t k = 1; k <= 4; ++k) record.Put<uint32_t>(cells + 20 * c + 4 * k, 60 + 4 * c + k);
  }
  for (uint32_t i = 0; i < rows + columns; ++i) record.Put<uint32_t>(lines + 12 * i + 4, 40 + i);
  // Blanks entry k = 2 of cell 2, which held 60 + 8 + 2 = 70, so the walk has to skip one id among
  // the cells.
  record.Put<uint32_t>(cells + 20 * 2 + 8, 0xFFFFFFFF);
  return record;
}

TEST(DataPack, TableLinesThenCells) {
  Record table = TableRecord();
  Seen seen;
  EXPECT_EQ(KvdDataPackEnumStyles(table.get(), Note, &seen), 0);
  std::vector<uint32_t> expected{40, 41, 42, 43, 44};
  for (uint32_t c = 0; c < 6; ++c) {
    for (uint32_t k = 1; k <= 4; ++k) {
      if (!(c == 2 && k == 2)) expected.push_back(60 + 4 * c + k);
    }
  }
  EXPECT_EQ(seen.ids, expected);
  uint64_t cells;
  std::memcpy(&cells, table.bytes() + 96, 8);
  // The walk replaces the stale address at offset 96 with the place of the cells in this buffer.
  EXPECT_EQ(cells, reinterpret_cast<uintptr_t>(table.bytes() + 112));
}

// Each case spoils one count or offset; the walk refuses the record and visits nothing.
TEST(DataPack, RecordsThatLeaveThemselvesAreRefused) {
  struct Case {
    const char* name;
    bool table;
    void (*spoil)(Record& record);
  };
  // Several values sit on an edge: ids at size - 4 leave room for one of the two ids, 0x40000000
  // ids of 4 bytes come to 2^32, which is 0 in 32 bits, and a table size 4 bytes short cuts only
  // the last line.
  const Case cases[] = {
      {"size below the header", false, [](Record& r) { r.get()->size = 30; }},
      {"header ids beyond the size", false, [](Record& r) { r.get()->ids = r.get()->size - 4; }},
      {"header id count huge", false, [](Record& r) { r.get()->count = 0x40000000; }},
      {"header ids offset wild", false, [](Record& r) { r.get()->ids = 0xFFFFFFFFFFFFFFF0ull; }},
      {"header ids inside the header", false, [](Record& r) { r.get()->ids = 8; }},
      {"text paragraphs beyond the block", false, [](Record& r) { r.Put<uint32_t>(56, 40); }},
      {"text block longer than the record", false, [](Record& r) { r.Put<uint32_t>(44, r.get()->size); }},
      {"text run address wild", false, [](Record& r) { r.Put<uint64_t>(44 + 24 + 8, 0x4141414141414141); }},
      {"table rows huge", true, [](Record& r) { r.Put<uint32_t>(88, 0x10000000); }},
      {"table block beyond the record", true, [](Record& r) { r.get()->size -= 4; }},
      {"table size word wrong", true, [](Record& r) { r.Put<uint32_t>(76, r.Get(76) - 20); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Record record = c.table ? TableRecord() : TextRecord({5, 6});
    c.spoil(record);
    Seen seen;
    EXPECT_EQ(KvdDataPackEnumStyles(record.get(), Note, &seen), E_INVALIDARG);
    // Where only the text block is spoiled, header ids 5 and 6 are still valid, so an empty list
    // shows that the block is checked before the header's ids are visited.
    EXPECT_TRUE(seen.ids.empty());
  }
}

}  // namespace
