// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/shell/string_compare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Checks StrCmpLogicalW, which compares runs of digits by value and other text without regard to
// case. A table fixes single answers, a sort shows the effect on file names, and a loop over all
// triples of a list tests the ordering itself. In OrderCase, expected is the answer for (a, b);
// the test also swaps the two and expects the negated answer, so a pair needs listing only once.
struct OrderCase {
  const wchar_t* a;
  const wchar_t* b;
  int expected;
};

TEST(LogicalCompare, OrdersByTheTable) {
  // Digit runs may exceed 64 bits, as the pair around 18446744073709551616 shows. Leading zeros
  // only break ties: "x01" comes before "x1a" because the longer text decides first, and "x01b"
  // comes after "x1a" because b follows a. When zeros differ twice, the first place wins, so
  // "x01a2" follows "x1a02". Full-width digits do not count as numbers: full-width 2 sorts after
  // full-width 10.
  const OrderCase cases[] = {
      {L"file2", L"file10", -1},
      {L"a1b2", L"a1b10", -1},
      {L"n99999999999999999999", L"n100000000000000000000", -1},
      {L"n18446744073709551616", L"n18446744073709551615", 1},
      {L"File10.JPG", L"file10.jpg", 0},
      {L"abc", L"ABD", -1},
      {L"a", L"ab", -1},
      {L"", L"", 0},
      {L"", L"0", -1},
      {L"1", L"01", -1},
      {L"01", L"001", -1},
      {L"001", L"2", -1},
      {L"x1", L"X01", -1},
      {L"x01", L"x1a", -1},
      {L"x01b", L"x1a", 1},
      {L"x01a2", L"x1a02", 1},
      {L"a1", L"ab", -1},
      {L"a-", L"a1", -1},
      {L"a_", L"ab", 1},
      {L"\u00e4rger", L"\u00c4RGER", 0},
      {L"stra\u00dfe", L"STRASSE", 1},
      {L"\uff12", L"\uff11\uff10", 1},
      {nullptr, nullptr, 0},
      {nullptr, L"", -1},
  };
  for (const OrderCase& c : cases) {
    EXPECT_EQ(StrCmpLogicalW(c.a, c.b), c.expected) << (c.a ? c.a : L"(null)") << L" vs " << (c.b ? c.b : L"(null)");
    EXPECT_EQ(StrCmpLogicalW(c.b, c.a), -c.expected) << (c.b ? c.b : L"(null)") << L" vs " << (c.a ? c.a : L"(null)");
  }
}

TEST(LogicalCompare, SortsFileNamesAsPeopleCount) {
  std::vector<std::wstring> names = {L"img10.jpg", L"IMG2.jpg", L"img01.jpg", L"img1a.jpg",
                                     L"img.jpg",   L"img1.jpg", L"img001.jpg"};
  std::sort(names.begin(), names.end(),
            [](const std::wstring& a, const std::wstring& b) { return StrCmpLogicalW(a.c_str(), b.c_str()) < 0; });
  // The values 1, 01 and 001 tie, so the text after them decides first: "." comes before "a",
  // which puts all three ahead of img1a. Among themselves, fewer zeros come first.
  const std::vector<std::wstring> expected = {L"img.jpg",   L"img1.jpg", L"img01.jpg", L"img001.jpg",
                                              L"img1a.jpg", L"IMG2.jpg", L"img10.jpg"};
  EXPECT_EQ(names, expected);
}

// Sorting and the catalogue's collation rely on a strict weak ordering: irreflexive,
// antisymmetric, and transitive for both "before" and "equivalent".
TEST(LogicalCompare, IsAStrictWeakOrdering) {
  // The list holds pairs that differ only in case, such as a1 and A1, so that equivalence is
  // tested as well as order.
  const std::vector<std::wstring> names = {
      L"",      L"0",     L"00",    L"1",    L"01",    L"2",     L"10",     L"a",       L"A",
      L"a0",    L"a00",   L"a1",    L"a01",  L"A1",    L"a1b",   L"a01a",   L"a1a01",   L"a01a1",
      L"a2",    L"a10",   L"a-1",   L"a_1",  L"ab",    L"AB1",   L"ab01",   L"ab1",     L"b",
      L"b 2",   L"b.2",   L"x99999999999999999999", L"x100000000000000000000", L"\u00e4", L"\u00c41", L"z",
  };
  auto order = [](const std::wstring& a, const std::wstring& b) { return StrCmpLogicalW(a.c_str(), b.c_str()); };
  for (const auto& a : names) {
    EXPECT_EQ(order(a, a), 0) << a;
    for (const auto& b : names) {
      const int ab = order(a, b);
      // The checks below negate the answer and take minimums, which works only for exactly -1, 0
      // and 1.
      ASSERT_TRUE(ab == -1 || ab == 0 || ab == 1) << a << L" vs " << b;
      ASSERT_EQ(order(b, a), -ab) << a << L" vs " << b;
      for (const auto& c : names) {
        const int bc = order(b, c);
        // Triples that are not in ascending order are skipped; the loops reach the same three
        // names in the other orders too.
        if (ab > 0 || bc > 0) continue;
        // One strict step makes the whole strict: -1 and 0 must give -1, while 0 and 0 must give
        // 0.
        ASSERT_EQ(order(a, c), std::min(ab, bc)) << a << L", " << b << L", " << c;
      }
    }
  }
}

}  // namespace
