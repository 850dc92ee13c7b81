// SPDX-License-Identifier: GPL-3.0-or-later
// Text data blocks: building by hand, moving and re-basing, the checked entry for blocks from
// outside (every malformed count or address refused, the bytes left alone), line-end
// conversion, the blank tests and plain text extraction.
#include "kba/text_data.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct Run {
  std::u16string chars;
  uint32_t style;
};
struct Paragraph {
  std::vector<Run> runs;
  uint32_t style;
};

tagTEXTDATA_RT* Build(const std::vector<Paragraph>& paragraphs) {
  uint32_t runs = 0;
  uint32_t chars = 0;
  for (const Paragraph& p : paragraphs) {
    runs += p.runs.size();
    for (const Run& r : p.runs) chars += r.chars.size();
  }
  tagTEXTDATA_RT* block = textDataAlloc(paragraphs.size(), runs, chars);
  for (uint32_t i = 0; i < paragraphs.size(); ++i) {
    textDataAlloc_AssignParagraph(block, i, paragraphs[i].runs.size());
    block->table[i].style = paragraphs[i].style;
    for (uint32_t j = 0; j < paragraphs[i].runs.size(); ++j) {
      const Run& run = paragraphs[i].runs[j];
      textDataAlloc_AssignStage(block, i, j, run.chars.size());
      tagTEXTRUN_RT& entry = block->table[i].first_run[j];
      std::memcpy(entry.chars, run.chars.data(), run.chars.size() * 2);
      entry.style = run.style;
    }
  }
  return block;
}

std::vector<Paragraph> Read(const tagTEXTDATA_RT* block) {
  std::vector<Paragraph> out;
  for (uint32_t i = 0; i < block->paragraphs; ++i) {
    Paragraph p{{}, block->table[i].style};
    for (uint32_t j = 0; j < block->table[i].runs; ++j) {
      const tagTEXTRUN_RT& run = block->table[i].first_run[j];
      p.runs.push_back({std::u16string(run.chars, run.count), run.style});
    }
    out.push_back(p);
  }
  return out;
}

void ExpectSame(const std::vector<Paragraph>& got, const std::vector<Paragraph>& expected) {
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].style, expected[i].style);
    ASSERT_EQ(got[i].runs.size(), expected[i].runs.size());
    for (size_t j = 0; j < got[i].runs.size(); ++j) {
      EXPECT_EQ(got[i].runs[j].chars, expected[i].runs[j].chars);
      EXPECT_EQ(got[i].runs[j].style, expected[i].runs[j].style);
    }
  }
}

const std::vector<Paragraph> kSample = {{{{u"ab", 8}, {u"c\r", 0xFFFFFFFF}}, 9}, {{{u"d\r", 12}}, 0xFFFFFFFF}};

// Moves a block to a new aligned place by memcpy, as a copy into a record would.
struct Moved {
  explicit Moved(const tagTEXTDATA_RT* block, size_t extra = 0)
      : words((block->length + extra + 7) / 8 + 1), size(block->length + extra) {
    std::memcpy(words.data(), block, block->length);
  }
  tagTEXTDATA_RT* block() { return reinterpret_cast<tagTEXTDATA_RT*>(words.data()); }
  std::vector<uint64_t> words;
  size_t size;
};

TEST(TextData, BuiltByHandMovedAndValidated) {
  EXPECT_EQ(textDataCalcSize(1, 1, 1), 58u);
  tagTEXTDATA_RT* block = Build(kSample);
  const uint32_t length = block->length;
  EXPECT_EQ(length, textDataCalcSize(2, 3, 6));
  ExpectSame(Read(block), kSample);

  Moved moved(block);
  textDataFree(block);
  textDataValidate(moved.block());
  uint8_t* const own = moved.block()->own;
  EXPECT_EQ(own, reinterpret_cast<uint8_t*>(moved.block()));
  ExpectSame(Read(moved.block()), kSample);
  const std::vector<uint64_t> once = moved.words;
  textDataValidate(moved.block());
  EXPECT_EQ(moved.words, once);

  tagTEXTDATA_RT* copy = textDataDuplicate(moved.block());
  ASSERT_NE(copy, nullptr);
  ExpectSame(Read(copy), kSample);
  textDataFree(copy);
  EXPECT_EQ(textDataDuplicate(nullptr), nullptr);
}

