// SPDX-License-Identifier: GPL-3.0-or-later
// The own calendar names record read back byte by byte at its fixed offsets: the header, the
// three list offsets, the size, and every name list decoded from UTF-16LE.
#include "klu/publish/publisher/own_names_record.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "klu/publish/publisher/publisher_settings.h"
#include "platform/win/text.h"

namespace {

// Values are copied out with memcpy because offsets such as 36, 44 and 52 are not multiples of
// eight, so a cast pointer could be misaligned. A read past the record's end fails the test and
// gives zero instead of touching memory outside it.
template <typename T>
T At(const std::vector<uint8_t>& record, size_t offset) {
  T value{};
  EXPECT_LE(offset + sizeof value, record.size());
  if (offset + sizeof value <= record.size()) std::memcpy(&value, record.data() + offset, sizeof value);
  return value;
}

// An empty list stands for names that are all empty. The counts leave out each list's closing
// zero: seven two-letter days give 7 * (2 + 1) = 21, twelve three-letter months 12 * (3 + 1) = 48.
struct Case {
  const char* what;
  std::vector<std::wstring> days, abbreviations, months;
  uint32_t d, a, m;  // characters of each list's names with their terminators (UTF-16 units)
};

// A list that is not empty must hold all seven or twelve names, since it is indexed without a
// check.
CalendarSettings Settings(const Case& c) {
  CalendarSettings s;
  for (size_t i = 0; i < 7; ++i) s.dayNames[i] = c.days.empty() ? L"" : c.days[i];
  for (size_t i = 0; i < 7; ++i) s.dayShortNames[i] = c.abbreviations.empty() ? L"" : c.abbreviations[i];
  for (size_t i = 0; i < 12; ++i) s.monthNames[i] = c.months.empty() ? L"" : c.months[i];
  return s;
}

TEST(OwnNamesRecord, HoldsTheHeaderTheOffsetsAndTheThreeListsAtTheirPlaces) {
  const std::vector<std::wstring> days{L"Mo", L"Tu", L"We", L"Th", L"Fr", L"Sa", L"Su"};
  const std::vector<std::wstring> abbreviations{L"M", L"T", L"W", L"T", L"F", L"S", L"S"};
  const std::vector<std::wstring> months{L"Jan", L"Feb", L"Mar", L"Apr", L"May", L"Jun",
                                         L"Jul", L"Aug", L"Sep", L"Oct", L"Nov", L"Dec"};
  // A name outside the basic plane counts two UTF-16 units.
  std::vector<std::wstring> wide = months;
  // With the x this makes three units, as many as "Jan", so the month count stays 48.
  wide[0] = L"\U0001F319x";
  const Case cases[] = {
      {"empty names: terminators only", {}, {}, {}, 7, 7, 12},
      {"short names", days, abbreviations, months, 21, 14, 48},
      {"a surrogate pair", days, abbreviations, wide, 21, 14, 48},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CalendarSettings settings = Settings(c);
    const std::vector<uint8_t> record = MakeOwnNamesRecord(settings);
    // The lists start at byte 60, and each + 1 is a list's closing zero. The short names give 60 +
    // 44 + 30 + 98 = 232 bytes.
    const uint32_t size = 60 + 2 * (c.d + 1) + 2 * (c.a + 1) + 2 * (c.m + 1);
    ASSERT_EQ(record.size(), size);
    EXPECT_EQ(At<uint32_t>(record, 0), size);
    EXPECT_EQ(At<uint32_t>(record, 4), 81u);
    EXPECT_EQ(At<uint32_t>(record, 8), 0u);
    EXPECT_EQ(At<uint32_t>(record, 12), 0u);
    EXPECT_EQ(At<uint64_t>(record, 16), 0u);
    EXPECT_EQ(At<uint64_t>(record, 24), 0u);
    EXPECT_EQ(At<int32_t>(record, 32), -1);
    // The three offsets count from byte 36, where the first of them is stored, so 24 means byte
    // 60. For the short names the abbreviations are at 68 (byte 104) and the months at 98 (byte
    // 134).
    const auto dayList = At<uint64_t>(record, 36);
    const auto abbreviationList = At<uint64_t>(record, 44);
    const auto monthList = At<uint64_t>(record, 52);
    EXPECT_EQ(dayList, 24u);
    EXPECT_EQ(abbreviationList, 26u + 2 * c.d);
    EXPECT_EQ(monthList, 28u + 2 * c.d + 2 * c.a);
    // Each list is its names with their terminators and one more zero character.
    const auto list = [&](uint64_t from, uint64_t to) {
      std::vector<std::wstring> names;
      std::u16string name;
      // The loop stops one unit before the end, or the closing zero would be read as one more
      // empty name.
      for (uint64_t at = 36 + from; at < 36 + to - 2; at += 2) {
        const char16_t unit = At<char16_t>(record, at);
        if (unit) {
          name += unit;
        } else {
          // A name is converted only when its terminator is reached, which keeps both halves of a
          // surrogate pair together.
          names.push_back(kp::Utf16ToWide(name));
          name.clear();
        }
      }
      EXPECT_EQ(At<char16_t>(record, 36 + to - 2), 0) << "the list's closing zero";
      EXPECT_TRUE(name.empty()) << "the last name has its terminator";
      return names;
    };
    const std::vector<std::wstring> shownDays(settings.dayNames.begin(), settings.dayNames.end());
    const std::vector<std::wstring> shownShort(settings.dayShortNames.begin(), settings.dayShortNames.end());
    const std::vector<std::wstring> shownMonths(settings.monthNames.begin(), settings.monthNames.end());
    EXPECT_EQ(list(dayList, abbreviationList), shownDays);
    EXPECT_EQ(list(abbreviationList, monthList), shownShort);
    // The last list has no following offset, so its end is the record's size, also counted from
    // byte 36.
    EXPECT_EQ(list(monthList, size - 36), shownMonths);
  }
}

}  // namespace
