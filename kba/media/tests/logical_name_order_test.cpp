// SPDX-License-Identifier: GPL-3.0-or-later
// The order keys of names against the platform's logical comparison of the names themselves:
// hand-picked pairs that meet each of its rules, then many pairs of names drawn from letters of
// both cases, accented letters, digits and punctuation.
#include "kba/media/logical_name_order.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/shell/string_compare.h"
#include "platform/win/text.h"

namespace {

int Sign(int value) { return value < 0 ? -1 : value > 0 ? 1 : 0; }

std::u32string KeyOf(const std::wstring& name) {
  std::u32string key;
  AppendLogicalNameOrderKey(name, &key);
  return key;
}

// The keys' order and the names' logical order, side by side.
void ExpectSameOrder(const std::wstring& a, const std::wstring& b) {
  const int byKeys = Sign(KeyOf(a).compare(KeyOf(b)));
  EXPECT_EQ(byKeys, Sign(StrCmpLogicalW(a.c_str(), b.c_str())))
      << kp::WideToUtf8(a) << " against " << kp::WideToUtf8(b);
}

TEST(LogicalNameOrder, KeysOrderAsTheNamesCompare) {
  const std::pair<const wchar_t*, const wchar_t*> pairs[] = {
      {L"IMG_00002.jpg", L"IMG_00010.jpg"},  // digits by value
      {L"img2.jpg", L"IMG10.JPG"},           // case folded
      {L"a9", L"a10"},          {L"a10", L"a9b"},       {L"a010", L"a10"},   // fewer leading zeros first
      {L"a01b2", L"a1b02"},     {L"a01b", L"a1c"},      {L"a01", L"a1b"},    // a tie only at the end
      {L"a", L"a0"},            {L"a0", L"a00"},        {L"a000", L"a0"},    // zero runs
      {L"a1", L"a_"},           {L"a1", L"a."},         {L"a1", L"ab"},      // digit against a character
      {L"\u00e9t\u00e9", L"\u00c9T\u00c9"},             {L"\u00e9", L"f"},   // accented letters
      {L"x", L"x"},             {L"", L"x"},            {L"12345678901234567890", L"9"},
  };
  for (const auto& [a, b] : pairs) {
    ExpectSameOrder(a, b);
    ExpectSameOrder(b, a);
  }
}

TEST(LogicalNameOrder, KeysOrderAsTheNamesCompareOverDrawnNames) {
  const std::wstring alphabet = L"aAbB0019_.-\u00e9\u00c9";
  std::mt19937 random(62);
  std::uniform_int_distribution<size_t> length(0, 7), letter(0, alphabet.size() - 1);
  const auto draw = [&] {
    std::wstring name(length(random), L' ');
    for (wchar_t& c : name) c = alphabet[letter(random)];
    return name;
  };
  for (int i = 0; i < 20000; ++i) ExpectSameOrder(draw(), draw());
}

}  // namespace
