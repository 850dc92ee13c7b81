// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>

#include "kba/media/tests/guarded_buffer.h"
#include "kba/media/util.h"

using kba_media_test::BoundedWrite;
using kba_media_test::CharacterPrefix;
using kba_media_test::ExpectPrefixAtEverySize;
using kba_media_test::GuardedBuffer;

// The last text of each row is what a large enough buffer would hold; a smaller one must hold the
// beginning of it. Appending takes the size of the whole buffer, not the room left behind the text
// already there.
TEST(UtilBoundedStrings, WideWritesKeepTheLongestPrefixThatFitsAndTerminate) {
  const BoundedWrite<wchar_t> cases[] = {
      {"copy", [](wchar_t* b, size_t n) { KdaUtilWcsCopyN(b, L"abcdef", n); }, L"abcdef"},
      {"copy of nothing", [](wchar_t* b, size_t n) { KdaUtilWcsCopyN(b, nullptr, n); }, L""},
      {"append",
       [](wchar_t* b, size_t n) {
         KdaUtilWcsCopyN(b, L"ab", n);
         KdaUtilWcsCatN(b, L"cdef", n);
       },
       L"abcdef"},
      {"append counted",
       [](wchar_t* b, size_t n) {
         KdaUtilWcsCopyN(b, L"ab", n);
         // The 4 limits the characters taken from the source, so "gh" stays out even where there
         // is room for it.
         KdaUtilWcsCatCount(b, L"cdefgh", n, 4);
       },
       L"abcdef"},
      {"format", [](wchar_t* b, size_t n) { KdaUtilFormatW(b, n, L"%s-%d", L"ab", 1234); }, L"ab-1234"},
  };
  for (const auto& c : cases) ExpectPrefixAtEverySize(c, CharacterPrefix<wchar_t>);
}

// %I64d is the Microsoft form for a 64-bit integer, which is why the argument carries the suffix
// LL.
TEST(UtilBoundedStrings, NarrowWritesKeepTheLongestPrefixThatFitsAndTerminate) {
  const BoundedWrite<char> cases[] = {
      {"copy", [](char* b, size_t n) { KdaUtilStrCopyN(b, "abcdef", n); }, "abcdef"},
      {"append",
       [](char* b, size_t n) {
         KdaUtilStrCopyN(b, "ab", n);
         KdaUtilStrCatN(b, "cdef", n);
       },
       "abcdef"},
      {"format", [](char* b, size_t n) { KdaUtilFormatA(b, n, "%s-%I64d", "ab", 1234LL); }, "ab-1234"},
  };
  for (const auto& c : cases) ExpectPrefixAtEverySize(c, CharacterPrefix<char>);
}

TEST(UtilBoundedStrings, CopyKeepsThreeOfFourCharactersInFourAndPadsWithNul) {
  GuardedBuffer<wchar_t> four(4);
  // The copy answers its destination, so calls can be nested.
  EXPECT_EQ(KdaUtilWcsCopyN(four.get(), L"abcd", 4), four.get());
  EXPECT_EQ(four.All(), std::wstring(L"abc\0", 4));

  GuardedBuffer<char> eight(8);
  KdaUtilStrCopyN(eight.get(), "ab", 8);
  // The explicit length keeps the nul characters in the expected text; without it the string would
  // end after "ab". All 8 places are compared, so the six behind the text must have been cleared
  // too.
  EXPECT_EQ(eight.All(), std::string("ab\0\0\0\0\0\0", 8));
}

// A new buffer is full of '#' and has no terminator, so the append finds no end of text within its
// 3 characters. It must not search further: it ends the text in the last place, which leaves "##".
TEST(UtilBoundedStrings, AppendToUnterminatedBufferAddsNothingAndTerminates) {
  GuardedBuffer<wchar_t> buffer(3);
  KdaUtilWcsCatN(buffer.get(), L"xyz", 3);
  EXPECT_EQ(buffer.Text(), L"##");

  GuardedBuffer<char> narrow(3);
  KdaUtilStrCatN(narrow.get(), "xyz", 3);
  EXPECT_EQ(narrow.Text(), "##");
}

// "ab-1234" has 7 characters, so 8 is the smallest size that holds it with its terminator. Size 7
// answers -1 although the buffer then holds "ab-123", so the return value is what tells a cut text
// from a whole one.
TEST(UtilBoundedStrings, FormatAnswersLengthOrMinusOneWhenCut) {
  struct Case {
    size_t size;
    int result;
  };
  const Case cases[] = {{1, -1}, {7, -1}, {8, 7}, {20, 7}};
  for (const Case& c : cases) {
    GuardedBuffer<wchar_t> wide(c.size);
    EXPECT_EQ(KdaUtilFormatW(wide.get(), c.size, L"%s-%d", L"ab", 1234), c.result) << c.size;
    GuardedBuffer<char> narrow(c.size);
    // In the narrow function %S stands for a wide string, so the argument is L"ab" here too.
    EXPECT_EQ(KdaUtilFormatA(narrow.get(), c.size, "%S-%d", L"ab", 1234), c.result) << c.size;
    EXPECT_EQ(narrow.Text(), std::string("ab-1234").substr(0, c.size - 1));
  }
  // A null buffer of size 0 only measures and gets the 5 characters of "12345". With any other
  // size, as in the next line, a null buffer is an error.
  EXPECT_EQ(KdaUtilFormatW(nullptr, 0, L"%d", 12345), 5);
  EXPECT_EQ(KdaUtilFormatW(nullptr, 10, L"%d", 12345), -1);
}

