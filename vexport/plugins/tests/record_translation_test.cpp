// SPDX-License-Identifier: GPL-3.0-or-later
// Transport records between their run-time form (8-byte offsets) and their stored form (4-byte
// offsets): the hand-laid cases read at the stored places a package holds, round trips of
// generated records of every stored type, and records that do not hold together.
#include "vexport/plugins/record_translation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vexport/plugins/tests/generated_records.h"

namespace {

using vexport::RecordForm;
using vexport::test::kStoredTypes;
using vexport::test::RecordGenerator;
using Bytes = std::vector<uint8_t>;

// A record being laid out by hand: little-endian words at given places.
struct Record {
  Bytes bytes;
  Record(uint32_t size, uint32_t type, uint32_t flag = 0) : bytes(size, 0) {
    Put32(0, size);
    Put32(4, type);
    Put32(8, flag);
    Put32(32, 0xFFFFFFFFu);  // no id (run-time place)
  }
  void Put32(size_t at, uint32_t value) { std::memcpy(bytes.data() + at, &value, 4); }
  void Put64(size_t at, uint64_t value) { std::memcpy(bytes.data() + at, &value, 8); }
  uint64_t Address(size_t at) const { return reinterpret_cast<uintptr_t>(bytes.data() + at); }
};

uint32_t Get32(const uint8_t* bytes, size_t at) {
  uint32_t value;
  std::memcpy(&value, bytes + at, 4);
  return value;
}
uint64_t Get64(const uint8_t* bytes, size_t at) {
  uint64_t value;
  std::memcpy(&value, bytes + at, 8);
  return value;
}

struct Translated {
  std::unique_ptr<uint8_t, void (*)(void*)> bytes{nullptr, vexport::FreeTranslatedRecord};
  size_t Size() const { return bytes ? Get32(bytes.get(), 0) : 0; }
  Bytes Copy() const { return bytes ? Bytes(bytes.get(), bytes.get() + Size()) : Bytes{}; }
};

Translated Translate(Bytes& source, RecordForm from) {
  Translated out;
  out.bytes.reset(vexport::TranslateRecord(source.data(), source.size(), from));
  return out;
}

TEST(RecordTranslation, HeaderOnlyRecordsShrinkAndGrowByTheirOffsets) {
  // A group begin with two style references: ids at 36, kinds at 44 (run-time).
  Record group(52, 65);
  group.Put32(12, 2);
  group.Put64(16, 36);
  group.Put64(24, 44);
  group.Put32(36, 7);
  group.Put32(40, 9);
  group.Put32(44, 1);
  group.Put32(48, 2);
  const Translated stored = Translate(group.bytes, RecordForm::kRunTime);
  ASSERT_TRUE(stored.bytes);
  const uint8_t* s = stored.bytes.get();
  EXPECT_EQ(Get32(s, 0), 44u);
  EXPECT_EQ(Get32(s, 16), 28u) << "ids follow the 28-byte header";
  EXPECT_EQ(Get32(s, 20), 36u);
  EXPECT_EQ(Get32(s, 24), 0xFFFFFFFFu) << "the id";
  EXPECT_EQ(Get32(s, 28), 7u);
  EXPECT_EQ(Get32(s, 40), 2u);
  Bytes stored_copy = stored.Copy();
  EXPECT_EQ(Translate(stored_copy, RecordForm::kStored).Copy(), group.bytes);

  Record bare(36, 65);
  const Translated small = Translate(bare.bytes, RecordForm::kRunTime);
  ASSERT_TRUE(small.bytes);
  EXPECT_EQ(small.Size(), 28u);
  EXPECT_EQ(Get32(small.bytes.get(), 16), 0u) << "an offset of 0 stays 0";
}

TEST(RecordTranslation, ABitmapStylesImageKeepsItsLow32BitsStored) {
  Record style(52, 14);
  style.Put64(44, 0x1122334455667788u);
  const Translated stored = Translate(style.bytes, RecordForm::kRunTime);
  ASSERT_TRUE(stored.bytes);
  EXPECT_EQ(stored.Size(), 36u);
  EXPECT_EQ(Get32(stored.bytes.get(), 32), 0x55667788u);
  Bytes again = stored.Copy();
  const Translated back = Translate(again, RecordForm::kStored);
  ASSERT_EQ(back.Size(), 52u);
  EXPECT_EQ(Get64(back.bytes.get(), 44), 0x55667788u) << "widened with zeros";
}

// A fill's second offset exists only for the fill kinds 2 to 7.
TEST(RecordTranslation, AFillsSecondOffsetIsConvertedForItsKindsOnly) {
  for (uint32_t kind : {1u, 2u, 7u, 8u}) {
    Record fill(80, 10);
    fill.Put64(36, 32);  // its name at 68
    fill.Put32(44, 36);  // the fill data runs from 44 to the end
    fill.Put32(48, kind);
    fill.Put64(60, 28);  // counted from 44: at 72
    const bool second = kind >= 2 && kind <= 7;
    const Translated stored = Translate(fill.bytes, RecordForm::kRunTime);
    ASSERT_TRUE(stored.bytes) << kind;
    const uint8_t* s = stored.bytes.get();
    EXPECT_EQ(stored.Size(), second ? 64u : 68u) << kind;
    EXPECT_EQ(Get32(s, 28) + 28, second ? 52u : 56u) << "the name after the converted fields";
    EXPECT_EQ(Get32(s, 32) + 32, stored.Size()) << "the length still reaches the end";
    EXPECT_EQ(Get32(s, 36), kind);
    if (second) {
      EXPECT_EQ(Get32(s, 48) + 32, 56u) << "the second offset lands where byte 72 went";
    } else {
      EXPECT_EQ(Get64(s, 48), 28u) << "not a field of this kind: its 8 bytes stay";
    }
  }
}

TEST(RecordTranslation, TypesWithoutAStoredFormGiveNothing) {
  for (uint32_t type : {44u, 57u, 70u, 71u, 84u, 0xFFFFu}) {
    Record record(64, type);
    EXPECT_FALSE(Translate(record.bytes, RecordForm::kRunTime).bytes) << type;
    EXPECT_FALSE(Translate(record.bytes, RecordForm::kStored).bytes) << type;
  }
  EXPECT_EQ(TranslateST2RT(nullptr), nullptr);
  EXPECT_EQ(TranslateRT2ST(nullptr), nullptr);
  FreeTranslatedDataRT(nullptr);
}

// Run-time to stored and back gives the source as the conversion left it (its blocks rebased);
// stored to run-time and back gives the stored bytes.
TEST(RecordTranslation, GeneratedRecordsOfEveryStoredTypeRoundTrip) {
  RecordGenerator generator(20261231);
  for (uint32_t type : kStoredTypes) {
    for (int round = 0; round < 200; ++round) {
      Bytes run_time = generator.Make(type);
      const std::string what = "type " + std::to_string(type) + " round " + std::to_string(round);
      const Translated stored = Translate(run_time, RecordForm::kRunTime);
      ASSERT_TRUE(stored.bytes) << what;
      ASSERT_LT(stored.Size(), run_time.size()) << what;
      Bytes stored_bytes = stored.Copy();
      const Translated back = Translate(stored_bytes, RecordForm::kStored);
      ASSERT_EQ(back.Copy(), run_time) << what;
      Bytes back_bytes = back.Copy();
      ASSERT_EQ(Translate(back_bytes, RecordForm::kRunTime).Copy(), stored_bytes) << what;
    }
  }
}

// Whatever a record's words claim, nothing is read or counted outside it.
TEST(RecordTranslation, RecordsThatDoNotHoldTogetherGiveNothing) {
  struct Case {
    const char* what;
    RecordForm form;
    std::function<void(Record&)> damage;
    uint32_t size = 120, type = 54;
  };
  const Case cases[] = {
      {"stored size below its header", RecordForm::kStored, [](Record& r) { r.Put32(0, 24); }, 40, 65},
      {"size beyond the bytes", RecordForm::kRunTime, [](Record& r) { r.Put32(0, 121); }},
      {"references beyond the record", RecordForm::kRunTime, [](Record& r) { r.Put64(16, 121); }},
      {"a fill's length beyond the record", RecordForm::kRunTime, [](Record& r) { r.Put32(44, 37); }, 80, 12},
      {"a block's length beyond the record", RecordForm::kRunTime, [](Record& r) { r.Put32(76, 45); }},
      {"polylines counted without their array", RecordForm::kRunTime, [](Record& r) { r.Put32(96, 1); }},
      {"more polylines than the block holds", RecordForm::kRunTime,
       [](Record& r) {
         r.Put32(96, 1);
         r.Put64(88, 24);
       }},
      {"a polyline array outside the record", RecordForm::kRunTime,
       [](Record& r) {
         r.Put32(96, 1);
         r.Put64(88, 200);
       }},
      {"a polyline array over the block's own fields", RecordForm::kRunTime,
       [](Record& r) {
         r.Put32(96, 1);
         r.Put64(88, 4);
       }},
  };
  for (const Case& c : cases) {
    Record record(c.size, c.type);
    if (c.type == 54) {
      record.Put32(76, c.size - 76);  // the poly-polyline block: its length, base 0, no polylines
    }
    Bytes intact = record.bytes;
    ASSERT_TRUE(Translate(intact, c.form == RecordForm::kStored ? RecordForm::kRunTime : c.form).bytes) << c.what;
    c.damage(record);
    EXPECT_FALSE(Translate(record.bytes, c.form).bytes) << c.what;
  }
}

// A text record (type 18) whose packed block is built in place: its base is the block's own
// address and its pointers are addresses, as a sender builds it. Two paragraphs of 1 and 3 runs.
struct TextRecord {
  static constexpr size_t kBlock = 44;  // behind the name offset
  static constexpr size_t kParagraphs = kBlock + 24, kRuns = kParagraphs + 2 * 16, kChars = kRuns + 4 * 16;
  std::vector<std::u16string> texts = {u"A", u"bc", u"d", u"efgh"};
  Record record{kChars + 4 * 8, 18};
  TextRecord() {
    record.Put32(kBlock, static_cast<uint32_t>(record.bytes.size() - kBlock));
    record.Put64(kBlock + 4, record.Address(kBlock));
    record.Put32(kBlock + 12, 2);
    record.Put64(kBlock + 16, record.Address(kParagraphs));
    const uint32_t run_counts[2] = {1, 3};
    size_t run = 0;
    for (size_t p = 0; p < 2; ++p) {
      record.Put32(kParagraphs + p * 16, run_counts[p]);
      record.Put64(kParagraphs + p * 16 + 8, record.Address(kRuns + run * 16));
      for (uint32_t r = 0; r < run_counts[p]; ++r, ++run) {
        const std::u16string& text = texts[run];
        const size_t chars = kChars + run * 8;
        record.Put32(kRuns + run * 16, static_cast<uint32_t>(text.size()));
        record.Put64(kRuns + run * 16 + 4, record.Address(chars));
        std::memcpy(record.bytes.data() + chars, text.data(), text.size() * 2);
      }
    }
  }
};

// Reads every run's characters from a stored text record, following its offsets only.
std::vector<std::u16string> StoredRuns(const uint8_t* s) {
  const size_t block = 32;  // body 28, then the name offset
  std::vector<std::u16string> runs;
  const uint32_t paragraphs = Get32(s, block + 8);
  const size_t paragraph_array = block + Get32(s, block + 12);
  for (uint32_t p = 0; p < paragraphs; ++p) {
    const size_t paragraph = paragraph_array + p * 12;
    const size_t run_array = block + Get32(s, paragraph + 8);
    for (uint32_t r = 0; r < Get32(s, paragraph); ++r) {
      const size_t run = run_array + r * 12;
      std::u16string text(Get32(s, run), u'\0');
      std::memcpy(text.data(), s + block + Get32(s, run + 4), text.size() * 2);
      runs.push_back(text);
    }
  }
  return runs;
}

TEST(RecordTranslation, EveryRunOfEveryParagraphIsConvertedAndTheSourceRebased) {
  TextRecord text;
  Record& record = text.record;
  const size_t block = TextRecord::kBlock;
  const Translated stored = Translate(record.bytes, RecordForm::kRunTime);
  ASSERT_TRUE(stored.bytes);
  EXPECT_EQ(StoredRuns(stored.bytes.get()), text.texts);
  EXPECT_EQ(Get64(record.bytes.data(), block + 4), 0u) << "the source's base";
  EXPECT_EQ(Get64(record.bytes.data(), block + 16), 24u) << "its pointers are offsets from the block";
  EXPECT_EQ(Get64(record.bytes.data(), TextRecord::kRuns + 3 * 16 + 4), TextRecord::kChars + 3 * 8 - block);
  Bytes again = stored.Copy();
  EXPECT_EQ(Translate(again, RecordForm::kStored).Copy(), record.bytes);
}

}  // namespace
