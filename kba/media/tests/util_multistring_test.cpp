// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>

#include "kba/media/tests/guarded_buffer.h"
#include "kba/media/util.h"
#include "platform/win/text.h"

using kba_media_test::BoundarySizes;
using kba_media_test::GuardedBuffer;

namespace {

// Checks lists in which each string ends in a NUL and one more NUL closes the list; kTwo, holding
// ab and cd, takes 7 units that way. The size tables for copying, appending and widening fill a
// buffer, use ExpectClosedList to see that the list ends inside it, and then compare its strings
// through Strings, whose walk relies on that end.
const std::wstring kTwo(L"ab\0cd\0\0", 7);

// The strings of a double-zero list that ends within the buffer, each followed by '|'.
std::wstring Strings(const std::wstring& all) {
  std::wstring joined;
  for (const wchar_t* s = all.c_str(); *s; s = KdaUtilNextMultiString(s)) joined += std::wstring(s) + L"|";
  return joined;
}

// The buffer ends its list with two NULs (one for a buffer of one) before its end.
void ExpectClosedList(const std::wstring& all) {
  // The explicit length 2 is needed: without it the literal would end at its first NUL, and find
  // would match an empty string at 0.
  const size_t end = all.find(std::wstring(L"\0\0", 2));
  if (all.size() == 1) {
    EXPECT_EQ(all[0], L'\0');
    return;
  }
  EXPECT_NE(end, std::wstring::npos) << "list not closed";
}

}  // namespace

TEST(UtilMultiString, MeasuresAndCountsLists) {
  // length is the index of the second closing NUL: 6 for kTwo, and still 1 for an empty list.
  struct Case {
    std::wstring list;
    size_t length;
    int count;
  };
  const Case cases[] = {
      {kTwo, 6, 2},
      {std::wstring(L"\0", 1), 1, 0},
      {std::wstring(L"abc\0\0", 5), 4, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KdaUtilMultiStringLength(c.list.c_str()), c.length);
    EXPECT_EQ(KdaUtilMultiStringLengthA(kp::WideToUtf8(c.list).c_str()), c.length);
    EXPECT_EQ(KdaUtilMultiStringCount(c.list.c_str()), c.count);
  }
  EXPECT_EQ(KdaUtilMultiStringLength(nullptr), 0u);
  EXPECT_EQ(KdaUtilMultiStringLengthA(nullptr), 0u);
  EXPECT_EQ(KdaUtilMultiStringCount(nullptr), 0);
  EXPECT_EQ(KdaUtilNextMultiString(kTwo.c_str()), kTwo.c_str() + 3);
}

TEST(UtilMultiString, CopyAtEverySizeEndsInTwoNuls) {
  struct Case {
    size_t size;
    BOOL all;
    std::wstring strings;
  };
  // Two units go to the closing NULs, so size 3 leaves room for one letter. At 5 no letter of cd
  // fits, because ab, its NUL, c and two NULs take 6.
  const Case cases[] = {
      {1, TRUE, L""},      {2, TRUE, L""},       {3, TRUE, L"a|"},      {4, TRUE, L"ab|"},  {5, TRUE, L"ab|"},
      {6, TRUE, L"ab|c|"}, {7, TRUE, L"ab|cd|"}, {20, TRUE, L"ab|cd|"}, {4, FALSE, L"ab|"}, {20, FALSE, L"ab|"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "size " << c.size << ", all " << c.all);
    GuardedBuffer<wchar_t> buffer(c.size);
    EXPECT_EQ(KdaUtilCopyMultiString(buffer.get(), kTwo.c_str(), c.size, c.all), buffer.get());
    ExpectClosedList(buffer.All());
    EXPECT_EQ(Strings(buffer.All()), c.strings);
  }
  GuardedBuffer<wchar_t> none(0);
  KdaUtilCopyMultiString(none.get(), kTwo.c_str(), 0, TRUE);
}

TEST(UtilMultiString, TwoTwoLetterStringsInFourKeepTheFirst) {
  GuardedBuffer<wchar_t> buffer(4);
  KdaUtilCopyMultiString(buffer.get(), kTwo.c_str(), 4, TRUE);
  // Compares the raw units: ab and the two closing NULs fill the buffer, so nothing of cd may
  // show.
  EXPECT_EQ(buffer.All(), std::wstring(L"ab\0\0", 4));
}