// The size of 4 promises room that a null pointer does not have, so the pointer has to be tested
// before the size is used.
TEST(UtilBoundedStrings, NullDestinationIsLeftAlone) {
  EXPECT_EQ(KdaUtilWcsCopyN(nullptr, L"a", 4), nullptr);
  EXPECT_EQ(KdaUtilWcsCatN(nullptr, L"a", 4), nullptr);
  EXPECT_EQ(KdaUtilStrCopyN(nullptr, "a", 4), nullptr);
  EXPECT_EQ(KdaUtilStrCatN(nullptr, "a", 4), nullptr);
}

TEST(UtilCase, MapsSingleCharacters) {
  EXPECT_EQ(KdaUtilCharUpper(L'a'), L'A');
  EXPECT_EQ(KdaUtilCharUpper(L'\u00E4'), L'\u00C4');
  EXPECT_EQ(KdaUtilCharLower(L'\u00C4'), L'\u00E4');
  EXPECT_EQ(KdaUtilCharLower(L'1'), L'1');
}

// 2 sorts before 10 by value, where a comparison by character would put the 1 first. Numbers of
// equal value are still told apart by their leading zeros, "1" before "01". Null sorts before an
// empty text.
TEST(UtilCase, LogicalOrderComparesNumbersByValueWithoutRegardToCase) {
  EXPECT_EQ(KdaUtilStrCmpLogical(L"IMG2.jpg", L"img10.JPG"), -1);
  EXPECT_EQ(KdaUtilStrCmpLogical(L"img10.jpg", L"IMG2.jpg"), 1);
  EXPECT_EQ(KdaUtilStrCmpLogical(L"Img10.jpg", L"iMG10.JPG"), 0);
  EXPECT_EQ(KdaUtilStrCmpLogical(L"img1.jpg", L"img01.jpg"), -1);
  EXPECT_EQ(KdaUtilStrCmpLogical(nullptr, L""), -1);
}

// The match is a pointer into the searched text: "Holiday " takes 8 characters, and the extension
// starts at 14, behind the dot. An empty search text matches at the start, while null on either
// side finds nothing.
TEST(UtilSearch, FindsSubstringWithoutRegardToCase) {
  const wchar_t* text = L"Holiday \u00C4PFEL.jpg";
  EXPECT_EQ(KdaUtilWcsIStr(text, L"\u00E4pfel"), text + 8);
  EXPECT_EQ(KdaUtilWcsIStr(text, L"JPG"), text + 14);
  EXPECT_EQ(KdaUtilWcsIStr(text, L""), text);
  EXPECT_EQ(KdaUtilWcsIStr(text, L"jpgs"), nullptr);
  EXPECT_EQ(KdaUtilWcsIStr(nullptr, L"a"), nullptr);
  EXPECT_EQ(KdaUtilWcsIStr(text, nullptr), nullptr);

  const char* narrow = "Photo.JPG";
  EXPECT_EQ(KdaUtilStrIStr(narrow, "o.jp"), narrow + 4);
  EXPECT_EQ(KdaUtilStrIStr(narrow, ""), narrow);
  EXPECT_EQ(KdaUtilStrIStr(narrow, "x"), nullptr);
}

TEST(UtilSearch, FindsLastByteOnlyWhereACharacterStarts) {
  // "\xC3\xA4" is one character whose trail byte equals 0xA4.
  const char* text = "a/\xC3\xA4/b\xE2\x82\xAC";
  // The characters start at offsets 0, 1, 2, 4, 5 and 6, with the terminator at 9. A4 stands at 3,
  // inside the character that starts at 2, so it is not found, while the lead byte C3 is.
  EXPECT_EQ(KdaUtilStrRChrMB(text, '/'), text + 4);
  EXPECT_EQ(KdaUtilStrRChrMB(text, static_cast<char>(0xA4)), nullptr);
  EXPECT_EQ(KdaUtilStrRChrMB(text, static_cast<char>(0xC3)), text + 2);
  EXPECT_EQ(KdaUtilStrRChrMB(text, '\0'), text + 9);
  EXPECT_EQ(KdaUtilStrRChrMB(text, 'x'), nullptr);
  EXPECT_EQ(KdaUtilStrRChrMB(nullptr, '/'), nullptr);
  // A sequence cut short by the terminator is never stepped over.
  const char* cut = "a\xE2";
  // E2 announces three bytes, which would carry the search from 1 to 4, beyond the terminator at
  // 2.
  EXPECT_EQ(KdaUtilStrRChrMB(cut, '\0'), cut + 2);
}

// An empty suffix fits each text. A suffix longer than the text must be refused before the end is
// compared, since its start would lie in front of the text.
TEST(UtilSearch, EndsWithComparesWithoutRegardToCase) {
  struct Case {
    const wchar_t* text;
    const wchar_t* suffix;
    BOOL result;
  };
  const Case cases[] = {
      {L"photo.JPG", L".jpg", TRUE},   {L"photo.jpg", L"", TRUE}, {L"jpg", L"a.jpg", FALSE},
      {L"photo.jpeg", L".jpg", FALSE}, {nullptr, L"a", FALSE},    {L"a", nullptr, FALSE},
  };
  for (const Case& c : cases) EXPECT_EQ(KdaUtilEndsWithNoCase(c.text, c.suffix), c.result);
}
