// SPDX-License-Identifier: GPL-3.0-or-later
// A paragraph text exported to a transport core that keeps what it is sent: the rich text's
// paragraphs, runs and UTF-16 characters in their code pages, and the text-frame record read
// back field by field.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kba/text_data.h"
#include "vexport/objects/tests/export_core.h"
#include "vexport/plugins/record_translation.h"
#include "vexport/text/tests/text_fixture.h"

namespace vexport::test {
namespace {

std::u16string RunText(const tagTEXTRUN_RT& run) { return run.count ? std::u16string(run.chars, run.count) : u""; }

TEST(ParTextExport, RichTextHasAParagraphPerRecordAndARunPerStyle) {
  TextFixture f;
  const uint32_t west = f.AddStyle(12.0f);
  const uint32_t central = f.AddStyle(14.0f, kLeft, "Arial", 238);
  f.Type(west, "Caf\xE9 \xB9\r");
  f.Type(central, "\xB9");
  f.Type(west, "ok");
  f.Layout();
  ExportCore core;
  tagTEXTDATA_RT* block = f.text->BuildRichText(&core, nullptr);
  ASSERT_NE(block, nullptr);
  ASSERT_EQ(block->paragraphs, 2u);
  ASSERT_EQ(block->table[0].runs, 1u);
  EXPECT_EQ(RunText(block->table[0].first_run[0]), u"Caf\u00E9 \u00B9\r");
  ASSERT_EQ(block->table[1].runs, 2u);
  EXPECT_EQ(RunText(block->table[1].first_run[0]), u"\u0105");  // the Central European byte
  EXPECT_EQ(RunText(block->table[1].first_run[1]), u"ok\r");     // a paragraph end added
  for (uint32_t p = 0; p < 2; ++p) {
    EXPECT_NE(block->table[p].style, static_cast<uint32_t>(-1));
    for (uint32_t r = 0; r < block->table[p].runs; ++r) EXPECT_NE(block->table[p].first_run[r].style, static_cast<uint32_t>(-1));
  }
  EXPECT_TRUE(textDataCheck(block, block->length));
  textDataFree(block);
}

// Runs split where the style changes and after a paragraph end; a text that does not end with
// one gets it added; a paragraph whose record names a style the store lacks is sent as style 9.
TEST(ParTextExport, RunsSplitAtStyleChangesAndParagraphEnds) {
  TextFixture f;
  const uint32_t one = f.AddStyle(12.0f), two = f.AddStyle(20.0f);
  f.Type(one, "a");
  f.Type(two, "b\rc");
  f.Layout();
  ExportCore core;
  tagTEXTDATA_RT* block = f.text->BuildRichText(&core, nullptr);
  ASSERT_NE(block, nullptr);
  ASSERT_EQ(block->paragraphs, 2u);
  ASSERT_EQ(block->table[0].runs, 2u);
  EXPECT_EQ(RunText(block->table[0].first_run[0]), u"a");
  EXPECT_EQ(RunText(block->table[0].first_run[1]), u"b\r");
  ASSERT_EQ(block->table[1].runs, 1u);
  EXPECT_EQ(RunText(block->table[1].first_run[0]), u"c\r");
  EXPECT_NE(block->table[1].style, 9u);
  textDataFree(block);

  const int32_t kept = f.text->Paragraphs()[1].paragraph_style;
  f.text->Paragraphs()[1].paragraph_style = 999;
  block = f.text->BuildRichText(&core, nullptr);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->table[1].style, 9u) << "a paragraph style the store does not have";
  textDataFree(block);
  f.text->Paragraphs()[1].paragraph_style = kept;
}

TEST(ParTextExport, TheTextFrameRecordCarriesCornersBaseLineAndStyleIds) {
  TextFixture f({3000, 4000, 53000, 24000});
  f.Type(f.AddStyle(12.0f), "Frame text");
  f.Layout();
  ExportCore core;
  const POINT origin{3000, 1000};
  ASSERT_EQ(f.text->Export(&core, nullptr, &origin), 0);
  ASSERT_GE(core.records.size(), 2u);
  const std::vector<uint8_t>& r = core.records.back();
  const auto word = [&](size_t at) { return ExportCore::Word(r, at); };
  const auto wide = [&](size_t at) {
    uint64_t v = 0;
    std::memcpy(&v, r.data() + at, 8);
    return v;
  };
  const size_t s = 72;  // one packed polyline of two points
  EXPECT_EQ(r.size(), s + 96);
  EXPECT_EQ(word(0), s + 96);
  EXPECT_EQ(word(4) & 0xFFFF, 58u);
  EXPECT_EQ(word(12), 2u);
  EXPECT_EQ(wide(16), s + 80);
  EXPECT_EQ(wide(24), s + 88);
  EXPECT_EQ(word(36), 50000u);  // width and height of the corners' box
  EXPECT_EQ(word(40), 20000u);
  const int32_t corners[8] = {0, 3000, 50000, 3000, 50000, 23000, 0, 23000};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(static_cast<int32_t>(word(44 + 4 * i)), corners[i]) << i;
  EXPECT_EQ(word(76), 0x80000000u);
  // The packed base line: its length, addresses within itself, one polyline (0,0) to (50000,0).
  const uint64_t block = wide(84);
  EXPECT_EQ(word(80), s);
  EXPECT_EQ(wide(92) - block, 24u);   // the polyline table
  EXPECT_EQ(word(100), 1u);            // one polyline
  EXPECT_EQ(wide(104) - block, 48u);   // its points
  EXPECT_EQ(wide(112) - block, 64u);   // its codes
  EXPECT_EQ(word(120), 2u);            // two points
  EXPECT_EQ(word(124), 0u);            // open
  const uint32_t line[4] = {0, 0, 50000, 0};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(word(128 + 4 * i), line[i]);
  EXPECT_EQ(word(144), 1u);
  EXPECT_EQ(word(148), 100u);
  // The ids: the rich text as the core numbered it, no transparency fill; their kinds.
  EXPECT_EQ(word(s + 80), ExportCore::Word(core.records[core.records.size() - 2], 32));
  EXPECT_EQ(static_cast<int32_t>(word(s + 84)), -1);
  EXPECT_EQ(word(s + 88), 6u);
  EXPECT_EQ(word(s + 92), 4u);
}

TEST(ParTextExport, TheTextFrameRecordGoesToItsStoredFormAndBack) {
  TextFixture f({3000, 4000, 53000, 24000});
  f.Type(f.AddStyle(12.0f), "Frame text");
  f.Layout();
  ExportCore core;
  ASSERT_EQ(f.text->Export(&core, nullptr, nullptr), 0);
  std::vector<uint8_t> record = core.records.back();
  uint8_t* stored = TranslateRecord(record.data(), record.size(), RecordForm::kRunTime);
  ASSERT_NE(stored, nullptr);
  const uint32_t stored_size = ExportCore::Word(std::vector<uint8_t>(stored, stored + 8), 0);
  EXPECT_LT(stored_size, record.size());  // the offsets are narrower
  EXPECT_EQ(ExportCore::Word(std::vector<uint8_t>(stored, stored + 8), 4) & 0xFFFF, 58u);
  uint8_t* back = TranslateRecord(stored, stored_size, RecordForm::kStored);
  ASSERT_NE(back, nullptr);
  // The run-time record was rewritten in place into offsets; the way back gives the same bytes.
  EXPECT_EQ(std::vector<uint8_t>(back, back + record.size()), record);
  FreeTranslatedRecord(back);
  FreeTranslatedRecord(stored);
}

}  // namespace
}  // namespace vexport::test
