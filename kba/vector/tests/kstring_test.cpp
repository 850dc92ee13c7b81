// SPDX-License-Identifier: GPL-3.0-or-later
// CKString: shared buffers that a write makes private (seen under the address sanitizer),
// the exact allocation rule, locked buffers, extraction and search edge cases as tables,
// formatting sized by the formatter, texts of the language module and UTF-8 in place.
#include "kba/kstring.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kba/runtime.h"
#include "kba/vector/engine/engine.h"

namespace {

TEST(KString, CopiesShareUntilOneIsWritten) {
  CKString first("shared");
  CKString second(first);
  CKString third;
  third = second;
  EXPECT_EQ(static_cast<const char*>(first), static_cast<const char*>(second));
  EXPECT_EQ(static_cast<const char*>(first), static_cast<const char*>(third));
  second.SetAt(0, 'S');
  second += "!";
  third.MakeUpper();
  EXPECT_STREQ(first, "shared");
  EXPECT_STREQ(second, "Shared!");
  EXPECT_STREQ(third, "SHARED");
  EXPECT_NE(static_cast<const char*>(first), static_cast<const char*>(second));
  {
    CKString shortLived(first);
    shortLived.Empty();
    EXPECT_TRUE(shortLived.IsEmpty());
  }
  EXPECT_STREQ(first, "shared");
}

TEST(KString, BuffersHoldExactlyWhatWasAskedFor) {
  CKString text;
  text = "abc";
  EXPECT_EQ(text.GetAllocLength(), 3);
  text += 'd';
  EXPECT_EQ(text.GetAllocLength(), 4);
  text.GetBuffer(100);
  text.ReleaseBuffer();
  EXPECT_EQ(text.GetAllocLength(), 100);
  EXPECT_EQ(text.GetLength(), 4);
  text = "xy";  // a shorter text reuses the private buffer
  EXPECT_EQ(text.GetAllocLength(), 100);
  text.FreeExtra();
  EXPECT_EQ(text.GetAllocLength(), 2);
  EXPECT_STREQ(text, "xy");
  char* buffer = text.GetBufferSetLength(5);
  std::memcpy(buffer, "hello", 5);
  EXPECT_STREQ(text, "hello");
  EXPECT_EQ((CKString("ab") + CKString("cde")).GetAllocLength(), 5);
  EXPECT_EQ((CKString("ab") + 'c').GetAllocLength(), 3);
}

TEST(KString, ALockedBufferIsCopiedNotShared) {
  CKString locked("locked");
  char* chars = locked.LockBuffer();
  CKString copy(locked);
  CKString assigned;
  assigned = locked;
  EXPECT_NE(static_cast<const char*>(copy), chars);
  EXPECT_NE(static_cast<const char*>(assigned), chars);
  chars[0] = 'L';
  EXPECT_STREQ(copy, "locked");
  locked.Empty();  // a locked string keeps its buffer
  EXPECT_EQ(static_cast<const char*>(locked), chars);
  locked.UnlockBuffer();
  locked = "open";
  CKString shared(locked);
  EXPECT_EQ(static_cast<const char*>(shared), static_cast<const char*>(locked));
}

TEST(KString, ExtractionAndSearch) {
  const CKString six("abcdef");
  const struct {
    CKString got;
    const char* expected;
  } parts[] = {
      {six.Mid(3, 100), "def"}, {six.Mid(10, 2), ""},  {six.Left(-1), ""},   {six.Right(2), "ef"},
      {six.Mid(-4, 2), "ab"},   {six.Mid(2), "cdef"},  {six.Right(9), "abcdef"},
      {six.SpanIncluding("bac"), "abc"},               {six.SpanExcluding("dx"), "abc"},
  };
  for (const auto& part : parts) EXPECT_STREQ(part.got, part.expected);
  EXPECT_EQ(six.Find('\0'), 6);
  EXPECT_EQ(six.Find('d'), 3);
  EXPECT_EQ(six.Find("cd"), 2);
  EXPECT_EQ(six.Find("x"), -1);
  EXPECT_EQ(six.FindOneOf("fe"), 4);
  EXPECT_EQ(CKString("abcabc").ReverseFind('b'), 4);
  EXPECT_EQ(CKString("a").Compare("\xE9"), -1) << "bytes compare unsigned";
  EXPECT_EQ(CKString("b").Compare("a"), 1);
  EXPECT_EQ(CKString("AbC").CompareNoCase("abc"), 0);
  EXPECT_TRUE(CKString("x") == "x");
  EXPECT_FALSE(CKString("x") == CKString("y"));
  EXPECT_STREQ(CKString('z', 3), "zzz");
  EXPECT_STREQ(CKString('z', 0), "");
  EXPECT_STREQ(CKString("abcdef", 2), "ab");
  EXPECT_STREQ(CKString(static_cast<const char*>(nullptr)), "");
}

TEST(KString, Trimming) {
  const struct {
    const char* text;
    const char* right;
    const char* left;
  } cases[] = {
      {"  ", "", ""},
      {" \ta", " \ta", "a"},
      {"a \n", "a", "a \n"},
      {"\xA0x\xA0", "\xA0x\xA0", "\xA0x\xA0"},  // bytes from 0x80 on are no whitespace
  };
  for (const auto& c : cases) {
    CKString right(c.text);
    right.TrimRight();
    EXPECT_STREQ(right, c.right) << c.text;
    CKString left(c.text);
    left.TrimLeft();
    EXPECT_STREQ(left, c.left) << c.text;
  }
}

// The ANSI code page is UTF-8 here: wide text may need four bytes a character, case changes
// keep the length, and reversing keeps each character whole.
TEST(KString, Utf8InPlace) {
  const CKString wide(L"\u00e9t\u00e9 \U0001F600");
  EXPECT_STREQ(wide, "\xC3\xA9t\xC3\xA9 \xF0\x9F\x98\x80");
  CKString upper("stra\xC3\x9F" "e \xC3\xA9");
  upper.MakeUpper();
  EXPECT_STREQ(upper, "STRA\xC3\x9F" "E \xC3\x89");
  CKString reversed("a\xC3\xA9\xF0\x9F\x98\x80z");
  reversed.MakeReverse();
  EXPECT_STREQ(reversed, "z\xF0\x9F\x98\x80\xC3\xA9" "a");
  CKString empty(L"");
  EXPECT_TRUE(empty.IsEmpty());
}

TEST(KString, FormattingIsSizedByTheFormatter) {
  CKString text;
  text.Format("%5s!", "ab");
  EXPECT_STREQ(text, "   ab!");
  EXPECT_EQ(text.GetAllocLength(), 6);
  const std::string long_float = std::to_string(1e300);
  text.Format("%f", 1e300);  // longer than any fixed guess for a number
  EXPECT_EQ(std::string(text), long_float);
  text.Format("%s|%ls|%d|%I64d", "n", L"w", -3, int64_t{1} << 40);
  EXPECT_STREQ(text, "n|w|-3|1099511627776");
  text.Format("%");
  EXPECT_LE(text.GetLength(), 1);
}

// The message formatter's inserts by number; a failure leaves the string empty, even a locked
// one, which keeps its buffer.
TEST(KString, MessagesTakeTheirInsertsByNumber) {
  CKString text("old");
  text.FormatMessageW("%2 of %1!03d!%n", 7, "page");
  EXPECT_STREQ(text, "page of 007\r\n");
  EXPECT_EQ(text.GetLength(), 13);
  text.FormatMessageW("%1!f!", 1.5);
  EXPECT_TRUE(text.IsEmpty());
  CKString locked("locked");
  char* const buffer = locked.LockBuffer();
  locked.FormatMessageW("%1!s", "unclosed");
  EXPECT_TRUE(locked.IsEmpty());
  EXPECT_EQ(static_cast<const char*>(locked), buffer);
  locked.UnlockBuffer();
}

// Texts of the engine's language module: by id, by a small pointer value, and as a format.
TEST(KString, TextsOfTheLanguageModule) {
  KbaInit();
  ASSERT_EQ(KvdInit(0, nullptr, nullptr), 0);
  CKString text;
  EXPECT_TRUE(text.LoadStringW(2124));
  EXPECT_STREQ(text, "Windows Metafile");
  EXPECT_STREQ(CKString(reinterpret_cast<const char*>(uintptr_t{2124})), "Windows Metafile");
  EXPECT_FALSE(text.LoadStringW(1));
  EXPECT_TRUE(text.IsEmpty());
  text.Format(2124u);
  EXPECT_STREQ(text, "Windows Metafile");
  text.FormatMessageW(2124u);
  EXPECT_STREQ(text, "Windows Metafile");
  text.FormatMessageW(1u);
  EXPECT_TRUE(text.IsEmpty()) << "a missing text formats as nothing";
  KvdDone(0);
  KbaDone();
}

}  // namespace