TEST(UtilMultiString, AppendsAtTheClosingNul) {
  struct Case {
    size_t size;
    std::wstring strings;
  };
  // Appending starts at index 2, behind x and its NUL. Size 9 takes both strings, 8 loses the d,
  // and at 4 only the two closing NULs fit, so x stays alone.
  const Case cases[] = {{9, L"x|ab|cd|"}, {8, L"x|ab|c|"}, {5, L"x|a|"}, {4, L"x|"}, {3, L"x|"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "size " << c.size);
    GuardedBuffer<wchar_t> buffer(c.size);
    KdaUtilCopyMultiString(buffer.get(), L"x\0", c.size, TRUE);
    KdaUtilAppendMultiString(buffer.get(), kTwo.c_str(), c.size, TRUE);
    ExpectClosedList(buffer.All());
    EXPECT_EQ(Strings(buffer.All()), c.strings);
  }
  GuardedBuffer<wchar_t> empty(8);
  // A null source leaves an empty list, so the append starts at index 0; FALSE then takes only the
  // first string of kTwo.
  KdaUtilCopyMultiString(empty.get(), nullptr, 8, TRUE);
  KdaUtilAppendMultiString(empty.get(), kTwo.c_str(), 8, FALSE);
  EXPECT_EQ(Strings(empty.All()), L"ab|");
}

TEST(UtilMultiString, AppendClosesAListThatRunsToTheEnd) {
  for (const size_t size : BoundarySizes(4)) {
    GuardedBuffer<wchar_t> buffer(size);  // all '#': no terminator anywhere
    KdaUtilAppendMultiString(buffer.get(), kTwo.c_str(), size, TRUE);
    if (size > 0) ExpectClosedList(buffer.All());
  }
}

TEST(UtilMultiString, ConvertsNarrowListsStringByString) {
  const std::string narrow("\xC3\xA4pfel\0birne\0\0", 14);
  EXPECT_EQ(KdaUtilMultiStringToWide(narrow.c_str(), nullptr, 0, CP_UTF8, 0), 14u);
  struct Case {
    size_t size;
    std::wstring strings;
    size_t result;
  };
  // The full list takes 13 units, since the umlaut is one unit but two bytes. A non-empty result
  // answers one more than the units it takes: at size 7 five letters and two NULs take 7, and the
  // answer is 8. The empty list at size 2 answers 2.
  const Case cases[] = {
      {20, L"\u00E4pfel|birne|", 14},
      {13, L"\u00E4pfel|birne|", 14},
      {12, L"\u00E4pfel|birn|", 13},
      {7, L"\u00E4pfel|", 8},
      {3, L"\u00E4|", 4},
      {2, L"", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "size " << c.size);
    GuardedBuffer<wchar_t> buffer(c.size);
    EXPECT_EQ(KdaUtilMultiStringToWide(narrow.c_str(), buffer.get(), c.size, CP_UTF8, 0), c.result);
    ExpectClosedList(buffer.All());
    EXPECT_EQ(Strings(buffer.All()), c.strings);
  }
}

TEST(UtilMultiString, ConvertsWideListsAndReportsDefaults) {
  const std::wstring wide(L"\u00E4pfel\0\u20AC\0\0", 9);
  BOOL used = FALSE;
  // Measuring answers the 12 bytes of the closed list: 6, a NUL, 3 and two NULs. The writing call
  // below answers 13, one more.
  EXPECT_EQ(KdaUtilMultiStringToNarrow(wide.c_str(), nullptr, 0, CP_UTF8, 0, nullptr, nullptr), 12u);
  GuardedBuffer<char> utf8(20);
  EXPECT_EQ(KdaUtilMultiStringToNarrow(wide.c_str(), utf8.get(), 20, CP_UTF8, 0, "?", &used), 13u);
  EXPECT_EQ(utf8.All().substr(0, 11), std::string("\xC3\xA4pfel\0\xE2\x82\xAC\0", 11));
  EXPECT_FALSE(used);

  GuardedBuffer<char> latin1(20);
  EXPECT_EQ(KdaUtilMultiStringToNarrow(wide.c_str(), latin1.get(), 20, 28591, 0, "?", &used), 10u);
  EXPECT_EQ(latin1.All().substr(0, 9), std::string("\xE4pfel\0?\0\0", 9));
  EXPECT_TRUE(used);

  // A narrow string is cut between characters.
  GuardedBuffer<char> small(5);
  KdaUtilMultiStringToNarrow(wide.c_str(), small.get(), 5, CP_UTF8, 0, nullptr, nullptr);
  // Two of the 5 bytes are kept for the closing NULs; the umlaut takes two of the rest and p the
  // last.
  EXPECT_EQ(small.All().substr(0, 5), std::string("\xC3\xA4p\0\0", 5));
}