// Each case spoils one field of a moved block; the checked entry refuses it and leaves every
// byte as it was, and the duplicate refuses it too.
TEST(TextData, CheckedEntryRefusesMalformedBlocks) {
  struct Case {
    const char* name;
    void (*spoil)(tagTEXTDATA_RT* block, size_t& size);
  };
  const Case cases[] = {
      {"length beyond the bytes", [](tagTEXTDATA_RT*, size_t& size) { size -= 2; }},
      {"length short of the counts", [](tagTEXTDATA_RT* b, size_t&) { b->length -= 2; }},
      {"length beyond the counts", [](tagTEXTDATA_RT* b, size_t& size) { b->length += 2, size += 2; }},
      {"header cut", [](tagTEXTDATA_RT* b, size_t& size) { b->length = 20, size = 20; }},
      {"paragraph count huge", [](tagTEXTDATA_RT* b, size_t&) { b->paragraphs = 0xFFFFFFFF; }},
      {"run count huge", [](tagTEXTDATA_RT* b, size_t&) { b->table[0].runs = 0x40000000; }},
      {"paragraph table moved", [](tagTEXTDATA_RT* b, size_t&) { b->table = reinterpret_cast<tagTEXTPARAGRAPH_RT*>(
                                                                     reinterpret_cast<uint8_t*>(b->table) + 16); }},
      {"runs point before the run table", [](tagTEXTDATA_RT* b, size_t&) { b->table[1].first_run -= 3; }},
      {"runs point beyond the run table", [](tagTEXTDATA_RT* b, size_t&) { b->table[1].first_run += 1; }},
      {"runs off the entry grid", [](tagTEXTDATA_RT* b, size_t&) {
         b->table[1].first_run = reinterpret_cast<tagTEXTRUN_RT*>(reinterpret_cast<uint8_t*>(b->table[1].first_run) + 4);
       }},
      {"characters beyond the block", [](tagTEXTDATA_RT* b, size_t&) { b->table[1].first_run[0].chars += 1; }},
      {"characters inside the run table", [](tagTEXTDATA_RT* b, size_t&) { b->table[0].first_run[0].chars -= 8; }},
      {"character address wild", [](tagTEXTDATA_RT* b, size_t&) {
         b->table[0].first_run[1].chars = reinterpret_cast<char16_t*>(uintptr_t{0x4141414141414141});
       }},
      {"character count huge", [](tagTEXTDATA_RT* b, size_t&) { b->table[0].first_run[0].count = 0x80000000; }},
  };
  tagTEXTDATA_RT* block = Build(kSample);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Moved original(block, 8);
    textDataValidate(original.block());
    size_t size = block->length;
    c.spoil(original.block(), size);
    Moved moved = original;
    EXPECT_FALSE(textDataCheck(moved.block(), size));
    EXPECT_EQ(moved.words, original.words);
    // Re-basing trusts no more than the length word: a block cut short only by the bytes at
    // hand is sound for it.
    const uint32_t length = moved.block()->length;
    if (length > size) continue;
    textDataValidate(moved.block());
    EXPECT_EQ(moved.words, original.words);
  }
  Moved sound(block);
  EXPECT_TRUE(textDataCheck(sound.block(), sound.size));
  ExpectSame(Read(sound.block()), kSample);
  textDataFree(block);
}

std::wstring Take(BSTR text) {
  std::wstring out(text, SysStringLen(text));
  SysFreeString(text);
  return out;
}

TEST(TextData, LineEndsBlanksAndPlainText) {
  EXPECT_EQ(Take(textStringCnvCRLF2Enter(L"a\r\n\nb")), L"a\r\rb");
  EXPECT_EQ(Take(textStringCnvCRLF2Enter(L"\n\r\r\nx\r")), L"\r\rx\r");
  EXPECT_EQ(Take(textStringCnvEnter2CRLF(L"a\rb\r", 0, 0)), L"ab");
  EXPECT_EQ(Take(textStringCnvEnter2CRLF(L"a\rb", 1, 1)), L"a\r\nb");
  EXPECT_EQ(Take(textStringCnvEnter2CRLF(L"a\rb", 0, 1)), L"a\nb");

  EXPECT_EQ(textIsEmptyText(L" \t\u00A0 \r"), 1);
  EXPECT_EQ(textIsEmptyText(L"  x "), 0);
  EXPECT_EQ(textIsEmptyText(nullptr), 1);

  tagTEXTDATA_RT* text = Build({{{{u"a", 0xFFFFFFFF}, {u"b\r", 0xFFFFFFFF}}, 9}, {{{u"c\r", 0xFFFFFFFF}}, 9}});
  EXPECT_EQ(Take(textExtractPlainText(text, 0)), L"ab\r\nc\r\n");
  EXPECT_EQ(Take(textExtractPlainText(text, 1)), L"abc");
  EXPECT_EQ(textIsEmptyStyleData(text), 0);
  textDataFree(text);

  tagTEXTDATA_RT* blank = Build({{{{u" \t\u00A0\r", 0xFFFFFFFF}}, 9}});
  EXPECT_EQ(textIsEmptyStyleData(blank), 1);
  textDataFree(blank);
  tagTEXTDATA_RT* none = textDataAlloc(0, 0, 0);
  EXPECT_EQ(textIsEmptyStyleData(none), 1);
  textDataFree(none);
}

}  // namespace
