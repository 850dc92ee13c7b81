// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/ui/clipboard.h"
#include "platform/win/global_memory.h"

namespace {

// Gives the text's bytes as they lie in memory, whatever the width of Char. Zeros inside the text
// are kept, and a terminator is there only if the caller added it, which lets the cases below
// differ in just that.
template <typename Char>
std::vector<uint8_t> Bytes(const std::basic_string<Char>& text) {
  std::vector<uint8_t> bytes(text.size() * sizeof(Char));
  std::memcpy(bytes.data(), text.data(), bytes.size());
  return bytes;
}

// A block of exactly these bytes, so that reading past them is caught.
HGLOBAL Block(const std::vector<uint8_t>& bytes) {
  const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  // A block of no bytes has no memory to copy to, so the copy is skipped.
  if (!bytes.empty()) std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
  GlobalUnlock(block);
  return block;
}

std::vector<uint8_t> BlockBytes(HANDLE block) {
  const auto* bytes = static_cast<const uint8_t*>(GlobalLock(block));
  // A block that can't be locked reads as empty, so a test fails in its comparison instead of
  // crashing.
  if (!bytes) return {};
  std::vector<uint8_t> copy(bytes, bytes + GlobalSize(block));
  GlobalUnlock(block);
  return copy;
}

class ClipboardTextTest : public testing::Test {
 protected:
  // The clipboard stays open for the whole test. The tests can set and read without opening it,
  // and TearDown closes it for the next one.
  void SetUp() override {
    ASSERT_TRUE(OpenClipboard(nullptr));
    ASSERT_TRUE(EmptyClipboard());
  }
  void TearDown() override { CloseClipboard(); }
};

struct Conversion {
  const char* what;
  UINT set;
  std::vector<uint8_t> bytes;
  UINT read;
  std::vector<uint8_t> expected;  // terminator included
};

TEST_F(ClipboardTextTest, EachTextFormatIsMadeFromTheOtherUpToTheBlocksEnd) {
  const std::wstring wide = L"Gr\u00fc\u00dfe \u65e5\u672c \U0001F600";
  // The literal is split after \x9f because the e that follows is a hex digit and would be read as
  // part of the escape.
  const std::string narrow = "Gr\xc3\xbc\xc3\x9f" "e \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x98\x80";
  // Two whole wide characters of 4 bytes and 3 bytes of a third make 11 bytes. Only the first 8
  // may be converted.
  std::vector<uint8_t> odd = Bytes(std::wstring(L"ab"));
  odd.insert(odd.end(), {'c', 0, 0});  // a partial wide character at the end
  // In the case with two terminators the length 8 counts 3 letters, a zero, 3 letters and the
  // literal's own zero. The byte 0xff can't occur in UTF-8, so it must come out as the replacement
  // character.
  const Conversion cases[] = {
      {"wide to UTF-8", CF_UNICODETEXT, Bytes(wide + L'\0'), CF_TEXT, Bytes(narrow + '\0')},
      {"UTF-8 to wide", CF_TEXT, Bytes(narrow + '\0'), CF_UNICODETEXT, Bytes(wide + L'\0')},
      {"wide without a terminator", CF_UNICODETEXT, Bytes(std::wstring(L"end")), CF_TEXT, Bytes(std::string("end") + '\0')},
      {"narrow without a terminator", CF_TEXT, Bytes(std::string("end")), CF_UNICODETEXT, Bytes(std::wstring(L"end") + L'\0')},
      {"stops at the first terminator", CF_TEXT, Bytes(std::string("one\0two", 8)), CF_UNICODETEXT,
       Bytes(std::wstring(L"one") + L'\0')},
      {"a partial character is not read", CF_UNICODETEXT, odd, CF_TEXT, Bytes(std::string("ab") + '\0')},
      {"bad UTF-8 becomes U+FFFD", CF_TEXT, Bytes(std::string("a\xff")), CF_UNICODETEXT,
       Bytes(std::wstring(L"a\ufffd") + L'\0')},
      {"an empty block is an empty text", CF_UNICODETEXT, {}, CF_TEXT, {0}},
  };
  for (const Conversion& conversion : cases) {
    SCOPED_TRACE(conversion.what);
    // Without this the form set by the case before would still be there, and would be answered as
    // it was set instead of being made from the new one.
    ASSERT_TRUE(EmptyClipboard());
    ASSERT_TRUE(SetClipboardData(conversion.set, Block(conversion.bytes)));
    const HANDLE made = GetClipboardData(conversion.read);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(BlockBytes(made), conversion.expected);
    EXPECT_EQ(BlockBytes(GetClipboardData(conversion.set)), conversion.bytes);  // the set one stays as it was
  }
}

TEST_F(ClipboardTextTest, TheOtherFormIsAvailableKeptAndMadeAgainWhenItsSourceChanges) {
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
  ASSERT_TRUE(SetClipboardData(CF_UNICODETEXT, Block(Bytes(std::wstring(L"first") + L'\0'))));
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
  // One form was set and the other can be made. The count is the same again once the form has been
  // made, so making it adds nothing.
  EXPECT_EQ(CountClipboardFormats(), 2);
  const HANDLE made = GetClipboardData(CF_TEXT);
  ASSERT_NE(made, nullptr);
  // The same handle, so a program that asked earlier can go on using the one it got.
  EXPECT_EQ(GetClipboardData(CF_TEXT), made);
  EXPECT_EQ(CountClipboardFormats(), 2);

  ASSERT_TRUE(SetClipboardData(CF_UNICODETEXT, Block(Bytes(std::wstring(L"second") + L'\0'))));
  // Setting the source again drops the form made from "first"; a kept one would be out of date.
  EXPECT_EQ(BlockBytes(GetClipboardData(CF_TEXT)), Bytes(std::string("second") + '\0'));
}

TEST_F(ClipboardTextTest, BothFormsSetAreEachAnsweredAsSet) {
  // A program that puts both may put different texts: neither is made from the other.
  ASSERT_TRUE(SetClipboardData(CF_UNICODETEXT, Block(Bytes(std::wstring(L"wide") + L'\0'))));
  ASSERT_TRUE(SetClipboardData(CF_TEXT, Block(Bytes(std::string("narrow") + '\0'))));
  EXPECT_EQ(BlockBytes(GetClipboardData(CF_UNICODETEXT)), Bytes(std::wstring(L"wide") + L'\0'));
  EXPECT_EQ(BlockBytes(GetClipboardData(CF_TEXT)), Bytes(std::string("narrow") + '\0'));
  EXPECT_EQ(CountClipboardFormats(), 2);
  // A made form replaced by one set is kept when its former source changes.
  ASSERT_TRUE(EmptyClipboard());
  ASSERT_TRUE(SetClipboardData(CF_TEXT, Block(Bytes(std::string("a") + '\0'))));
  // Reading makes the wide form from "a", so the next line replaces a made form and not an absent
  // one.
  ASSERT_NE(GetClipboardData(CF_UNICODETEXT), nullptr);
  ASSERT_TRUE(SetClipboardData(CF_UNICODETEXT, Block(Bytes(std::wstring(L"mine") + L'\0'))));
  ASSERT_TRUE(SetClipboardData(CF_TEXT, Block(Bytes(std::string("b") + '\0'))));
  // Had the form still counted as made, setting "b" would have thrown "mine" away and answered
  // with "b".
  EXPECT_EQ(BlockBytes(GetClipboardData(CF_UNICODETEXT)), Bytes(std::wstring(L"mine") + L'\0'));
}

}  // namespace
