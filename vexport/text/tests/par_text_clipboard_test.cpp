// SPDX-License-Identifier: GPL-3.0-or-later
// The selection copied to the clipboard as plain text, rich text and the suite's own block, pasted
// back into the same document (its style indices kept) and into another (its styles made
// anew), plain text with a CR LF pair, and damaged own blocks refused before anything changes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/ui/clipboard.h"
#include "platform/win/global_memory.h"
#include "vexport/text/tests/text_fixture.h"

namespace vexport::test {
namespace {

// Exercises copy and paste through the real system clipboard and, for damaged data, by handing
// altered bytes straight to PasteOwnFormat. The fixture holds "abcd" with the style boundary in
// the middle, so the range 1 to 3 used below takes one character of each style. The helpers read a
// text's characters and read or replace the clipboard's plain text, which lets a test compare both
// sides of a copy.
struct ClipFixture : TextFixture {
  uint32_t plain = AddStyle(12.0f);
  uint32_t large = AddStyle(20.0f, kLeft, "Courier New");
  ClipFixture() {
    Type(plain, "ab");
    Type(large, "cd");
    Layout();
  }
};

std::string Characters(CParText& text) {
  std::string s;
  for (int32_t i = 0; i < text.CharCount(); ++i) s += static_cast<char>(text.Chars().At(i).character);
  return s;
}

// A missing CF_TEXT block reads as an empty string. The bytes are copied before the clipboard is
// closed, since the block belongs to the clipboard and its pointer must not be kept.
std::string ClipboardText() {
  EXPECT_TRUE(OpenClipboard(nullptr));
  HANDLE block = GetClipboardData(CF_TEXT);
  std::string s = block ? static_cast<const char*>(GlobalLock(block)) : "";
  if (block) GlobalUnlock(block);
  CloseClipboard();
  return s;
}

// The size includes the terminating zero. Once SetClipboardData succeeds the system owns the
// block, so it is not freed here.
void PutPlainText(const char* text) {
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  const size_t size = std::strlen(text) + 1;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
  std::memcpy(GlobalLock(block), text, size);
  GlobalUnlock(block);
  SetClipboardData(CF_TEXT, block);
  CloseClipboard();
}

TEST(ParTextClipboard, PastesItsOwnCopyInTheSameDocumentWithTheSameStyles) {
  ClipFixture f;
  f.text->selection_start = 1;
  f.text->selection_end = 3;
  ASSERT_EQ(f.text->CopySelection(), 1);
  EXPECT_EQ(ClipboardText(), "bc");
  ASSERT_TRUE(OpenClipboard(nullptr));
  HANDLE rich = GetClipboardData(RegisterClipboardFormatW(L"Rich Text Format"));
  ASSERT_NE(rich, nullptr);
  EXPECT_EQ(std::string(static_cast<const char*>(GlobalLock(rich))).rfind("{\\rtf1", 0), 0u);
  GlobalUnlock(rich);
  CloseClipboard();
  // With the selection emptied, the paste inserts at the caret, at the end of the text: 4
  // characters plus 2 leave the caret at 6.
  f.text->selection_start = f.text->selection_end = 0;
  f.text->caret = 4;
  ASSERT_EQ(f.text->Paste(), 1);
  EXPECT_EQ(Characters(*f.text), "abcdbc");
  EXPECT_EQ(f.text->Chars().At(4).style, static_cast<int32_t>(f.plain));
  EXPECT_EQ(f.text->Chars().At(5).style, static_cast<int32_t>(f.large));
  // Character 5 is the pasted copy of the "c" at 2, so their advances must match without a new
  // layout.
  EXPECT_EQ(f.text->Chars().At(5).advance, f.text->Chars().At(2).advance) << "metrics kept";
  EXPECT_EQ(f.text->caret, 6);
}

TEST(ParTextClipboard, PastesIntoAnotherDocumentWithItsStylesMadeAnew) {
  ClipFixture from;
  from.text->selection_start = 1;
  from.text->selection_end = 3;
  ASSERT_EQ(from.text->CopySelection(), 1);
  TextFixture to;
  const uint32_t own = to.AddStyle(30.0f);
  to.Type(own, "z");
  to.Layout();
  to.text->caret = 1;
  ASSERT_EQ(to.text->Paste(), 1);
  ASSERT_EQ(Characters(*to.text), "zbc");
  const int32_t b = to.text->Chars().At(1).style, c = to.text->Chars().At(2).style;
  // Neither pasted character may fall back on the style already in the target, and the two must
  // stay distinct from each other.
  EXPECT_NE(b, static_cast<int32_t>(own));
  EXPECT_NE(b, c);
  ASSERT_NE(to.text->StyleAt(static_cast<uint32_t>(c)), nullptr);
  EXPECT_STREQ(to.text->StyleAt(static_cast<uint32_t>(c))->FaceName(), from.store->GetStyle(from.large)->FaceName());
  EXPECT_EQ(to.text->StyleAt(static_cast<uint32_t>(c))->Size(), 20.0f);
  EXPECT_EQ(to.text->StyleAt(static_cast<uint32_t>(b))->Size(), 12.0f);
}

TEST(ParTextClipboard, PlainTextWithACrLfPairPastesEveryByteAndCopiesBack) {
  ClipFixture f;
  PutPlainText("a\r\nb");
  f.text->caret = 4;
  ASSERT_EQ(f.text->Paste(), 1);
  EXPECT_EQ(Characters(*f.text), "abcda\r\nb");
  // The four pasted bytes stand at 4 to 7, CR and LF as separate characters, so this selects
  // exactly what was pasted.
  f.text->selection_start = 4;
  f.text->selection_end = 8;
  ASSERT_EQ(f.text->CopySelection(), 1);
  EXPECT_EQ(ClipboardText(), "a\r\nb");
}

TEST(ParTextClipboard, NothingIsCopiedFromAnEmptySelection) {
  ClipFixture f;
  PutPlainText("kept");
  f.text->selection_start = f.text->selection_end = 2;
  EXPECT_EQ(f.text->CopySelection(), 0);
  EXPECT_EQ(ClipboardText(), "kept");
}

void Put(std::vector<uint8_t>& bytes, size_t at, int32_t value) { std::memcpy(bytes.data() + at, &value, 4); }

TEST(ParTextClipboard, DamagedOwnBlocksAreRefusedAndChangeNothing) {
  struct Case {
    const char* name;
    size_t at;  // 0 for the size: the block cut to `value` bytes
    int32_t value;
    int32_t result;
  };
  // The block of "bc": 20 header bytes, 2 character records, 2 style records, 2 map entries.
  constexpr size_t kMap = 20 + 2 * 32 + 2 * 612;
  // The wrapping counts make a 32-bit size look small: 0x08000000 * 32 is 2^32, which becomes 0,
  // and 0x0069B407 * 620 becomes 244. Here 620 is a 612-byte style record plus its 8-byte map
  // entry.
  const Case cases[] = {
      {"a version below 2 is not read", 0 + 0, 1, CParText::kNotOwnFormat},
      {"a block cut short", SIZE_MAX, 20 + 2 * 32 + 2 * 620 - 1, CParText::kRefused},
      {"a header cut short", SIZE_MAX, 19, CParText::kNotOwnFormat},
      {"a negative character count", 4, -1, CParText::kRefused},
      {"a character count past the block", 4, 0x7FFFFFFF, CParText::kRefused},
      {"a character count whose size wraps at 32 bits", 4, 0x08000000, CParText::kRefused},
      {"a style count whose size wraps at 32 bits", 8, 0x0069B407, CParText::kRefused},
      {"a map entry naming a record past the last", kMap, 2, CParText::kRefused},
      {"a negative map record", kMap + 8, -1, CParText::kRefused},
      {"a character whose stored style the map lacks", kMap + 4, 77, CParText::kRefused},
      {"from this document, a style index the store lacks", 0, 0, CParText::kRefused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClipFixture f;
    std::vector<uint8_t> block = f.text->OwnFormatBlock(1, 3);
    ASSERT_EQ(block.size(), 20u + 2 * 32 + 2 * 620);
    // SIZE_MAX marks the cases that cut the block to `value` bytes, and offset 0 with value 0
    // marks the unknown-style case. Every other case overwrites one integer at its offset.
    if (c.at == SIZE_MAX) {
      block.resize(static_cast<size_t>(c.value));
    } else if (c.at == 0 && c.value == 0) {
      // The first character's style and the map entry for it both become 77, so the map still
      // matches and only the lookup in the document's store can fail.
      Put(block, 20 + 28, 77);
      Put(block, kMap + 4, 77);
    } else {
      Put(block, c.at, c.value);
    }
    f.text->caret = 4;
    EXPECT_EQ(f.text->PasteOwnFormat(block.data(), block.size()), c.result);
    EXPECT_EQ(Characters(*f.text), "abcd");
  }
}

}  // namespace
}  // namespace vexport::test
